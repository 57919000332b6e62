/* What zvdrop.exe and its hook library zvdrophook.dll share: the message that asks the bar's
   thread to drop files on one of its buttons, and the block that carries the request. */
#ifndef ZVDROP_H
#define ZVDROP_H

#include <windows.h>

/* Registered message sent to the bar; wParam is the asking process's id, which names the file
   mapping that holds the request (ZVDROP_MAPPING_FMT). */
#define ZVDROP_QUERY_MSG    "ZvDropQuery"
#define ZVDROP_MAPPING_FMT  "ZvDropQuery.%lu"
#define ZVDROP_HOOK_DLL     "zvdrophook.dll"
#define ZVDROP_HOOK_PROC    "ZvDropCallWndProc"
#define ZVDROP_NAMES        8192

typedef struct ZVDROPREQUEST {
    POINT pt;                   /* in: the drop point in the bar's client coordinates */
    LONG  nDone;                /* out: 1 once the bar's drop target took the drop */
    WCHAR szNames[ZVDROP_NAMES];/* in: the names, each ended, and one more end (wide, as the
                                   shell hands them: any name the file system holds) */
} ZVDROPREQUEST;

#endif

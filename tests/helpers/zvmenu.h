/* What zvmenu.exe and its hook library zvmenuhook.dll share: the message that asks the thread
   showing a popup menu where one of its entries is, and the block the answer comes back in. */
#ifndef ZVMENU_H
#define ZVMENU_H

#include <windows.h>

/* Registered message sent to the popup menu window; wParam is the asking process's id, which
   names the file mapping that holds the query (ZVMENU_MAPPING_FMT). */
#define ZVMENU_QUERY_MSG     "ZvMenuQuery"
#define ZVMENU_MAPPING_FMT   "ZvMenuQuery.%lu"

/* Exported by zvmenuhook.dll: a WH_CALLWNDPROC hook procedure. */
#define ZVMENU_HOOK_DLL      "zvmenuhook.dll"
#define ZVMENU_HOOK_PROC     "ZvMenuCallWndProc"

/* How a query ended (ZVMENUQUERY.nResult). */
#define ZVMENU_PENDING       0
#define ZVMENU_FOUND         1
#define ZVMENU_NO_MENU       2   /* the window showed no menu */
#define ZVMENU_NO_ENTRY      3   /* the menu has no entry with that command id */
#define ZVMENU_NO_RECT       4   /* the entry has no place on the screen */

typedef struct ZVMENUQUERY {
    HWND  hwndMenu;   /* in: the popup menu window asked about */
    UINT  wId;        /* in: the command id looked for */
    LONG  fOpener;    /* in: nonzero to look for the entry that opens a submenu holding wId */
    LONG  nResult;    /* out: ZVMENU_... */
    int   nCount;     /* out: entries in the menu */
    int   nPos;       /* out: position of the entry, -1 if none */
    RECT  rc;         /* out: the entry's rectangle in screen coordinates */
    UINT  uState;     /* out: the entry's GetMenuState flags (MF_GRAYED, MF_DISABLED, ...) */
    char  szText[128]; /* out: the entry's text, cut to fit */
} ZVMENUQUERY;

#endif

// The client of the resource and hook module: its three exports, looked up by name (a missing
// one is not called). The module reports each program it sees starting with WM_COMMAND
// IDM_HISTNOTIFY to the bar window handed to TaskHookInit.
#include "services/host/host.h"
#include "resource.h"
#include <string.h>

typedef void (WINAPI *HOOKINITPROC)(HWND);
typedef void (WINAPI *HOOKTERMPROC)(void);
typedef void (WINAPI *GETHISTPROC)(LPSTR);

void StartTaskHook(HWND hwndBar)
{
    HOOKINITPROC lpfn = (HOOKINITPROC)(void*)GetProcAddress(App.hModule, "TaskHookInit");
    if (lpfn != NULL)
        lpfn(hwndBar);
}

void StopTaskHook(void)
{
    HOOKTERMPROC lpfn = (HOOKTERMPROC)(void*)GetProcAddress(App.hModule, "TaskHookTerm");
    if (lpfn != NULL)
        lpfn();
}

BOOL FetchStartedProgram(LPSTR lpFile)
{
    lpFile[0] = '\0';
    GETHISTPROC lpfn = (GETHISTPROC)(void*)GetProcAddress(App.hModule, "GetHistFilename");
    if (lpfn == NULL)
        return FALSE;
    lpfn(lpFile);
    lpFile[ZV_HOOK_NAME_SIZE - 1] = '\0';
    return TRUE;
}

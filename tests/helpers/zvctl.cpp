// zvctl.exe: where a control of a dialog shown by another program is on the screen, so an
// end-to-end test can move the real mouse there. Usage:
//   zvctl MARKER_ID CONTROL_ID [SECONDS]   the control's screen rectangle
//   zvctl -top MARKER_ID CONTROL_ID        a list box's top index
//   zvctl -gone MARKER_ID [SECONDS]        waits until no such dialog is shown
// The dialog is a visible window of class "#32770" that has a control MARKER_ID and takes
// input (a dialog disabled under another one it opened does not count). The rectangle is
// printed as "LEFT TOP RIGHT BOTTOM" (right and bottom exclusive); CONTROL_ID 0 names the
// dialog itself. SECONDS (default 5) is how long to wait for the dialog.
// Exit code 0 when printed (or gone); 1 for a bad command line; 2 when no such dialog was shown
// in time (or, with -gone, it stayed); 3 when the dialog has no such control.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define ZV_POLL_MS 50

struct DIALOGFIND {
    int  nMarker;
    HWND hwnd;
};

static BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lParam)
{
    DIALOGFIND* p = (DIALOGFIND*)lParam;
    char szClass[16] = "";
    GetClassNameA(hwnd, szClass, sizeof(szClass));
    if (strcmp(szClass, "#32770") != 0 || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
        return TRUE;
    if (GetDlgItem(hwnd, p->nMarker) == NULL)
        return TRUE;
    p->hwnd = hwnd;
    return FALSE;
}

static HWND ShownDialog(int nMarker)
{
    DIALOGFIND find = { nMarker, NULL };
    EnumWindows(FindDialog, (LPARAM)&find);
    return find.hwnd;
}

static HWND WaitForDialog(int nMarker, DWORD dwMs)
{
    DWORD dwStart = GetTickCount();
    for (;;) {
        HWND hwnd = ShownDialog(nMarker);
        if (hwnd != NULL || GetTickCount() - dwStart >= dwMs)
            return hwnd;
        Sleep(ZV_POLL_MS);
    }
}

static int Usage(void)
{
    fprintf(stderr, "usage: zvctl [-top|-gone] MARKER_ID [CONTROL_ID] [SECONDS]\n");
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    if (strcmp(argv[1], "-gone") == 0) {
        if (argc < 3)
            return Usage();
        int nMarker = atoi(argv[2]);
        DWORD dwMs = (DWORD)((argc > 3 ? atoi(argv[3]) : 5) * 1000);
        DWORD dwStart = GetTickCount();
        while (ShownDialog(nMarker) != NULL) {
            if (GetTickCount() - dwStart >= dwMs) {
                fprintf(stderr, "zvctl: the dialog with control %d is still shown\n", nMarker);
                return 2;
            }
            Sleep(ZV_POLL_MS);
        }
        return 0;
    }
    BOOL fTop = strcmp(argv[1], "-top") == 0;
    int nArg = fTop ? 2 : 1;
    if (argc < nArg + 2)
        return Usage();
    int nMarker = atoi(argv[nArg]);
    int nControl = atoi(argv[nArg + 1]);
    DWORD dwMs = (DWORD)((argc > nArg + 2 ? atoi(argv[nArg + 2]) : 5) * 1000);
    HWND hDlg = WaitForDialog(nMarker, dwMs);
    if (hDlg == NULL) {
        fprintf(stderr, "zvctl: no dialog with control %d was shown\n", nMarker);
        return 2;
    }
    HWND hwnd = nControl == 0 ? hDlg : GetDlgItem(hDlg, nControl);
    if (hwnd == NULL) {
        fprintf(stderr, "zvctl: the dialog has no control %d\n", nControl);
        return 3;
    }
    if (fTop) {
        printf("%ld\n", (long)SendMessageA(hwnd, LB_GETTOPINDEX, 0, 0));
        return 0;
    }
    RECT rc;
    GetWindowRect(hwnd, &rc);
    printf("%ld %ld %ld %ld\n", rc.left, rc.top, rc.right, rc.bottom);
    return 0;
}

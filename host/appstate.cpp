// The process-wide state every part shares, and the small services used everywhere: the
// warning sound, the module's message boxes, one dialog of the bar at a time, and the logo
// window's status line.
#include "host/host.h"
#include "resource.h"
#include <string>

APPSTATE App;
GLOBALALLOCPROC g_lpfnBufferAlloc = GlobalAlloc;
MESSAGEBEEPPROC g_lpfnMessageBeep = MessageBeep;

void WarningBeep(void)
{
    g_lpfnMessageBeep(0);
}

void ResetAppState(void)
{
    ZeroMemory(&App, sizeof(App));
}

// A zero-filled block locked for the whole run; NULL (and no block) when it cannot be had.
static int nMessageBoxes;
static int nBarDialogs;

BOOL IsMessageBoxUp(void)
{
    return nMessageBoxes > 0;
}

// Any program can post the bar the commands that open its dialogs, and the modal loop of an
// open dialog (or message box) dispatches them: without this each would open inside the one
// before until the stack ran out. The dialog already open comes to the front instead.
BOOL MayOpenBarDialog(void)
{
    if (nBarDialogs == 0 && !IsMessageBoxUp())
        return TRUE;
    WarningBeep();
    HWND hwndOpen = App.hwndBar != NULL ? GetLastActivePopup(App.hwndBar) : NULL;
    if (hwndOpen != NULL && hwndOpen != App.hwndBar)
        SetForegroundWindow(hwndOpen);
    return FALSE;
}

INT_PTR BarDialogBox(LPCSTR lpTemplate, DLGPROC lpfnProc, LPARAM lParam)
{
    if (!MayOpenBarDialog())
        return -1;
    nBarDialogs++;
    INT_PTR nResult = DialogBoxParamA(App.hModule, lpTemplate, App.hwndBar, lpfnProc, lParam);
    nBarDialogs--;
    return nResult;
}

// A message box's loop dispatches what else arrives; a message that would open on top of
// another (commands posted by some program, many at once) is only a beep.
static int ShowMessageBox(LPCSTR lpCaption, UINT uStyle, LPCSTR lpText)
{
    if (IsMessageBoxUp()) {
        WarningBeep();
        return 0;
    }
    if (lpCaption == NULL || lpCaption[0] == '\0')
        lpCaption = ZV_DEFAULT_CAPTION;
    nMessageBoxes++;
    int nAnswer = MessageBoxA(NULL, lpText, lpCaption, uStyle);
    nMessageBoxes--;
    return nAnswer;
}

int StringMessageBox(LPCSTR lpCaption, UINT uStyle, UINT uStringId)
{
    if (IsMessageBoxUp()) {
        WarningBeep();
        return 0;
    }
    // Room for the longest message in UTF-8, where a Japanese character takes three bytes.
    char szText[1024];
    szText[0] = '\0';
    LoadStringA(App.hModule, uStringId, szText, sizeof(szText));
    return ShowMessageBox(lpCaption, uStyle, szText);
}

int NamedMessageBox(LPCSTR lpCaption, UINT uStyle, UINT uStringId, LPCSTR lpName)
{
    if (IsMessageBoxUp()) {
        WarningBeep();
        return 0;
    }
    // The name is put in as it is: it is never read as a format.
    char szString[1024];
    szString[0] = '\0';
    LoadStringA(App.hModule, uStringId, szString, sizeof(szString));
    std::string text = szString;
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, lpName != NULL ? lpName : "");
    return ShowMessageBox(lpCaption, uStyle, text.c_str());
}

// A line that follows the last one shown within this time waits here: painting every line
// the loader names would cost a repaint per item, and even storing each in the control costs
// round trips to the window system, while the person still sees the line change several
// times a second. FlushLogoStatus shows the line that waits.
#define ZV_LOGO_STATUS_MS 100

static char szLogoPending[512];
static BOOL fLogoPending;

static void ShowLogoStatus(LPCSTR lpText)
{
    HWND hwndStatus = GetDlgItem(App.hwndLogo, IDC_LOGO_STATUS);
    SetWindowTextA(hwndStatus, lpText);
    InvalidateRect(hwndStatus, NULL, FALSE);
    UpdateWindow(hwndStatus);
}

void SetLogoStatus(LPCSTR lpText)
{
    static DWORD dwShown;
    if (App.hwndLogo == NULL)
        return;
    DWORD dwNow = GetTickCount();
    if (dwShown != 0 && dwNow - dwShown < ZV_LOGO_STATUS_MS) {
        lstrcpynA(szLogoPending, lpText, sizeof(szLogoPending));
        fLogoPending = TRUE;
        return;
    }
    if (!IsWindow(App.hwndLogo))
        return;
    dwShown = dwNow != 0 ? dwNow : 1;
    fLogoPending = FALSE;
    ShowLogoStatus(lpText);
}

void FlushLogoStatus(void)
{
    if (fLogoPending && App.hwndLogo != NULL && IsWindow(App.hwndLogo))
        ShowLogoStatus(szLogoPending);
    fLogoPending = FALSE;
}

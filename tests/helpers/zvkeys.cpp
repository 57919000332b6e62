// zvkeys.exe: what another process (a screen reader, say) learns of the bar's windows, and
// which window has the keyboard. Usage:
//   zvkeys -colour
//     prints the selection colour (COLOR_HIGHLIGHT) as "r,g,b".
//   zvkeys -free MODS VK
//     exit code 0 when the hotkey (RegisterHotKey's modifiers and key code, in decimal) is
//     free (it is registered for a moment to find out), 1 when another program holds it.
//   zvkeys -fore
//     prints "class=<class> title=<title>" of the foreground window; exit code 1 when none.
//   zvkeys -names CLASS
//     for each child window of the first top-level window of CLASS, in order, prints one line
//     "<class>|<GetWindowText>|<WM_GETTEXT>|<accessible name>|<accessible role>", the name in
//     UTF-8 and the role as a number (-1 when the accessibility layer gave none); exit code 1
//     when there is no such window.
#include <windows.h>
#include <oleacc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void PrintAccessible(HWND hwnd)
{
    IAccessible* lpAcc = NULL;
    char szName[512] = "";
    long nRole = -1;
    if (SUCCEEDED(AccessibleObjectFromWindow(hwnd, (DWORD)OBJID_CLIENT, IID_IAccessible,
                                             (void**)&lpAcc)) && lpAcc != NULL) {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR bstr = NULL;
        if (lpAcc->get_accName(self, &bstr) == S_OK && bstr != NULL) {
            WideCharToMultiByte(CP_UTF8, 0, bstr, -1, szName, sizeof(szName), NULL, NULL);
            SysFreeString(bstr);
        }
        VARIANT role;
        VariantInit(&role);
        if (lpAcc->get_accRole(self, &role) == S_OK && role.vt == VT_I4)
            nRole = role.lVal;
        VariantClear(&role);
        lpAcc->Release();
    }
    printf("%s|%ld\n", szName, nRole);
}

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "-colour") == 0) {
        COLORREF cr = GetSysColor(COLOR_HIGHLIGHT);
        printf("%d,%d,%d\n", GetRValue(cr), GetGValue(cr), GetBValue(cr));
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "-free") == 0) {
        if (!RegisterHotKey(NULL, 1, (UINT)atoi(argv[2]), (UINT)atoi(argv[3])))
            return 1;
        UnregisterHotKey(NULL, 1);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "-fore") == 0) {
        HWND hwnd = GetForegroundWindow();
        if (hwnd == NULL)
            return 1;
        char szClass[128] = "", szTitle[256] = "";
        GetClassNameA(hwnd, szClass, sizeof(szClass));
        GetWindowTextA(hwnd, szTitle, sizeof(szTitle));
        printf("class=%s title=%s\n", szClass, szTitle);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "-names") == 0) {
        HWND hwndTop = FindWindowA(argv[2], NULL);
        if (hwndTop == NULL)
            return 1;
        CoInitialize(NULL);
        for (HWND hwnd = GetWindow(hwndTop, GW_CHILD); hwnd != NULL;
             hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
            char szClass[128] = "", szText[256] = "", szMsg[256] = "";
            GetClassNameA(hwnd, szClass, sizeof(szClass));
            GetWindowTextA(hwnd, szText, sizeof(szText));
            DWORD_PTR dwResult = 0;
            SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof(szMsg), (LPARAM)szMsg, SMTO_ABORTIFHUNG,
                                2000, &dwResult);
            printf("%s|%s|%s|", szClass, szText, szMsg);
            PrintAccessible(hwnd);
        }
        fflush(stdout);
        CoUninitialize();
        return 0;
    }
    fprintf(stderr, "usage: zvkeys -colour | -free MODS VK | -fore | -names CLASS\n");
    return 2;
}

// zvclip.exe: prints the clipboard's text (CF_TEXT) as it is, line ends included, so an
// end-to-end test can read what a program put there. Exit code 0 with text, 1 without.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

int main()
{
    _setmode(_fileno(stdout), _O_BINARY);    // the text's own line ends, not doubled
    for (int i = 0; i < 50 && !OpenClipboard(NULL); i++)
        Sleep(20);
    HANDLE h = GetClipboardData(CF_TEXT);
    const char* lp = h ? (const char*)GlobalLock(h) : NULL;
    int rc = 1;
    if (lp != NULL) {
        fwrite(lp, 1, strlen(lp), stdout);
        GlobalUnlock(h);
        rc = 0;
    }
    CloseClipboard();
    return rc;
}

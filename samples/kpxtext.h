/* kpxtext.h: the sample add-ins' texts in the bar's code page. Their sources, and the texts
 * compiled from them, are UTF-8. The bar hands texts to an add-in and takes them back in its
 * process's ANSI code page (kit/kpx.h): UTF-8 where the system offers it, and there nothing
 * needs doing; elsewhere (code page 932 on a Japanese system without UTF-8, say) a text is
 * converted in place before it goes to the bar or to an ANSI function. */
#ifndef KPXTEXT_H
#define KPXTEXT_H

#include <windows.h>

static void KpxToAnsi(char* lpText, int cbText)
{
    WCHAR szWide[KPX_TEXT_BUFFER];
    if (GetACP() == CP_UTF8 || cbText <= 0)
        return;
    if (MultiByteToWideChar(CP_UTF8, 0, lpText, -1, szWide, KPX_TEXT_BUFFER) <= 0)
        return;
    if (WideCharToMultiByte(CP_ACP, 0, szWide, -1, lpText, cbText, NULL, NULL) <= 0)
        lpText[0] = '\0';
}

#endif

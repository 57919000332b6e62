// Typed command lines: where the program ends and its parameters begin, and how a chosen
// program is written into one. Pure: no Win32 calls.
#include "pure/cmdsplit.h"
#include "pure/utf8.h"
#include <string.h>

namespace {

// The first cch bytes of lpSrc and the end into lpDest; FALSE when they do not fit, or hold
// more characters than an item's field (the part becomes one in the history).
BOOL CopyPart(LPSTR lpDest, int cchDest, LPCSTR lpSrc, size_t cch)
{
    if (cchDest <= 0 || cch > (size_t)(cchDest - 1) || TextChars(lpSrc, cch) > ZV_FIELD_MAX)
        return FALSE;
    memcpy(lpDest, lpSrc, cch);
    lpDest[cch] = '\0';
    return TRUE;
}

} // namespace

BOOL AppendWhole(LPSTR lpBuffer, int cchBuffer, int* pnUsed, LPCSTR lpText)
{
    size_t n = strlen(lpText);
    if (cchBuffer <= 0 || *pnUsed < 0 || n > (size_t)(cchBuffer - 1 - *pnUsed))
        return FALSE;
    memcpy(lpBuffer + *pnUsed, lpText, n);
    *pnUsed += (int)n;
    lpBuffer[*pnUsed] = '\0';
    return TRUE;
}

// Unquoted, the program ends at the first blank, so "C:\Program Files\x.exe" names
// "C:\Program". A program in quotes may hold blanks: it ends at the closing quote (or with
// the text when there is none, as the system's own command lines read). The parameters
// follow the run of blanks after the program; blanks inside and after them stay.
SPLITRESULT SplitCommandText(LPCSTR lpText, LPSTR lpProgram, int cchProgram, LPSTR lpParam,
                             int cchParam)
{
    if (cchProgram > 0)
        lpProgram[0] = '\0';
    if (cchParam > 0)
        lpParam[0] = '\0';
    const char* pText = lpText != NULL ? lpText : "";
    const char* pProgram = pText;
    const char* pRest;
    size_t cchProg;
    if (pText[0] == '"') {
        pProgram = pText + 1;
        const char* pQuote = strchr(pProgram, '"');
        cchProg = pQuote != NULL ? (size_t)(pQuote - pProgram) : strlen(pProgram);
        pRest = pProgram + cchProg + (pQuote != NULL ? 1 : 0);
    } else {
        const char* pBlank = strchr(pText, ' ');
        cchProg = pBlank != NULL ? (size_t)(pBlank - pText) : strlen(pText);
        pRest = pText + cchProg;
    }
    while (*pRest == ' ')
        pRest++;
    if (!CopyPart(lpProgram, cchProgram, pProgram, cchProg))
        return SPLIT_PROGRAM_TOO_LONG;
    if (!CopyPart(lpParam, cchParam, pRest, strlen(pRest))) {
        if (cchProgram > 0)
            lpProgram[0] = '\0';
        return SPLIT_PARAM_TOO_LONG;
    }
    return SPLIT_OK;
}

BOOL QuoteCommandProgram(LPCSTR lpPath, LPSTR lpBuffer, int cchBuffer)
{
    if (cchBuffer <= 0)
        return FALSE;
    lpBuffer[0] = '\0';
    const char* pPath = lpPath != NULL ? lpPath : "";
    size_t cch = strlen(pPath);
    if (strchr(pPath, ' ') == NULL)
        return CopyPart(lpBuffer, cchBuffer, pPath, cch);
    if (cch + 2 > (size_t)(cchBuffer - 1))
        return FALSE;
    lpBuffer[0] = '"';
    memcpy(lpBuffer + 1, pPath, cch);
    lpBuffer[cch + 1] = '"';
    lpBuffer[cch + 2] = '\0';
    return TRUE;
}

BOOL QuoteHistoryTitle(LPCSTR lpTitle, LPCSTR lpFile, LPSTR lpBuffer, int cchBuffer)
{
    if (cchBuffer <= 0)
        return FALSE;
    lpBuffer[0] = '\0';
    const char* pTitle = lpTitle != NULL ? lpTitle : "";
    const char* pFile = lpFile != NULL ? lpFile : "";
    size_t cchFile = strlen(pFile);
    if (cchFile == 0 || strchr(pFile, ' ') == NULL || strncmp(pTitle, pFile, cchFile) != 0)
        return CopyPart(lpBuffer, cchBuffer, pTitle, strlen(pTitle));
    const char* pRest = pTitle + cchFile;
    size_t cchRest = strlen(pRest);
    if (cchFile + 2 + cchRest > (size_t)(cchBuffer - 1))
        return FALSE;
    lpBuffer[0] = '"';
    memcpy(lpBuffer + 1, pFile, cchFile);
    lpBuffer[cchFile + 1] = '"';
    memcpy(lpBuffer + cchFile + 2, pRest, cchRest + 1);
    return TRUE;
}

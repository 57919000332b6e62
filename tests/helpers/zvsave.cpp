// zvsave.exe: one safe write, or one start-up read of ZORUVU.INI, that ends itself at a chosen
// moment as a kill would end it, so that a test can look at what a kill there leaves.
//   zvsave write FILE NEWBYTES STAGE N [inplace] [piece BYTES]
//       writes the bytes of the file NEWBYTES to FILE through the safe write; the process ends
//       by force the N-th time the write reaches STAGE (a SAFESTAGE number); "inplace": the
//       folder takes no new file; "piece": the bytes go in pieces of that size.
//   zvsave open FOLDER STAGE N [legacy CODEPAGE] [piece BYTES]
//       start-up's read of FOLDER\ZORUVU.INI as a program whose code page is UTF-8 reads it
//       (a legacy file, of CODEPAGE, is converted), ended the same way.
// Exit code 0 when the write or read ran to its end (the stage never came N times); 2 for a
// bad command line; 3 when the write reported it did not reach the file. Ended by force: 9.
#include <windows.h>
#include "model/persist/persist.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

int nStageWanted = -1;
int nLeft = 0;

void OnStage(SAFESTAGE stage, size_t)
{
    if ((int)stage == nStageWanted && --nLeft == 0)
        TerminateProcess(GetCurrentProcess(), 9);
}

std::string ReadAll(LPCSTR lpPath)
{
    std::string bytes;
    ReadFileRecovered(lpPath, &bytes);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || (strcmp(argv[1], "write") == 0 && argc < 6)) {
        fprintf(stderr, "usage: zvsave write FILE NEWBYTES STAGE N [inplace] [piece BYTES]\n"
                        "       zvsave open FOLDER STAGE N [legacy CODEPAGE] [piece BYTES]\n");
        return 2;
    }
    BOOL fWrite = strcmp(argv[1], "write") == 0;
    int nFirstOption = fWrite ? 6 : 5;
    nStageWanted = atoi(argv[fWrite ? 4 : 3]);
    nLeft = atoi(argv[fWrite ? 5 : 4]);
    for (int i = nFirstOption; i < argc; i++) {
        if (strcmp(argv[i], "inplace") == 0)
            g_fSafeNoNewFile = TRUE;
        else if (strcmp(argv[i], "piece") == 0 && i + 1 < argc)
            g_cbSafeWritePiece = (size_t)atoi(argv[++i]);
        else if (strcmp(argv[i], "legacy") == 0 && i + 1 < argc)
            g_uLegacyCodePage = (UINT)atoi(argv[++i]);
    }
    g_lpfnSafeStage = OnStage;
    if (!fWrite) {
        SetIniFolder(argv[2]);
        g_uTextCodePage = CP_UTF8;
        OpenIni(0);
        return 0;
    }
    std::string bytes = ReadAll(argv[3]);
    return WriteFileSafely(argv[2], bytes) == ZV_OK ? 0 : 3;
}

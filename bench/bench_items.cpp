// Times saving and loading the four user sections (64 items each) key by key and a whole
// section per call, and checks that both leave the same file. Run by bench/run; restores the
// ZORUVU.INI it found.
//   bench_items [repetitions]
#include "app/app.h"
#include "items/items.h"
#include "settings/profile.h"
#include "bench/timing.h"
#include "testutil.h"
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Fills the four user sections: spacers, or the program itself with texts of a usual length.
BOOL Fill(BOOL fPrograms, const std::string& exe, const char* tag)
{
    ResetItemStore();
    BOOL fOk = TRUE;
    for (WORD s = 0; s < ZV_USER_SECTIONS; s++) {
        for (int i = 0; i < ZV_SECTION_ITEMS && fOk; i++) {
            char szParam[64], szCom[64];
            snprintf(szParam, sizeof(szParam), "/%s%d /open C:\\data\\file%d.txt", tag, i, i);
            snprintf(szCom, sizeof(szCom), "Program %d of section %d", i, s + 1);
            ITEMDEF def;
            ZeroMemory(&def, sizeof(def));
            if (fPrograms) {
                def.texts.szFile = exe.c_str();
                def.texts.szParam = szParam;
                def.texts.szDir = "C:\\windows";
                def.texts.szCom = szCom;
                def.nIconSize = 32;
            } else {
                def.nIconIndex = -1;
                def.nIconSize = -1;
            }
            fOk = AddItem(s, &def) == ZV_OK;
        }
    }
    return fOk;
}

struct ROW {
    const char* lpWhat;
    double      aMs[2];     // key by key, bulk
};

void PrintRow(const ROW& row)
{
    double ratio = row.aMs[1] > 0.0 ? row.aMs[0] / row.aMs[1] : 0.0;
    printf("%-38s %12.1f %10.1f %8.0fx\n", row.lpWhat, row.aMs[0], row.aMs[1], ratio);
}

const PROFILEACCESS aWays[2] = { PA_KEYBYKEY, PA_BULK };

// Saving over a file that holds the same items with other parameters: every line changes, as
// after a drag to the top.
void TimeSave(BOOL fPrograms, const std::string& exe, int nReps, ROW* lpRow, BOOL* pfSame)
{
    Fill(fPrograms, exe, "old");
    WriteIniText("");
    SaveItemsVia(PA_BULK);
    std::string strBase = ReadIniText();
    Fill(fPrograms, exe, "new");
    std::string astrAfter[2];
    for (int w = 0; w < 2; w++) {
        std::vector<double> ms;
        for (int r = 0; r < nReps; r++) {
            WriteIniText(strBase);
            double t0 = NowMs();
            SaveItemsVia(aWays[w]);
            ms.push_back(NowMs() - t0);
        }
        lpRow->aMs[w] = Median(ms);
        astrAfter[w] = ReadIniText();
    }
    *pfSame = astrAfter[0] == astrAfter[1];
}

// Under Wine a file written in the last two seconds is parsed again by every profile call; an
// older one stays parsed between calls. Loads are timed both ways: just after a save, and
// after a wait as at a usual start-up.
void PrepareFile(const std::string& strFile, BOOL fAged)
{
    WriteIniText(strFile);
    if (fAged)
        Sleep(2200);
}

// Loading the saved file, faces included.
void TimeLoad(const std::string& strFile, int nReps, BOOL fAged, ROW* lpRow, size_t* pcItems)
{
    for (int w = 0; w < 2; w++) {
        std::vector<double> ms;
        for (int r = 0; r < nReps; r++) {
            ResetItemStore();
            PrepareFile(strFile, fAged);
            double t0 = NowMs();
            LoadItemsVia(aWays[w], Settings.wCurrentSection, OnItemLineLoaded, NULL);
            ms.push_back(NowMs() - t0);
        }
        lpRow->aMs[w] = Median(ms);
    }
    size_t c = 0;
    for (WORD s = 0; s < ZV_USER_SECTIONS; s++)
        c += CountItems(s);
    *pcItems = c;
}

// Only the profile reads of a load: every value up to each section's end.
void TimeRead(const std::string& strFile, int nReps, BOOL fAged, ROW* lpRow)
{
    for (int w = 0; w < 2; w++) {
        std::vector<double> ms;
        for (int r = 0; r < nReps; r++) {
            PrepareFile(strFile, fAged);
            double t0 = NowMs();
            for (int s = 0; s < ZV_USER_SECTIONS; s++) {
                char szSection[16];
                GetItemSectionName(s, szSection, sizeof(szSection));
                ItemSectionReader reader(szSection, aWays[w]);
                static char szValue[ZV_VALUE_BUFFER];
                for (int n = 0; n < ZV_SECTION_ITEMS; n++) {
                    reader.ReadValue(n, szValue);
                    if (IsSectionEnd(szValue))
                        break;
                }
            }
            ms.push_back(NowMs() - t0);
        }
        lpRow->aMs[w] = Median(ms);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int nReps = argc > 1 ? atoi(argv[1]) : 5;
    if (nReps < 1)
        nReps = 1;
    char szExe[MAX_PATH];
    DWORD cch = GetModuleFileNameA(NULL, szExe, MAX_PATH);
    std::string exe(szExe, cch);
    exe = exe.substr(0, exe.find_last_of("\\/") + 1) + "ZORUVU.EXE";

    App.hInstance = GetModuleHandleA(NULL);
    App.hModule = LoadLibraryA("ZORUVUSB.001");
    if (App.hModule == NULL) {
        fprintf(stderr, "ZORUVUSB.001 not found: run in the bin folder\n");
        return 1;
    }
    App.hbmIconFace = LoadBitmapA(App.hModule, "ICONFACE");
    HoldSaves(FALSE);
    SetDefaultSettings();

    bool fHadIni = IniExists();
    std::string strSaved = ReadIniText();

    printf("4 sections x 64 items, milliseconds, median of %d runs (%d for a 2 s old file)\n\n",
           nReps, nReps < 3 ? nReps : 3);
    printf("%-38s %12s %10s %9s\n", "", "key by key", "bulk", "ratio");
    const BOOL afPrograms[2] = { FALSE, TRUE };
    int nResult = 0;
    for (BOOL fPrograms : afPrograms) {
        const char* lpKind = fPrograms ? "programs" : "spacers";
        if (!Fill(fPrograms, exe, "x")) {
            fprintf(stderr, "could not fill the sections with %s\n", lpKind);
            nResult = 1;
            continue;
        }
        char aszWhat[5][64];
        snprintf(aszWhat[0], sizeof(aszWhat[0]), "SaveItems, %s", lpKind);
        snprintf(aszWhat[1], sizeof(aszWhat[1]), "LoadItems, %s, file just saved", lpKind);
        snprintf(aszWhat[2], sizeof(aszWhat[2]), "LoadItems, %s, file 2 s old", lpKind);
        snprintf(aszWhat[3], sizeof(aszWhat[3]), "  profile reads alone, just saved");
        snprintf(aszWhat[4], sizeof(aszWhat[4]), "  profile reads alone, 2 s old");
        ROW rows[5];
        for (int i = 0; i < 5; i++)
            rows[i] = { aszWhat[i], { 0, 0 } };
        BOOL fSame = FALSE;
        size_t cItems = 0, cAged = 0;
        int nAgedReps = nReps < 3 ? nReps : 3;
        TimeSave(fPrograms, exe, nReps, &rows[0], &fSame);
        std::string strFile = ReadIniText();
        TimeLoad(strFile, nReps, FALSE, &rows[1], &cItems);
        TimeLoad(strFile, nAgedReps, TRUE, &rows[2], &cAged);
        TimeRead(strFile, nReps, FALSE, &rows[3]);
        TimeRead(strFile, nAgedReps, TRUE, &rows[4]);
        for (const ROW& row : rows)
            PrintRow(row);
        cItems = cItems < cAged ? cItems : cAged;
        if (!fSame || cItems != (size_t)ZV_USER_SECTIONS * ZV_SECTION_ITEMS) {
            printf("  !! %s: files %s, %u items loaded\n", lpKind, fSame ? "equal" : "DIFFER",
                   (unsigned)cItems);
            nResult = 1;
        }
    }

    ResetItemStore();
    if (fHadIni)
        WriteIniText(strSaved);
    else
        DeleteIni();
    DeleteObject(App.hbmIconFace);
    FreeLibrary(App.hModule);
    return nResult;
}

// Times the real bar against the minimal window (minwin.exe) under the same conditions, and
// prints the benchmark's table. Run by tools/bench, once pinned to one CPU and once not:
//   bench_bar --phase FILE [--rounds N] [--switches N] [--cycles N] [--idle S]
//       measures and writes "key value" lines to FILE: start-up, section switches, repaints,
//       memory, idle, growth (N cycles), then the history's program start, the save of a
//       10 MB file and the save of 4 x 64 items
//   bench_bar --table PINNED NOTPINNED
//       prints one table of both runs with every ratio against its target
//
// "Painted": both programs set an event named in their environment the first time their
// message queue is empty after start (no message and no window left to paint); a section
// switch or a repaint counts until the bar, asked by its registered message "ZORUVU_BENCH"
// right after the command, has finished every pending paint. The bar timed is ZVBENCH.EXE:
// ZORUVU.EXE with the probe that answers these questions (zvbench.cpp).
//
// Saves of ZORUVU.INI, after everything above (the file is the bench's own again at the end):
//  - a save of 4 x 64 items and the settings through the bar's store, in this process and a
//    folder of its own under the temp folder, against writing as many bytes once (the floor);
//  - a program start on the bar's thread: what the hook's notice costs it (the history takes
//    the program; its save comes later, off that thread), timed inside the bar;
//  - a 10 MB file saves without holding the bar: the longest the bar takes to answer while
//    it saves a ZORUVU.INI that also holds 10 MB of other programs' sections.
#include "app/app.h"
#include "model/items/items.h"
#include "model/persist/persist.h"
#include "pure/itemline.h"
#include "model/settings/settings.h"
#include "bench/timing.h"
#include "resource.h"
#include <psapi.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const DWORD kWaitMs = 60000;    // a start that takes longer than this is a failure
const int kSaves = 51;          // saves of the 4 x 64 items timed (and floors)
const int kHistoryStarts = 100; // started programs the history takes, timed in the bar
const size_t kBigFileBytes = 10 * 1024 * 1024;   // other programs' sections in the big file
const int kBigSaves = 4;        // saves of the big file

[[noreturn]] void Fail(const char* lpWhat)
{
    fprintf(stderr, "bench_bar: %s (error %lu)\n", lpWhat, GetLastError());
    fflush(stderr);
    ExitProcess(2);
}

std::string BinDir(void)
{
    char sz[MAX_PATH];
    DWORD cch = GetModuleFileNameA(NULL, sz, MAX_PATH);
    std::string s(sz, cch);
    return s.substr(0, s.find_last_of("\\/") + 1);
}

// ---- the INI file: 4 sections of 64 programs with icons of their own ------------------

struct ICONREF {
    std::string strFile;
    int nIndex;
};

// Programs of the prefix's system folder that have icons; one entry per icon, the first
// icon of every program first, so the 256 items use as many files as there are.
// An icon the bar can capture: some files count icons they cannot hand out.
BOOL HasIcon(const std::string& strFile, int nIndex)
{
    HICON h = ExtractIconA(GetModuleHandleA(NULL), strFile.c_str(), (UINT)nIndex);
    if (LOWORD((UINT_PTR)h) <= 1)
        return FALSE;
    DestroyIcon(h);
    return TRUE;
}

std::vector<ICONREF> FindIcons(size_t cWanted)
{
    char szSystem[MAX_PATH], szWindows[MAX_PATH];
    GetSystemDirectoryA(szSystem, sizeof(szSystem));
    GetWindowsDirectoryA(szWindows, sizeof(szWindows));
    std::vector<std::string> files;
    const std::string aPatterns[] = { std::string(szSystem) + "\\*.exe",
                                      std::string(szSystem) + "\\*.dll",
                                      std::string(szSystem) + "\\*.cpl",
                                      std::string(szWindows) + "\\*.exe" };
    for (const std::string& strPattern : aPatterns) {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(strPattern.c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        std::string strDir = strPattern.substr(0, strPattern.find_last_of('\\') + 1);
        do {
            files.push_back(strDir + fd.cFileName);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, int>> counts;
    for (const std::string& f : files) {
        UINT n = (UINT)(UINT_PTR)ExtractIconA(GetModuleHandleA(NULL), f.c_str(), (UINT)-1);
        if (n > 0 && n < 10000)
            counts.push_back({ f, (int)n });
    }
    std::vector<ICONREF> icons;
    for (int nIndex = 0; icons.size() < cWanted; nIndex++) {
        size_t cBefore = icons.size();
        for (const auto& c : counts)
            if (nIndex < c.second && icons.size() < cWanted && HasIcon(c.first, nIndex))
                icons.push_back({ c.first, nIndex });
        if (icons.size() == cBefore)
            break;
    }
    return icons;
}

std::string IniPath(void)
{
    char sz[MAX_PATH];
    GetWindowsDirectoryA(sz, sizeof(sz));
    return std::string(sz) + "\\" + ZV_INI_FILE;
}

// The icons of the 256 items, looked for once a run; *pcDistinct: how many differ.
const std::vector<ICONREF>& BenchIcons(size_t* pcDistinct)
{
    static std::vector<ICONREF> icons;
    static size_t cDistinct;
    const size_t cItems = (size_t)ZV_USER_SECTIONS * ZV_SECTION_ITEMS;
    if (icons.empty()) {
        icons = FindIcons(cItems);
        // Where the folder has fewer icons than items, the list starts over: later items then
        // show an icon an earlier one shows too.
        cDistinct = icons.size();
        if (cDistinct == 0)
            Fail("no program with an icon in the system folder");
        for (size_t i = 0; icons.size() < cItems; i++)
            icons.push_back(icons[i]);
        fprintf(stderr, "%u items, %u distinct icons\n", (unsigned)cItems, (unsigned)cDistinct);
    }
    if (pcDistinct != NULL)
        *pcDistinct = cDistinct;
    return icons;
}

// The item line of program n of section s; lpNote goes after its description.
std::string ItemLine(int s, int n, const char* lpNote)
{
    const ICONREF& icon = BenchIcons(NULL)[(size_t)s * ZV_SECTION_ITEMS + n];
    char szCom[96];
    snprintf(szCom, sizeof(szCom), "Program %d of section %d%s", n + 1, s + 1, lpNote);
    ITEMDEF def;
    ZeroMemory(&def, sizeof(def));
    def.texts.szFile = icon.strFile.c_str();
    def.texts.szCom = szCom;
    def.texts.szDir = "C:\\windows";
    def.texts.szIconFile = icon.strFile.c_str();
    def.nIconIndex = icon.nIndex;
    def.nIconSize = 32;
    char szItem[ZV_LINE_BUFFER];
    FormatItemLine(&def, szItem, sizeof(szItem));
    return szItem;
}

std::string SectionName(int s)
{
    char sz[32];
    GetItemSectionName(s, sz, sizeof(sz));
    return sz;
}

std::string BenchIniText(void)
{
    std::string strText =
        "[Startup]\r\nDxpSpace=16\r\nDxpIcon=32\r\nCurrentSection=0\r\nAlwaysOnTop=TRUE\r\n"
        "AdjustMinMax=TRUE\r\nWindowPos_X=-1\r\nWindowPos_Y=-1\r\nDxpBlank=0\r\n"
        "DoubleClickStart=FALSE\r\nButtonDesign=0\r\nSpacerDesign=0\r\nKeepIMELine=TRUE\r\n"
        "Use3DControl=FALSE\r\nFloatStatus=TRUE\r\nDisplayAUTOSTART=TRUE\r\nMaxHistory=10\r\n"
        "IconAlign=1\r\nAlwaysShowTab=TRUE\r\nPlaceLeftSide=FALSE\r\nCurrentVersion=1.7\r\n";
    for (int s = 0; s < ZV_USER_SECTIONS; s++) {
        char szLine[ZV_LINE_BUFFER + 32];
        snprintf(szLine, sizeof(szLine), "\r\n[%s]\r\n", SectionName(s).c_str());
        strText += szLine;
        for (int n = 0; n < ZV_SECTION_ITEMS; n++) {
            snprintf(szLine, sizeof(szLine), ZV_ITEM_KEY "=%s\r\n", n, ItemLine(s, n, "").c_str());
            strText += szLine;
        }
        snprintf(szLine, sizeof(szLine), ZV_ITEM_KEY "=" ZV_SECTION_END "\r\n", ZV_SECTION_ITEMS);
        strText += szLine;
    }
    return strText;
}

void WriteFileBytes(const std::string& strPath, const std::string& bytes)
{
    HANDLE h = CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD cb = 0;
    if (h == INVALID_HANDLE_VALUE || !WriteFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL) ||
        cb != bytes.size())
        Fail(("cannot write " + strPath).c_str());
    CloseHandle(h);
}

// The file's bytes, read as the bar reads its files.
std::string ReadFileBytes(const std::string& strPath)
{
    std::string bytes;
    if (ReadFileRecovered(strPath.c_str(), &bytes) != ZV_OK)
        Fail(("cannot read " + strPath).c_str());
    return bytes;
}

size_t WriteBenchIni(void)
{
    size_t cDistinct = 0;
    BenchIcons(&cDistinct);
    WritePrivateProfileStringA(NULL, NULL, NULL, ZV_INI_FILE);
    WriteFileBytes(IniPath(), BenchIniText());
    return cDistinct;
}

// ---- starting and closing the two programs -----------------------------------------

struct RUNNING {
    PROCESS_INFORMATION pi;
    HWND hwnd;
};

const char* const kBarExe = "ZVBENCH.EXE";
const char* const kBarClass = ZV_BAR_CLASS;
const char* const kMinClass = "ZvBenchMinimal";

// Starts the program and waits for its first idle moment (every window painted).
double StartAndWait(const std::string& strExe, const char* lpClass, RUNNING* lpRun)
{
    static int nEvent;
    char szEvent[64];
    snprintf(szEvent, sizeof(szEvent), "ZvBenchIdle-%lu-%d", GetCurrentProcessId(), ++nEvent);
    HANDLE hEvent = CreateEventA(NULL, TRUE, FALSE, szEvent);
    if (hEvent == NULL)
        Fail("CreateEvent");
    SetEnvironmentVariableA("ZORUVU_BENCH_EVENT", szEvent);
    std::string strCmd = "\"" + strExe + "\"";
    std::vector<char> cmd(strCmd.begin(), strCmd.end());
    cmd.push_back('\0');
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    std::string strDir = BinDir();
    double t0 = NowMs();
    if (!CreateProcessA(NULL, cmd.data(), NULL, NULL, FALSE, 0, NULL, strDir.c_str(), &si,
                        &lpRun->pi))
        Fail("CreateProcess");
    HANDLE ah[2] = { hEvent, lpRun->pi.hProcess };
    DWORD r = WaitForMultipleObjects(2, ah, FALSE, kWaitMs);
    double t1 = NowMs();
    SetEnvironmentVariableA("ZORUVU_BENCH_EVENT", NULL);
    CloseHandle(hEvent);
    if (r != WAIT_OBJECT_0)
        Fail(r == WAIT_OBJECT_0 + 1 ? "the program ended while starting" : "no idle signal in time");
    lpRun->hwnd = NULL;
    for (int i = 0; i < 200 && lpRun->hwnd == NULL; i++) {
        HWND h = FindWindowA(lpClass, NULL);
        DWORD pid = 0;
        if (h != NULL)
            GetWindowThreadProcessId(h, &pid);
        if (pid == lpRun->pi.dwProcessId)
            lpRun->hwnd = h;
        else
            Sleep(10);
    }
    if (lpRun->hwnd == NULL)
        Fail("the started program has no window");
    return t1 - t0;
}

void Close(RUNNING* lpRun)
{
    PostMessageA(lpRun->hwnd, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(lpRun->pi.hProcess, kWaitMs) != WAIT_OBJECT_0)
        Fail("the program did not end when closed");
    CloseHandle(lpRun->pi.hProcess);
    CloseHandle(lpRun->pi.hThread);
}

double WorkingSetMb(HANDLE hProcess)
{
    PROCESS_MEMORY_COUNTERS pmc;
    ZeroMemory(&pmc, sizeof(pmc));
    pmc.cb = sizeof(pmc);
    if (!GetProcessMemoryInfo(hProcess, &pmc, sizeof(pmc)))
        return -1.0;
    return (double)pmc.WorkingSetSize / (1024.0 * 1024.0);
}

double CpuMs(HANDLE hProcess)
{
    FILETIME c, e, k, u;
    if (!GetProcessTimes(hProcess, &c, &e, &k, &u))
        return -1.0;
    ULARGE_INTEGER a, b;
    a.LowPart = k.dwLowDateTime;
    a.HighPart = k.dwHighDateTime;
    b.LowPart = u.dwLowDateTime;
    b.HighPart = u.dwHighDateTime;
    return (double)(a.QuadPart + b.QuadPart) / 10000.0;
}

UINT ProbeMsg(void)
{
    static UINT u = RegisterWindowMessageA("ZORUVU_BENCH");
    return u;
}

LRESULT Probe(HWND hwndBar, WPARAM wWhat, LPARAM lArg = 0)
{
    DWORD_PTR dw = 0;
    if (!SendMessageTimeoutA(hwndBar, ProbeMsg(), wWhat, lArg, SMTO_NORMAL, kWaitMs, &dw))
        Fail("the bar did not answer");
    return (LRESULT)dw;
}

void Command(HWND hwnd, WORD wCmd)
{
    DWORD_PTR dw = 0;
    if (!SendMessageTimeoutA(hwnd, WM_COMMAND, wCmd, 0, SMTO_NORMAL, kWaitMs, &dw))
        Fail("a command was not answered");
}

struct FINDBUTTON {
    int nId;
    HWND hwnd;
};

BOOL CALLBACK FindButtonChild(HWND hwnd, LPARAM lParam)
{
    FINDBUTTON* lpFind = (FINDBUTTON*)lParam;
    char szClass[16];
    if (GetDlgCtrlID(hwnd) == lpFind->nId && GetClassNameA(hwnd, szClass, sizeof(szClass)) &&
        lstrcmpiA(szClass, "Button") == 0) {
        lpFind->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The item button with this id: the bar's other child windows have small ids too.
HWND Button(HWND hwndBar, int nId)
{
    FINDBUTTON find = { nId, NULL };
    EnumChildWindows(hwndBar, FindButtonChild, (LPARAM)&find);
    if (find.hwnd == NULL)
        Fail("a button is missing");
    return find.hwnd;
}

typedef std::map<std::string, double> RESULTS;

// ---- the measurements ----------------------------------------------------------------

void MeasureStartup(int nRounds, RESULTS* lpResults)
{
    std::string strBar = BinDir() + kBarExe, strMin = BinDir() + "minwin.exe";
    std::vector<double> bar, min;
    for (int r = 0; r < nRounds; r++) {
        RUNNING run;
        min.push_back(StartAndWait(strMin, kMinClass, &run));
        Close(&run);
        bar.push_back(StartAndWait(strBar, kBarClass, &run));
        Close(&run);
        fprintf(stderr, "  round %d: minimal %.1f ms, bar %.1f ms\n", r + 1, min.back(), bar.back());
    }
    (*lpResults)["startup.min"] = Median(min);
    (*lpResults)["startup.bar"] = Median(bar);
}

// The first start after the face cache is gone: what a new user waits for once. The cache
// is put back afterwards, so what is measured next finds it as the start-up rounds did.
void MeasureColdStart(RESULTS* lpResults)
{
    char szDir[MAX_PATH];
    GetWindowsDirectoryA(szDir, sizeof(szDir));
    std::string strCache = std::string(szDir) + "\\ZORUVU.FAC";
    std::string strAside = std::string(szDir) + "\\ZORUVU.FAC.bench";
    BOOL fAside = MoveFileExA(strCache.c_str(), strAside.c_str(), MOVEFILE_REPLACE_EXISTING);
    RUNNING run;
    (*lpResults)["startup.cold"] = StartAndWait(BinDir() + kBarExe, kBarClass, &run);
    Close(&run);
    if (fAside)
        MoveFileExA(strAside.c_str(), strCache.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void MeasureSwitch(HWND hwndBar, int nSwitches, RESULTS* lpResults)
{
    // Every section once first: the first showing of a section is start-up work.
    for (WORD s = 1; s <= ZV_USER_SECTIONS; s++)
        Command(hwndBar, (WORD)(IDM_SECTION1 + s % ZV_USER_SECTIONS));
    Probe(hwndBar, 0);
    std::vector<double> ms;
    for (int i = 0; i < nSwitches; i++) {
        WORD wTo = (WORD)((i + 1) % ZV_USER_SECTIONS);
        double t0 = NowMs();
        Command(hwndBar, (WORD)(IDM_SECTION1 + wTo));
        Probe(hwndBar, 0);
        ms.push_back(NowMs() - t0);
    }
    Command(hwndBar, IDM_SECTION1);
    Probe(hwndBar, 0);
    (*lpResults)["switch.median"] = Median(ms);
    (*lpResults)["switch.worst"] = Worst(ms);
}

// The 64 item buttons, timed inside the bar and from here; then the whole bar with its tabs.
void MeasureRepaint(HWND hwndBar, int nRepaints, RESULTS* lpResults)
{
    std::vector<double> inside, outside, empty, whole;
    for (int i = 0; i < nRepaints; i++) {
        double t0 = NowMs();
        inside.push_back((double)Probe(hwndBar, 1) / 1000.0);
        outside.push_back(NowMs() - t0);
        t0 = NowMs();
        Probe(hwndBar, 0);
        empty.push_back(NowMs() - t0);
        whole.push_back((double)Probe(hwndBar, 5) / 1000.0);
    }
    (*lpResults)["repaint.inside"] = Median(inside);
    (*lpResults)["repaint.outside"] = Median(outside);
    (*lpResults)["repaint.roundtrip"] = Median(empty);
    (*lpResults)["repaint.whole"] = Median(whole);
}

struct COUNTS {
    double dWs;
    LRESULT lGdi, lUser, lHandles;
};

COUNTS Count(const RUNNING& bar)
{
    Probe(bar.hwnd, 0);
    COUNTS c;
    c.dWs = WorkingSetMb(bar.pi.hProcess);
    c.lGdi = Probe(bar.hwnd, 2);
    c.lUser = Probe(bar.hwnd, 3);
    c.lHandles = Probe(bar.hwnd, 4);
    return c;
}

// Switch, delete, add, delete, copy: every section keeps 64 items. The button at 63 is
// deleted, the spacer added takes its place and goes again, and the copy of the button at 1
// takes it once more. 
void SoakCycle(HWND hwndBar, int nCycle)
{
    Command(hwndBar, (WORD)(IDM_SECTION1 + nCycle % ZV_USER_SECTIONS));
    Command(Button(hwndBar, ZV_SECTION_ITEMS - 1), IDM_BTN_DELETE);
    Command(hwndBar, IDM_NEWSPACER);
    Command(Button(hwndBar, ZV_SECTION_ITEMS - 1), IDM_BTN_DELETE);
    Command(Button(hwndBar, 1), IDM_BTN_COPY);
}

void MeasureSoak(const RUNNING& bar, int nCycles, RESULTS* lpResults)
{
    int nWarm = nCycles / 10;
    COUNTS start = Count(bar), warm = start;
    double t0 = NowMs();
    for (int i = 0; i < nCycles; i++) {
        if (i == nWarm)
            warm = Count(bar);
        SoakCycle(bar.hwnd, i);
        if ((i + 1) % 1000 == 0)
            fprintf(stderr, "  %d cycles, %.0f s\n", i + 1, (NowMs() - t0) / 1000.0);
    }
    Command(bar.hwnd, IDM_SECTION1);
    COUNTS end = Count(bar);
    (*lpResults)["soak.cycles"] = nCycles;
    (*lpResults)["soak.ws.start"] = start.dWs;
    (*lpResults)["soak.ws.warm"] = warm.dWs;
    (*lpResults)["soak.ws.end"] = end.dWs;
    (*lpResults)["soak.gdi.start"] = (double)start.lGdi;
    (*lpResults)["soak.gdi.end"] = (double)end.lGdi;
    (*lpResults)["soak.user.start"] = (double)start.lUser;
    (*lpResults)["soak.user.end"] = (double)end.lUser;
    (*lpResults)["soak.handles.start"] = (double)start.lHandles;
    (*lpResults)["soak.handles.end"] = (double)end.lHandles;
}

// What the hook's notice of a started program costs the bar's thread, timed inside the bar.
void MeasureHistoryStarts(HWND hwndBar, RESULTS* lpResults)
{
    LRESULT lNs = Probe(hwndBar, 6, kHistoryStarts);
    if (lNs < 0)
        fprintf(stderr, "bench_bar: the history did not take the programs started\n");
    (*lpResults)["history.count"] = kHistoryStarts;
    (*lpResults)["history.start.us"] = lNs < 0 ? -1.0 : (double)lNs / 1000.0;
    LRESULT lMeanNs = Probe(hwndBar, 7);
    (*lpResults)["history.start.mean.us"] = lMeanNs < 0 ? -1.0 : (double)lMeanNs / 1000.0;
    // The history changed: its save (500 ms on, off the bar's thread) is let finish before
    // anything else is asked.
    Sleep(ZV_SAVE_TIMER_MS + 500);
    Probe(hwndBar, 0);
}

// ---- saves of ZORUVU.INI ---------------------------------------------------------------

// A file written once as the floor of a save: a new file, one write, flushed or not.
double TimedWrite(const std::string& strPath, const std::string& bytes, BOOL fFlush)
{
    DeleteFileA(strPath.c_str());
    double t0 = NowMs();
    HANDLE h = CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD cb = 0;
    if (h == INVALID_HANDLE_VALUE || !WriteFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL) ||
        cb != bytes.size() || (fFlush && !FlushFileBuffers(h)))
        Fail("cannot write the floor's file");
    CloseHandle(h);
    double t1 = NowMs();
    DeleteFileA(strPath.c_str());
    return t1 - t0;
}

// Every file of the folder, then the folder.
void RemoveFolder(const std::string& strDir)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((strDir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((strDir + "\\" + fd.cFileName).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    if (!RemoveDirectoryA(strDir.c_str()))
        fprintf(stderr, "bench_bar: %s could not be removed (error %lu)\n", strDir.c_str(),
                GetLastError());
}

// One save of ZORUVU.INI with 4 x 64 items and the settings, through the bar's own store in
// this process, after one item line changed; and the floor: as many bytes written once to a
// new file in the same folder, flushed and not. A folder of its own under the temp folder,
// so that nothing here touches the Windows folder's files; what a run cut short left there
// goes first.
void MeasureSave(RESULTS* lpResults)
{
    char szTemp[MAX_PATH];
    DWORD cch = GetTempPathA(sizeof(szTemp), szTemp);
    if (cch == 0 || cch >= sizeof(szTemp))
        Fail("no temp folder");
    std::string strDir = std::string(szTemp) + "ZvBenchSave", strIni = strDir + "\\" ZV_INI_FILE;
    if (GetFileAttributesA(strDir.c_str()) != INVALID_FILE_ATTRIBUTES)
        RemoveFolder(strDir);
    if (!CreateDirectoryA(strDir.c_str(), NULL))
        Fail("cannot make the save's folder");
    WriteFileBytes(strIni, BenchIniText());

    // As the bar starts: the file read, the settings and the four lists given to the store.
    ResetIni();
    SetIniFolder(strDir.c_str());
    if (OpenIni(0) != ZV_OK)
        Fail("the store cannot read the save's file");
    SetDefaultSettings();
    ReadSettings();
    WriteSettings();
    std::vector<std::vector<std::string>> lists(ZV_USER_SECTIONS);
    for (int s = 0; s < ZV_USER_SECTIONS; s++) {
        for (int n = 0; n < ZV_SECTION_ITEMS; n++)
            lists[s].push_back(ItemLine(s, n, ""));
        IniSetList(SectionName(s).c_str(), lists[s]);
    }
    // The first save writes the keys the file lacked and the day's dated copy: not timed.
    if (SaveIniNow() != ZV_OK)
        Fail("the first save failed");

    std::vector<double> save, floorFlushed, floorNotFlushed;
    std::string strFloor = strDir + "\\FLOOR.BIN";
    size_t cbSaved = 0;
    for (int i = 0; i < kSaves; i++) {
        int s = i % ZV_USER_SECTIONS, n = (i / ZV_USER_SECTIONS) % ZV_SECTION_ITEMS;
        char szNote[32];
        snprintf(szNote, sizeof(szNote), " (change %d)", i + 1);
        lists[s][n] = ItemLine(s, n, szNote);
        IniSetList(SectionName(s).c_str(), lists[s]);
        double t0 = NowMs();
        if (SaveIniNow() != ZV_OK)
            Fail("a save failed");
        save.push_back(NowMs() - t0);
        std::string bytes = ReadFileBytes(strIni);
        if (bytes.find(szNote) == std::string::npos)
            Fail("a save did not reach the file");
        cbSaved = bytes.size();
        floorFlushed.push_back(TimedWrite(strFloor, bytes, TRUE));
        floorNotFlushed.push_back(TimedWrite(strFloor, bytes, FALSE));
    }
    ResetIni();
    RemoveFolder(strDir);
    (*lpResults)["save.count"] = kSaves;
    (*lpResults)["save.bytes"] = (double)cbSaved;
    (*lpResults)["save.median"] = Median(save);
    (*lpResults)["save.floor"] = Median(floorFlushed);
    (*lpResults)["save.floor.noflush"] = Median(floorNotFlushed);
}

struct FILESTAMP {
    BOOL fThere;
    FILETIME ftWrite;
    DWORD cbHigh, cbLow;
};

FILESTAMP Stamp(const std::string& strPath)
{
    FILESTAMP st;
    ZeroMemory(&st, sizeof(st));
    WIN32_FILE_ATTRIBUTE_DATA fad;
    if (GetFileAttributesExA(strPath.c_str(), GetFileExInfoStandard, &fad)) {
        st.fThere = TRUE;
        st.ftWrite = fad.ftLastWriteTime;
        st.cbHigh = fad.nFileSizeHigh;
        st.cbLow = fad.nFileSizeLow;
    }
    return st;
}

BOOL SameStamp(const FILESTAMP& a, const FILESTAMP& b)
{
    return a.fThere == b.fThere && CompareFileTime(&a.ftWrite, &b.ftWrite) == 0 &&
           a.cbHigh == b.cbHigh && a.cbLow == b.cbLow;
}

// The bar's dated copies in the Windows folder.
std::vector<std::string> DatedCopies(void)
{
    char sz[MAX_PATH];
    GetWindowsDirectoryA(sz, sizeof(sz));
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((std::string(sz) + "\\ZORUVU-*.INI").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.push_back(std::string(sz) + "\\" + fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

// Other programs' sections after the bar's, as a shared INI file grows: cbWanted bytes or a
// little more. Returns the last section's header.
std::string AppendOtherSections(std::string* pText, size_t cbWanted)
{
    size_t cbStart = pText->size();
    std::string strLast;
    for (int s = 0; pText->size() - cbStart < cbWanted; s++) {
        char szLine[200];
        snprintf(szLine, sizeof(szLine), "[Other Program %03d]", s + 1);
        strLast = szLine;
        *pText += "\r\n" + strLast + "\r\n";
        for (int k = 0; k < 250; k++) {
            snprintf(szLine, sizeof(szLine),
                     "Recent%03d=C:\\Documents\\Other Program %03d\\Project %02d\\file %03d.dat,"
                     "%d,%d\r\n", k, s + 1, k / 10, k, (k * 37) % 1000, s);
            *pText += szLine;
        }
    }
    return strLast;
}

// Until the bar has been still for a while (a save start-up found due is over): its CPU time
// and the file unchanged.
void WaitQuiet(HANDLE hProcess, const std::string& strIni)
{
    const double kQuietMs = 1500;
    double tStart = NowMs(), tQuiet = tStart, dCpu = CpuMs(hProcess);
    FILESTAMP st = Stamp(strIni);
    while (NowMs() - tQuiet < kQuietMs) {
        if (NowMs() - tStart > kWaitMs)
            Fail("the bar did not come to rest");
        Sleep(100);
        double dNow = CpuMs(hProcess);
        FILESTAMP stNow = Stamp(strIni);
        if (dNow - dCpu > 10.0 || !SameStamp(st, stNow))
            tQuiet = NowMs();
        dCpu = dNow;
        st = stNow;
    }
}

// ZORUVU.INI with about 10 MB of other programs' sections after the bar's: a section switch
// has the bar save it (its save timer, then its save thread), and meanwhile the bar is asked
// every few milliseconds for an empty answer (WM_NULL). The longest of those round trips,
// from the switch's end until a second after the file is in place (the bar takes the save's
// result then), and how long the save took from its timer to the file in place. The bar's
// own file is put back afterwards, with no dated copy of the big one left.
void MeasureBigSave(RESULTS* lpResults)
{
    std::string strIni = IniPath();
    std::string bytes = ReadFileBytes(strIni);    // as the bar saved it as it closed
    if (!bytes.empty() && bytes.back() != '\n')
        bytes += "\r\n";
    std::string strBar = bytes;
    std::string strLastOther = AppendOtherSections(&bytes, kBigFileBytes);
    std::vector<std::string> copiesBefore = DatedCopies();
    WriteFileBytes(strIni, bytes);

    RUNNING bar;
    StartAndWait(BinDir() + kBarExe, kBarClass, &bar);
    Probe(bar.hwnd, 0);
    WaitQuiet(bar.pi.hProcess, strIni);
    std::vector<double> trips, saves;
    for (int i = 0; i < kBigSaves; i++) {
        FILESTAMP before = Stamp(strIni);
        double t0 = NowMs();
        // Section 2, 1, 2, ...: each switch changes CurrentSection, and the save follows.
        Command(bar.hwnd, (WORD)(IDM_SECTION1 + (i + 1) % 2));
        Probe(bar.hwnd, 0);
        double tSaved = -1.0;
        for (;;) {
            double tAsk = NowMs();
            DWORD_PTR dw = 0;
            if (!SendMessageTimeoutA(bar.hwnd, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &dw))
                Fail("the bar did not answer during a save");
            double tNow = NowMs();
            trips.push_back(tNow - tAsk);
            if (tSaved < 0) {
                FILESTAMP now = Stamp(strIni);
                if (now.fThere && !SameStamp(now, before))
                    tSaved = tNow;
            }
            if (tSaved >= 0 && tNow - tSaved >= 1000.0)
                break;
            if (tNow - t0 > kWaitMs)
                Fail("the bar did not save the big file in time");
            Sleep(2);
        }
        saves.push_back(tSaved - t0 - ZV_SAVE_TIMER_MS);
        // The other programs' sections are all still there.
        std::string saved = ReadFileBytes(strIni);
        if (saved.size() + 64 < bytes.size() || saved.find(strLastOther) == std::string::npos)
            Fail("the save of the big file lost other programs' sections");
        fprintf(stderr, "  save %d: %.0f ms, longest wait so far %.1f ms\n", i + 1, saves.back(),
                Worst(trips));
    }
    Close(&bar);

    for (const std::string& strCopy : DatedCopies())
        if (std::find(copiesBefore.begin(), copiesBefore.end(), strCopy) == copiesBefore.end())
            DeleteFileA(strCopy.c_str());
    WriteFileBytes(strIni, strBar);
    (*lpResults)["bigsave.mb"] = (double)bytes.size() / (1024.0 * 1024.0);
    (*lpResults)["bigsave.saves"] = kBigSaves;
    (*lpResults)["bigsave.wait"] = Worst(trips);
    (*lpResults)["bigsave.trip"] = Median(trips);
    (*lpResults)["bigsave.asks"] = (double)trips.size();
    (*lpResults)["bigsave.save"] = Median(saves);
}

void RunPhase(const char* lpOut, int nRounds, int nSwitches, int nCycles, int nIdleSeconds)
{
    if (FindWindowA(kBarClass, NULL) != NULL)
        Fail("a bar is already running");
    RESULTS results;
    results["ini.distinct"] = (double)WriteBenchIni();
    fprintf(stderr, "start-up, %d interleaved rounds\n", nRounds);
    MeasureStartup(nRounds, &results);
    MeasureColdStart(&results);

    RUNNING min, bar;
    StartAndWait(BinDir() + "minwin.exe", kMinClass, &min);
    StartAndWait(BinDir() + kBarExe, kBarClass, &bar);
    results["mem.min"] = WorkingSetMb(min.pi.hProcess);
    results["mem.bar.start"] = WorkingSetMb(bar.pi.hProcess);

    fprintf(stderr, "section switches, repaints\n");
    MeasureSwitch(bar.hwnd, nSwitches, &results);
    MeasureRepaint(bar.hwnd, nSwitches, &results);
    Probe(bar.hwnd, 0);
    results["mem.bar.shown"] = WorkingSetMb(bar.pi.hProcess);
    results["mem.min.later"] = WorkingSetMb(min.pi.hProcess);

    fprintf(stderr, "idle, %d s\n", nIdleSeconds);
    double cMin = CpuMs(min.pi.hProcess), cBar = CpuMs(bar.pi.hProcess);
    Sleep((DWORD)nIdleSeconds * 1000);
    results["idle.min"] = (CpuMs(min.pi.hProcess) - cMin) / nIdleSeconds;
    results["idle.bar"] = (CpuMs(bar.pi.hProcess) - cBar) / nIdleSeconds;

    if (nCycles > 0) {
        fprintf(stderr, "growth, %d cycles\n", nCycles);
        MeasureSoak(bar, nCycles, &results);
    }
    fprintf(stderr, "history, %d programs started\n", kHistoryStarts);
    MeasureHistoryStarts(bar.hwnd, &results);
    Close(&bar);
    Close(&min);

    // Last, so that nothing above meets the big file or this process's saves.
    fprintf(stderr, "saves of a %u MB file\n", (unsigned)(kBigFileBytes / (1024 * 1024)));
    MeasureBigSave(&results);
    fprintf(stderr, "%d saves of 4 x 64 items\n", kSaves);
    MeasureSave(&results);
    WriteBenchIni();

    FILE* f = fopen(lpOut, "w");
    if (f == NULL)
        Fail("cannot write the results");
    for (const auto& kv : results)
        fprintf(f, "%s %.4f\n", kv.first.c_str(), kv.second);
    fclose(f);
}

// ---- the table ------------------------------------------------------------------------

RESULTS ReadResults(const char* lpPath)
{
    RESULTS r;
    FILE* f = fopen(lpPath, "r");
    if (f == NULL)
        return r;
    char szKey[64];
    double d;
    while (fscanf(f, "%63s %lf", szKey, &d) == 2)
        r[szKey] = d;
    fclose(f);
    return r;
}

double Get(const RESULTS& r, const char* lpKey)
{
    auto it = r.find(lpKey);
    return it == r.end() ? -1.0 : it->second;
}

// One row: the measured value, the target, and measured / target (at most 1.00 meets it).
void Row(const char* lpWhat, const char* lpUnit, double dValue, double dTarget,
         const char* lpTarget)
{
    char szRatio[32] = "-";
    if (dValue >= 0 && dTarget > 0)
        snprintf(szRatio, sizeof(szRatio), "%.2f %s", dValue / dTarget,
                 dValue <= dTarget ? "ok" : "MISSED");
    else if (dValue >= 0 && dTarget == 0)
        snprintf(szRatio, sizeof(szRatio), "%s", dValue <= 0.0 ? "ok" : "MISSED");
    printf("%-46s %10.2f %-6s %-16s %s\n", lpWhat, dValue, lpUnit, lpTarget, szRatio);
}

void Info(const char* lpWhat, const char* lpUnit, double dValue)
{
    printf("%-46s %10.2f %-6s\n", lpWhat, dValue, lpUnit);
}

void PrintTable(const char* lpPinned, const char* lpFree)
{
    RESULTS p = ReadResults(lpPinned), f = ReadResults(lpFree);
    if (f.empty())
        Fail("no results");
    printf("\n%-46s %10s %-6s %-16s %s\n", "ZORUVU.EXE, 4 sections x 64 programs", "measured", "",
           "target", "measured/target");
    printf("%s\n", std::string(100, '-').c_str());
    printf("(%.0f distinct icons among the 256 items)\n", Get(f, "ini.distinct"));
    const RESULTS* aRuns[2] = { &p, &f };
    const char* aNames[2] = { "pinned to one CPU", "not pinned" };
    const double aLimits[2] = { 1.5, 3.0 };
    for (int i = 0; i < 2; i++) {
        const RESULTS& r = *aRuns[i];
        if (r.empty())
            continue;
        char sz[96], szTarget[32];
        snprintf(sz, sizeof(sz), "start-up, %s: minimal window", aNames[i]);
        Info(sz, "ms", Get(r, "startup.min"));
        snprintf(sz, sizeof(sz), "start-up, %s: bar", aNames[i]);
        Info(sz, "ms", Get(r, "startup.bar"));
        snprintf(sz, sizeof(sz), "start-up, %s: bar / minimal", aNames[i]);
        snprintf(szTarget, sizeof(szTarget), "<= %.1f x", aLimits[i]);
        Row(sz, "x", Get(r, "startup.bar") / Get(r, "startup.min"), aLimits[i], szTarget);
        snprintf(sz, sizeof(sz), "  first start without face cache, %s", aNames[i]);
        Info(sz, "ms", Get(r, "startup.cold"));
    }
    for (int i = 0; i < 2; i++) {
        const RESULTS& r = *aRuns[i];
        if (r.empty())
            continue;
        char sz[96];
        snprintf(sz, sizeof(sz), "section switch, median, %s", aNames[i]);
        Row(sz, "ms", Get(r, "switch.median"), 15, "<= 15 ms");
        snprintf(sz, sizeof(sz), "section switch, worst, %s", aNames[i]);
        Row(sz, "ms", Get(r, "switch.worst"), 40, "<= 40 ms");
        snprintf(sz, sizeof(sz), "full repaint of 64 buttons, %s", aNames[i]);
        Row(sz, "ms", Get(r, "repaint.inside"), 3, "<= 3 ms");
        snprintf(sz, sizeof(sz), "  asked from outside (round trip alone %.2f)", Get(r, "repaint.roundtrip"));
        Info(sz, "ms", Get(r, "repaint.outside"));
        Info("  the whole bar: frame, 6 tabs, clip and buttons", "ms", Get(r, "repaint.whole"));
    }
    printf("save of 4 x 64 items through the store (%.0f KB), median of %.0f;\n"
           "  floor: as many bytes once to a new file (CreateFile, WriteFile, flush, close)\n",
           Get(f, "save.bytes") / 1024.0, Get(f, "save.count"));
    for (int i = 0; i < 2; i++) {
        const RESULTS& r = *aRuns[i];
        if (r.empty())
            continue;
        char sz[96];
        snprintf(sz, sizeof(sz), "  save, %s", aNames[i]);
        Info(sz, "ms", Get(r, "save.median"));
        snprintf(sz, sizeof(sz), "  floor, %s", aNames[i]);
        Info(sz, "ms", Get(r, "save.floor"));
        snprintf(sz, sizeof(sz), "  floor without the flush, %s", aNames[i]);
        Info(sz, "ms", Get(r, "save.floor.noflush"));
        snprintf(sz, sizeof(sz), "  save / floor, %s", aNames[i]);
        double dFloor = Get(r, "save.floor");
        Row(sz, "x", dFloor > 0 ? Get(r, "save.median") / dFloor : -1.0, 2, "<= 2 x");
    }
    printf("history: a program start on the bar's thread (median of %.0f)\n",
           Get(f, "history.count"));
    for (int i = 0; i < 2; i++) {
        const RESULTS& r = *aRuns[i];
        if (r.empty())
            continue;
        char sz[96];
        snprintf(sz, sizeof(sz), "  %s", aNames[i]);
        Row(sz, "us", Get(r, "history.start.us"), 1000, "<= 1 ms");
        Info("    mean of the same starts", "us", Get(r, "history.start.mean.us"));
    }
    printf("a %.1f MB file saves without holding the bar (%.0f saves)\n", Get(f, "bigsave.mb"),
           Get(f, "bigsave.saves"));
    for (int i = 0; i < 2; i++) {
        const RESULTS& r = *aRuns[i];
        if (r.empty())
            continue;
        char sz[96];
        snprintf(sz, sizeof(sz), "  longest wait for an answer, %s", aNames[i]);
        Row(sz, "ms", Get(r, "bigsave.wait"), 100, "<= 100 ms");
        snprintf(sz, sizeof(sz), "    median of %.0f round trips", Get(r, "bigsave.asks"));
        Info(sz, "ms", Get(r, "bigsave.trip"));
        Info("    a save: its timer to the file in place", "ms", Get(r, "bigsave.save"));
    }
    const RESULTS& r = f;
    Info("working set, minimal window", "MB", Get(r, "mem.min"));
    Info("working set, bar after start-up", "MB", Get(r, "mem.bar.start"));
    Row("  bar - minimal, after start-up", "MB", Get(r, "mem.bar.start") - Get(r, "mem.min"), 3, "<= +3 MB");
    Row("  bar - minimal, every section shown", "MB", Get(r, "mem.bar.shown") - Get(r, "mem.min.later"), 3,
        "<= +3 MB");
    if (Get(r, "soak.cycles") > 0) {
        char sz[96];
        snprintf(sz, sizeof(sz), "growth over %.0f cycles: working set", Get(r, "soak.cycles"));
        Row(sz, "MB", Get(r, "soak.ws.end") - Get(r, "soak.ws.start"), 0, "0 (see text)");
        Row("  working set after the first tenth", "MB", Get(r, "soak.ws.end") - Get(r, "soak.ws.warm"), 0, "0");
        Row("  GDI objects", "", Get(r, "soak.gdi.end") - Get(r, "soak.gdi.start"), 0, "0");
        Row("  windows (USER objects)", "", Get(r, "soak.user.end") - Get(r, "soak.user.start"), 0, "0");
        if (Get(r, "soak.handles.start") > 0)
            Row("  kernel handles", "", Get(r, "soak.handles.end") - Get(r, "soak.handles.start"), 0, "0");
        else
            printf("  kernel handles: not counted (GetProcessHandleCount answers 0 here)\n");
        printf("  (GDI %.0f -> %.0f, windows %.0f -> %.0f, handles %.0f -> %.0f, working set %.2f -> %.2f MB)\n",
               Get(r, "soak.gdi.start"), Get(r, "soak.gdi.end"), Get(r, "soak.user.start"),
               Get(r, "soak.user.end"), Get(r, "soak.handles.start"), Get(r, "soak.handles.end"),
               Get(r, "soak.ws.start"), Get(r, "soak.ws.end"));
    }
    Info("idle CPU, minimal window", "ms/s", Get(r, "idle.min"));
    Info("idle CPU, bar (two timers: 1 s and the status bar's)", "ms/s", Get(r, "idle.bar"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && strcmp(argv[1], "--table") == 0) {
        PrintTable(argv[2], argv[3]);
        return 0;
    }
    const char* lpOut = NULL;
    int nRounds = 20, nSwitches = 200, nCycles = 10000, nIdle = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--phase") == 0)
            lpOut = argv[i + 1];
        else if (strcmp(argv[i], "--rounds") == 0)
            nRounds = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--switches") == 0)
            nSwitches = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--cycles") == 0)
            nCycles = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--idle") == 0)
            nIdle = atoi(argv[i + 1]);
    }
    if (lpOut == NULL) {
        fprintf(stderr, "usage: bench_bar --phase FILE [--rounds N] [--switches N] [--cycles N] "
                        "[--idle S] | --table PINNED NOTPINNED\n"
                        "  --phase: start-up, section switch, repaint, memory, idle, growth,\n"
                        "  history: a program start on the bar's thread, a 10 MB file saves\n"
                        "  without holding the bar, save of 4 x 64 items (against one write)\n");
        return 1;
    }
    RunPhase(lpOut, nRounds > 0 ? nRounds : 1, nSwitches > 0 ? nSwitches : 1, nCycles,
             nIdle > 0 ? nIdle : 1);
    return 0;
}

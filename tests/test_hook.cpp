/* The module's hook: every program started on the desktop that shows a window of its own
   (visible, top-level, not owned) reaches the bar once, by a sent WM_COMMAND IDM_HISTNOTIFY,
   with its full path waiting in GetHistFilename; programs that show no such window never do.
   The tests load the real module, hand it a receiver window of their own and start
   zvprobe.exe. */

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "resource.h"
#include "testutil.h"
#include "tests/helpers/zvprobe.h"

namespace {

typedef void (WINAPI *TASKHOOKINIT)(HWND);
typedef void (WINAPI *TASKHOOKTERM)(void);
typedef void (WINAPI *GETHISTFILENAME)(LPSTR);

const char  kReceiverClass[] = "ZvHookTestReceiver";
const DWORD kReportWaitMs = 5000;   /* the longest a report may take */
const DWORD kQuietMs = 1000;        /* watched after the last expected report */
const DWORD kUnseenMs = 1500;       /* watched to show that a program is not reported */
const size_t kHistBuffer = 256;     /* the bar's buffer for GetHistFilename */

struct Report {
    std::string strPath;
    bool        fTerminated;    /* a NUL within the 256 bytes */
    bool        fParamsClean;   /* notification code 0 and lParam 0 */
};

GETHISTFILENAME     g_lpfnGetHistFilename;
std::vector<Report> g_reports;
int                 g_nPostedReports;   /* IDM_HISTNOTIFY that came by the queue, not sent */

LRESULT CALLBACK ReceiverWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == IDM_HISTNOTIFY) {
        /* Read the name at once, the way the bar does. */
        char szBuf[kHistBuffer + 16];
        memset(szBuf, 0xcc, sizeof(szBuf));
        g_lpfnGetHistFilename(szBuf);
        Report report;
        report.fTerminated = memchr(szBuf, '\0', kHistBuffer) != NULL;
        report.strPath.assign(szBuf, report.fTerminated ? strlen(szBuf) : kHistBuffer);
        report.fParamsClean = HIWORD(wParam) == 0 && lParam == 0;
        g_reports.push_back(report);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

/* Pumps with the shared helper, counting IDM_HISTNOTIFY that came by the queue. */
bool PumpCountingPosts(const std::function<bool()> &fnDone, DWORD ms)
{
    return PumpUntil(fnDone, ms, [](const MSG &msg) {
        if (msg.message == WM_COMMAND && LOWORD(msg.wParam) == IDM_HISTNOTIFY)
            g_nPostedReports++;
    });
}

struct WindowCount {
    DWORD dwPid;
    int   nWindows;
};

BOOL CALLBACK CountProbeWindow(HWND hwnd, LPARAM lParam)
{
    WindowCount *pCount = reinterpret_cast<WindowCount *>(lParam);
    DWORD dwPid = 0;
    char szClass[64];
    GetWindowThreadProcessId(hwnd, &dwPid);
    if (dwPid == pCount->dwPid && GetClassNameA(hwnd, szClass, sizeof(szClass)) &&
        lstrcmpA(szClass, ZVPROBE_CLASS) == 0)
        pCount->nWindows++;
    return TRUE;
}

int CountProbeWindows(DWORD dwPid)
{
    WindowCount count = { dwPid, 0 };
    EnumWindows(CountProbeWindow, reinterpret_cast<LPARAM>(&count));
    return count.nWindows;
}

struct Probe {
    PROCESS_INFORMATION pi;
    std::string         strExe;
    std::string         strRecord;
    LARGE_INTEGER       liStarted;   /* when CreateProcessA returned */
};

class HookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char szExe[MAX_PATH];
        DWORD cch = GetModuleFileNameA(NULL, szExe, sizeof(szExe));
        ASSERT_TRUE(cch > 0 && cch < sizeof(szExe));
        m_strSelf = szExe;
        m_strProbeExe = BinDir() + "\\zvprobe.exe";
        ASSERT_NE(GetFileAttributesA(m_strProbeExe.c_str()), INVALID_FILE_ATTRIBUTES)
            << m_strProbeExe;

        m_hModule = LoadLibraryA((BinDir() + "\\ZORUVUSB.001").c_str());
        ASSERT_TRUE(m_hModule != NULL) << "error " << GetLastError();
        m_lpfnInit = reinterpret_cast<TASKHOOKINIT>(
            reinterpret_cast<void (*)(void)>(GetProcAddress(m_hModule, "TaskHookInit")));
        m_lpfnTerm = reinterpret_cast<TASKHOOKTERM>(
            reinterpret_cast<void (*)(void)>(GetProcAddress(m_hModule, "TaskHookTerm")));
        g_lpfnGetHistFilename = reinterpret_cast<GETHISTFILENAME>(
            reinterpret_cast<void (*)(void)>(GetProcAddress(m_hModule, "GetHistFilename")));
        ASSERT_TRUE(m_lpfnInit && m_lpfnTerm && g_lpfnGetHistFilename)
            << "the module must export all three by their plain names";

        WNDCLASSA wc;
        ZeroMemory(&wc, sizeof(wc));
        wc.lpfnWndProc = ReceiverWndProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = kReceiverClass;
        RegisterClassA(&wc);
        m_hwndReceiver = CreateWindowExA(0, kReceiverClass, "receiver", WS_POPUP, 0, 0, 10, 10,
                                         NULL, NULL, wc.hInstance, NULL);
        ASSERT_TRUE(m_hwndReceiver != NULL);


        /* Probes outlive any test; TearDown ends them anyway. */
        SetEnvironmentVariableA(ZVPROBE_ENV_MS, "20000");
        g_reports.clear();
        g_nPostedReports = 0;
    }

    void TearDown() override
    {
        if (m_lpfnTerm)
            m_lpfnTerm();
        for (Probe &probe : m_probes) {
            TerminateProcess(probe.pi.hProcess, 0);
            WaitForSingleObject(probe.pi.hProcess, 5000);
            CloseHandle(probe.pi.hProcess);
            DeleteFileA(probe.strRecord.c_str());
        }
        m_probes.clear();
        if (m_hwndHost)
            DestroyWindow(m_hwndHost);
        if (m_hwndReceiver)
            DestroyWindow(m_hwndReceiver);
        UnregisterClassA(kReceiverClass, GetModuleHandleA(NULL));
        if (m_hModule)
            FreeLibrary(m_hModule);
        g_lpfnGetHistFilename = NULL;
        SetEnvironmentVariableA(ZVPROBE_ENV_MS, NULL);
        SetEnvironmentVariableA(ZVPROBE_ENV_OUT, NULL);
        SetEnvironmentVariableA(ZVPROBE_ENV_MODE, NULL);
        SetEnvironmentVariableA(ZVPROBE_ENV_PARENT, NULL);
    }

    /* The probe under a name of this test's own: other programs on the desktop, whatever
       starts them, can then never be taken for the ones started here. */
    std::string CopyOfProbe(const char *pszName)
    {
        std::string strCopy = m_tmp.Copy(m_strProbeExe, pszName);
        EXPECT_NE(GetFileAttributesA(strCopy.c_str()), INVALID_FILE_ATTRIBUTES) << strCopy;
        return strCopy;
    }

    static int CountReportsOf(const std::string &strExe)
    {
        int n = 0;
        for (const Report &report : g_reports)
            if (SamePath(report.strPath, strExe))
                n++;
        return n;
    }

    /* Starts a probe; returns its index in m_probes, or -1. pszMode is its ZVPROBE_MODE (NULL:
       an ordinary window); nShow, when not -1, the show state it is started with. */
    int StartProbe(const std::string &strExe, const char *pszMode = NULL, int nShow = -1)
    {
        Probe probe;
        ZeroMemory(&probe.pi, sizeof(probe.pi));
        probe.strExe = strExe;
        char szRecord[32];
        snprintf(szRecord, sizeof(szRecord), "probe%u.txt", (unsigned)m_probes.size());
        probe.strRecord = m_tmp.Path() + "\\" + szRecord;
        DeleteFileA(probe.strRecord.c_str());
        SetEnvironmentVariableA(ZVPROBE_ENV_OUT, probe.strRecord.c_str());
        SetEnvironmentVariableA(ZVPROBE_ENV_MODE, pszMode);

        std::string strCmd = "\"" + strExe + "\"";
        bool fOk = nShow == -1 ? StartProgram(strCmd, &probe.pi)
                               : StartProgram(strCmd, &probe.pi, (WORD)nShow);
        QueryPerformanceCounter(&probe.liStarted);
        SetEnvironmentVariableA(ZVPROBE_ENV_MODE, NULL);
        EXPECT_TRUE(fOk) << strExe << ": error " << GetLastError();
        if (!fOk)
            return -1;
        m_probes.push_back(probe);
        return (int)m_probes.size() - 1;
    }

    /* The probe writes its record once its first window is up; returns that window. The
       record is waited for until it reads, not until it exists: just after the probe has
       moved it into place its handle may still be open and the file not yet readable. */
    HWND WaitForProbeWindow(int iProbe)
    {
        const std::string &strRecord = m_probes[iProbe].strRecord;
        std::string strHwnd;
        bool fUp = PumpCountingPosts([&] {
            strHwnd = ReadKeyValues(strRecord)[ZVPROBE_KEY_HWND];
            return !strHwnd.empty();
        }, kReportWaitMs);
        EXPECT_TRUE(fUp) << "probe wrote no record: " << strRecord;
        return (HWND)(ULONG_PTR)strtoul(strHwnd.c_str(), NULL, 10);
    }

    /* Has the probe open nMore further windows and waits until they exist. */
    void OpenMoreProbeWindows(int iProbe, int nMore)
    {
        HWND hwndProbe = WaitForProbeWindow(iProbe);
        ASSERT_TRUE(IsWindow(hwndProbe));
        DWORD dwPid = m_probes[iProbe].pi.dwProcessId;
        int nBefore = CountProbeWindows(dwPid);
        for (int i = 0; i < nMore; i++)
            PostMessageA(hwndProbe, WM_ZVPROBE_NEWWINDOW, 0, 0);
        EXPECT_TRUE(PumpCountingPosts([&] { return CountProbeWindows(dwPid) >= nBefore + nMore; },
                              kReportWaitMs))
            << "the probe opened " << CountProbeWindows(dwPid) - nBefore << " of " << nMore;
    }

    /* Milliseconds from the probe's start to now. */
    double MsSinceStart(int iProbe)
    {
        return MsSince(m_probes[iProbe].liStarted);
    }

    static double MsSince(const LARGE_INTEGER &liThen)
    {
        LARGE_INTEGER liNow, liFreq;
        QueryPerformanceCounter(&liNow);
        QueryPerformanceFrequency(&liFreq);
        return 1000.0 * (double)(liNow.QuadPart - liThen.QuadPart) / (double)liFreq.QuadPart;
    }

    /* Checks what every report must be; names the ones this test did not start (a program
       some other process started meanwhile is rightly reported too). */
    void ExpectCleanReports()
    {
        EXPECT_EQ(g_nPostedReports, 0) << "IDM_HISTNOTIFY must be sent, not posted";
        for (const Report &report : g_reports) {
            SCOPED_TRACE(report.strPath);
            EXPECT_TRUE(report.fTerminated) << "GetHistFilename wrote no NUL in 256 bytes";
            EXPECT_TRUE(report.fParamsClean) << "notification code and lParam must be 0";
            EXPECT_FALSE(SamePath(report.strPath, m_strSelf)) << "the bar's own process";
            bool fOurs = false;
            for (const Probe &probe : m_probes)
                fOurs = fOurs || SamePath(report.strPath, probe.strExe);
            if (!fOurs)
                std::printf("[ hook ] also reported: %s\n", report.strPath.c_str());
        }
    }

    TempFolder               m_tmp;
    std::string              m_strSelf;
    std::string              m_strProbeExe;
    HMODULE                  m_hModule = NULL;
    TASKHOOKINIT             m_lpfnInit = NULL;
    TASKHOOKTERM             m_lpfnTerm = NULL;
    HWND                     m_hwndReceiver = NULL;
    HWND                     m_hwndHost = NULL;   /* a visible window for probes' children */
    std::vector<Probe>       m_probes;
};

TEST_F(HookTest, ReportsStartedProgramOnceWithItsFullPath)
{
    std::string strExe = CopyOfProbe("zvprobe1.exe");
    m_lpfnInit(m_hwndReceiver);

    int iProbe = StartProbe(strExe);
    ASSERT_GE(iProbe, 0);
    bool fReported = PumpCountingPosts([&] { return CountReportsOf(strExe) > 0; }, kReportWaitMs);
    double msLatency = MsSinceStart(iProbe);
    ASSERT_TRUE(fReported) << "not reported within " << kReportWaitMs << " ms: " << strExe;
    for (const Report &report : g_reports)
        if (SamePath(report.strPath, strExe))
            std::printf("[ hook ] report %.1f ms after CreateProcess returned: %s\n", msLatency,
                        report.strPath.c_str());
    EXPECT_LT(msLatency, (double)kReportWaitMs);

    /* More windows from the same program are not more programs. */
    OpenMoreProbeWindows(iProbe, 3);
    PumpCountingPosts([] { return false; }, kQuietMs);

    EXPECT_EQ(CountReportsOf(strExe), 1);
    ExpectCleanReports();
}

TEST_F(HookTest, ReportsEachOfTwoPrograms)
{
    std::string strFirst = CopyOfProbe("zvprobe1.exe");
    std::string strSecond = CopyOfProbe("zvprobe2.exe");
    m_lpfnInit(m_hwndReceiver);

    int iFirst = StartProbe(strFirst);
    int iSecond = StartProbe(strSecond);
    ASSERT_GE(iFirst, 0);
    ASSERT_GE(iSecond, 0);
    ASSERT_TRUE(PumpCountingPosts([&] {
        return CountReportsOf(strFirst) > 0 && CountReportsOf(strSecond) > 0;
    }, kReportWaitMs)) << CountReportsOf(strFirst) << " and " << CountReportsOf(strSecond);
    std::printf("[ hook ] both reported %.1f ms after the second CreateProcess returned\n",
                MsSinceStart(iSecond));
    PumpCountingPosts([] { return false; }, kQuietMs);

    EXPECT_EQ(CountReportsOf(strFirst), 1);
    EXPECT_EQ(CountReportsOf(strSecond), 1);
    ExpectCleanReports();
}

TEST_F(HookTest, HiddenProgramCountsOnceItShowsAWindow)
{
    std::string strExe = CopyOfProbe("zvprobe1.exe");
    m_lpfnInit(m_hwndReceiver);

    int iProbe = StartProbe(strExe, NULL, SW_HIDE);
    ASSERT_GE(iProbe, 0);
    HWND hwndProbe = WaitForProbeWindow(iProbe);
    ASSERT_TRUE(IsWindow(hwndProbe));
    ASSERT_EQ(ReadKeyValues(m_probes[iProbe].strRecord)[ZVPROBE_KEY_STATE], "hidden");
    PumpCountingPosts([] { return false; }, kUnseenMs);
    EXPECT_EQ(CountReportsOf(strExe), 0) << "a program whose only window is hidden";

    /* Its first visible window is what makes it a program the user started. */
    LARGE_INTEGER liPosted;
    QueryPerformanceCounter(&liPosted);
    ASSERT_TRUE(PostMessageA(hwndProbe, WM_ZVPROBE_NEWWINDOW, 0, 0));
    bool fReported = PumpCountingPosts([&] { return CountReportsOf(strExe) > 0; }, kReportWaitMs);
    double msLatency = MsSince(liPosted);
    ASSERT_TRUE(fReported) << "not reported within " << kReportWaitMs
                           << " ms of showing a window: " << strExe;
    std::printf("[ hook ] report %.1f ms after a hidden program was told to show a window\n",
                msLatency);

    OpenMoreProbeWindows(iProbe, 2);
    PumpCountingPosts([] { return false; }, kQuietMs);
    EXPECT_EQ(CountReportsOf(strExe), 1);
    ExpectCleanReports();
}

TEST_F(HookTest, MessageOnlyOwnedAndChildWindowsDoNotCount)
{
    static const struct {
        const char *pszMode;
        const char *pszExe;
        const char *pszState;   /* the probe's window once shown; NULL: whatever it is */
    } rgCases[] = {
        { ZVPROBE_MODE_MESSAGE, "zvprobe_message.exe", NULL },
        /* Shown: only being owned keeps it out. */
        { ZVPROBE_MODE_OWNED,   "zvprobe_owned.exe",   "normal" },
        /* Shown in a visible window of another process: only being a child keeps it out. */
        { ZVPROBE_MODE_CHILD,   "zvprobe_child.exe",   "normal" },
    };
    const size_t nCases = sizeof(rgCases) / sizeof(rgCases[0]);
    std::string strControl = CopyOfProbe("zvprobe1.exe");
    std::vector<std::string> rgExe;
    for (const auto &c : rgCases)
        rgExe.push_back(CopyOfProbe(c.pszExe));
    m_hwndHost = CreateWindowExA(0, kReceiverClass, "host", WS_OVERLAPPEDWINDOW, 300, 300, 320,
                                 240, NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(m_hwndHost != NULL);
    ShowWindow(m_hwndHost, SW_SHOWNOACTIVATE);
    char szHost[32];
    snprintf(szHost, sizeof(szHost), "%lu", (unsigned long)(ULONG_PTR)m_hwndHost);
    SetEnvironmentVariableA(ZVPROBE_ENV_PARENT, szHost);
    m_lpfnInit(m_hwndReceiver);

    std::vector<int> rgProbe;
    for (size_t i = 0; i < nCases; i++) {
        rgProbe.push_back(StartProbe(rgExe[i], rgCases[i].pszMode));
        ASSERT_GE(rgProbe.back(), 0);
    }
    std::vector<HWND> rgHwnd;
    for (size_t i = 0; i < nCases; i++) {
        rgHwnd.push_back(WaitForProbeWindow(rgProbe[i]));
        ASSERT_TRUE(IsWindow(rgHwnd.back())) << rgCases[i].pszMode;
        if (rgCases[i].pszState) {
            ASSERT_EQ(ReadKeyValues(m_probes[rgProbe[i]].strRecord)[ZVPROBE_KEY_STATE],
                      rgCases[i].pszState) << rgCases[i].pszMode;
        }
    }
    DWORD dwChildPid = 0;
    GetWindowThreadProcessId(rgHwnd[2], &dwChildPid);
    ASSERT_EQ(dwChildPid, m_probes[rgProbe[2]].pi.dwProcessId) << "the child is the probe's";
    ASSERT_EQ(GetParent(rgHwnd[2]), m_hwndHost);

    /* A program started after them is reported: the hook has seen their windows by then. */
    int iControl = StartProbe(strControl);
    ASSERT_GE(iControl, 0);
    ASSERT_TRUE(PumpCountingPosts([&] { return CountReportsOf(strControl) > 0; },
                                  kReportWaitMs));
    PumpCountingPosts([] { return false; }, kUnseenMs);
    for (size_t i = 0; i < nCases; i++)
        EXPECT_EQ(CountReportsOf(rgExe[i]), 0) << rgCases[i].pszMode;

    /* An ordinary window makes each of them count, once. */
    for (size_t i = 0; i < nCases; i++)
        ASSERT_TRUE(PostMessageA(rgHwnd[i], WM_ZVPROBE_NEWWINDOW, 0, 0)) << rgCases[i].pszMode;
    PumpCountingPosts([&] {
        for (const std::string &strExe : rgExe)
            if (CountReportsOf(strExe) == 0)
                return false;
        return true;
    }, kReportWaitMs);
    PumpCountingPosts([] { return false; }, kQuietMs);
    for (size_t i = 0; i < nCases; i++)
        EXPECT_EQ(CountReportsOf(rgExe[i]), 1) << rgCases[i].pszMode;
    EXPECT_EQ(CountReportsOf(strControl), 1);
    ExpectCleanReports();
}

TEST_F(HookTest, IgnoresProgramRunningBeforeInit)
{
    std::string strEarly = CopyOfProbe("zvprobe1.exe");
    std::string strLater = CopyOfProbe("zvprobe2.exe");
    int iEarly = StartProbe(strEarly);
    ASSERT_GE(iEarly, 0);
    ASSERT_TRUE(IsWindow(WaitForProbeWindow(iEarly)));

    m_lpfnInit(m_hwndReceiver);
    OpenMoreProbeWindows(iEarly, 1);
    PumpCountingPosts([] { return false; }, kQuietMs / 2);
    EXPECT_EQ(CountReportsOf(strEarly), 0);

    /* The hook is alive: a program started now is reported. */
    int iLater = StartProbe(strLater);
    ASSERT_GE(iLater, 0);
    PumpCountingPosts([&] { return CountReportsOf(strLater) > 0; }, kReportWaitMs);
    PumpCountingPosts([] { return false; }, kQuietMs / 2);
    EXPECT_EQ(CountReportsOf(strLater), 1);
    EXPECT_EQ(CountReportsOf(strEarly), 0);
    ExpectCleanReports();
}

TEST_F(HookTest, ReportsNothingAfterTerm)
{
    /* Term before any Init, and a second Init, must both be harmless. (Whether a second hook
       was left behind cannot be seen from here: the module's state is shared, and Wine drops
       the fault when a leftover callback runs into an unloaded module.) */
    m_lpfnTerm();
    m_lpfnInit(m_hwndReceiver);
    m_lpfnInit(m_hwndReceiver);
    m_lpfnTerm();

    /* Nothing at all may arrive now, whoever started what. */
    int iProbe = StartProbe(m_strProbeExe);
    ASSERT_GE(iProbe, 0);
    OpenMoreProbeWindows(iProbe, 1);
    PumpCountingPosts([] { return false; }, kQuietMs / 2);
    EXPECT_TRUE(g_reports.empty()) << "reported \"" << g_reports[0].strPath << "\"";
    EXPECT_EQ(g_nPostedReports, 0);
}

}  // namespace

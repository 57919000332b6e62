// Helpers shared by the tests that run the bar's windows.
#include "testutil.h"
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "views/ui/ui.h"
#include "helpers/zvprobe.h"
#include "helpers/zvddehang.h"
#include "helpers/zvdropdata.h"
#include <algorithm>
#include <vector>
#include <string.h>
#include <shellapi.h>
#include <shlobj.h>

bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs,
               const std::function<void(const MSG&)>& onMessage)
{
    DWORD start = GetTickCount();
    while (!done()) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= dwTimeoutMs)
            return done();
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (onMessage)
                onMessage(msg);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

void PumpFor(DWORD dwMs)
{
    PumpUntil([] { return false; }, dwMs);
}

static SeenBox g_seen;
static UINT_PTR g_idWatch;
static std::function<int(const std::string&)> g_answer;

struct DIALOGSEARCH {
    bool fMessageBox;
    HWND hwnd;
};

// A message box is a dialog with a message text (static 0xFFFF).
static BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lp)
{
    DIALOGSEARCH* lpSearch = (DIALOGSEARCH*)lp;
    char sz[16] = "";
    GetClassNameA(hwnd, sz, sizeof(sz));
    if (lstrcmpA(sz, "#32770") == 0 && IsWindowVisible(hwnd) &&
        (GetDlgItem(hwnd, 0xFFFF) != NULL) == lpSearch->fMessageBox) {
        lpSearch->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

static SeenMenu g_seenMenu;
static std::vector<UINT> g_menuCommands;

// The menus this thread shows, as their windows know them.
static BOOL CALLBACK CollectMenu(HWND hwnd, LPARAM lp)
{
    char sz[16] = "";
    GetClassNameA(hwnd, sz, sizeof(sz));
    if (lstrcmpA(sz, "#32768") == 0 && IsWindowVisible(hwnd)) {
        HMENU hMenu = (HMENU)SendMessageA(hwnd, 0x01E1 /* MN_GETHMENU */, 0, 0);
        if (hMenu != NULL)
            ((std::vector<HMENU>*)lp)->push_back(hMenu);
    }
    return TRUE;
}

// The menu that was tracked, not a submenu of it: one opens by itself when the cursor happens
// to rest on its entry, and its window then comes first.
static HMENU FindTrackedMenu()
{
    std::vector<HMENU> shown;
    EnumThreadWindows(GetCurrentThreadId(), CollectMenu, (LPARAM)&shown);
    for (HMENU hMenu : shown) {
        bool fSubmenu = false;
        for (HMENU hOther : shown)
            for (int i = 0; i < GetMenuItemCount(hOther) && !fSubmenu; i++)
                fSubmenu = GetSubMenu(hOther, i) == hMenu;
        if (!fSubmenu)
            return hMenu;
    }
    return NULL;
}

static void CALLBACK ReadMenuTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    HMENU hMenu = FindTrackedMenu();
    if (hMenu == NULL)
        return;
    KillTimer(NULL, id);
    g_seenMenu.shown = true;
    for (UINT cmd : g_menuCommands) {
        g_seenMenu.states[cmd] = GetMenuState(hMenu, cmd, MF_BYCOMMAND);
        char sz[256] = "";
        GetMenuStringA(hMenu, cmd, sz, sizeof(sz), MF_BYCOMMAND);
        g_seenMenu.texts[cmd] = sz;
    }
    for (int i = 0; i < GetMenuItemCount(hMenu); i++) {
        char sz[256] = "";
        GetMenuStringA(hMenu, (UINT)i, sz, sizeof(sz), MF_BYPOSITION);
        UINT id = GetMenuItemID(hMenu, i);
        if (id == (UINT)-1 || (GetMenuState(hMenu, (UINT)i, MF_BYPOSITION) & MF_SEPARATOR))
            id = 0;
        g_seenMenu.entries.push_back({ id, sz });
    }
    EndMenu();
}

SeenMenu ReadPopupMenu(const std::function<void()>& open, const std::vector<UINT>& commands)
{
    g_seenMenu = SeenMenu();
    g_menuCommands = commands;
    UINT_PTR id = SetTimer(NULL, 0, 30, ReadMenuTimer);
    open();
    PumpFor(50);
    KillTimer(NULL, id);
    return g_seenMenu;
}

HWND FindThreadDialog(bool fMessageBox)
{
    DIALOGSEARCH search = { fMessageBox, NULL };
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, (LPARAM)&search);
    return search.hwnd;
}

static std::function<void(HWND)> g_lookAtDialog;
static std::vector<HWND> g_dialogsLookedAt;

static void CALLBACK CancelDialogTimer(HWND, UINT, UINT_PTR, DWORD)
{
    HWND hwnd = FindThreadDialog(false);
    if (hwnd == NULL)
        return;
    // A dialog is looked at once, however long it takes to go.
    if (g_lookAtDialog && std::find(g_dialogsLookedAt.begin(), g_dialogsLookedAt.end(), hwnd) ==
                              g_dialogsLookedAt.end()) {
        g_dialogsLookedAt.push_back(hwnd);
        g_lookAtDialog(hwnd);
    }
    PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
}

DialogCanceller::DialogCanceller(std::function<void(HWND hDlg)> look)
{
    g_lookAtDialog = look;
    g_dialogsLookedAt.clear();
    m_idTimer = SetTimer(NULL, 0, 30, CancelDialogTimer);
}

DialogCanceller::~DialogCanceller()
{
    KillTimer(NULL, m_idTimer);
    g_lookAtDialog = nullptr;
}

static void CALLBACK WatchBoxTimer(HWND, UINT, UINT_PTR, DWORD)
{
    HWND hwnd = FindThreadDialog(true);
    if (hwnd == NULL)
        return;
    char sz[512] = "";
    GetWindowTextA(hwnd, sz, sizeof(sz));
    g_seen.caption = sz;
    g_seen.owner = GetWindow(hwnd, GW_OWNER);
    sz[0] = '\0';
    GetDlgItemTextA(hwnd, 0xFFFF, sz, sizeof(sz));
    g_seen.text = sz;
    g_seen.texts.push_back(sz);
    WCHAR szWide[1024] = L"";
    GetDlgItemTextW(hwnd, 0xFFFF, szWide, ARRAYSIZE(szWide));
    g_seen.wtext = szWide;
    g_seen.count++;
    int nAnswer = g_answer ? g_answer(g_seen.text) : IDOK;
    EndDialog(hwnd, nAnswer);
    PostMessageA(hwnd, WM_COMMAND, nAnswer, 0);
}

void WatchMessageBoxes(std::function<int(const std::string& text)> answer)
{
    g_answer = std::move(answer);
    g_seen = SeenBox();
    if (g_idWatch == 0)
        g_idWatch = SetTimer(NULL, 0, 30, WatchBoxTimer);
}

SeenBox TakeSeenMessageBoxes()
{
    if (g_idWatch != 0)
        KillTimer(NULL, g_idWatch);
    g_idWatch = 0;
    g_answer = nullptr;
    return g_seen;
}

bool BarProcess::Start(const std::string& exe, const std::string& args, const char* lpDir)
{
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    std::string cmd = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
    std::vector<char> buf(cmd.begin(), cmd.end());
    buf.push_back('\0');
    return CreateProcessA(exe.c_str(), buf.data(), NULL, NULL, FALSE, 0, NULL, lpDir, &si, &pi);
}

int BarProcess::Wait(DWORD ms)
{
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0)
        return -1;
    GetExitCodeProcess(pi.hProcess, &code);
    return (int)code;
}

BarProcess::~BarProcess()
{
    if (pi.hProcess) {
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(pi.hProcess, 99);
            WaitForSingleObject(pi.hProcess, 5000);
        }
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
}

HWND WaitForBarWindow(DWORD ms)
{
    HWND hwnd = NULL;
    PumpUntil([&] { return (hwnd = FindWindowA("ZORUvulikClass", NULL)) != NULL; }, ms);
    return hwnd;
}

HWND WaitForRunningBar()
{
    HWND hwnd = WaitForBarWindow(15000);
    DWORD_PTR dwResult = 0;
    if (hwnd == NULL || !PumpUntil([hwnd] { return IsWindowVisible(hwnd) != FALSE; }, 15000) ||
        !SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_BLOCK, 15000, &dwResult))
        return NULL;
    return hwnd;
}

static bool StartProgramWith(const std::string& commandLine, PROCESS_INFORMATION* ppi,
                             STARTUPINFOA* psi)
{
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back('\0');
    if (!CreateProcessA(NULL, cmd.data(), NULL, NULL, FALSE, 0, NULL, NULL, psi, ppi))
        return false;
    CloseHandle(ppi->hThread);
    ppi->hThread = NULL;
    return true;
}

bool StartProgram(const std::string& commandLine, PROCESS_INFORMATION* ppi)
{
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    return StartProgramWith(commandLine, ppi, &si);
}

bool StartProgram(const std::string& commandLine, PROCESS_INFORMATION* ppi, WORD wShowWindow)
{
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = wShowWindow;
    return StartProgramWith(commandLine, ppi, &si);
}

bool OpenAppForItems()
{
    ResetIni();
    ResetUndo();
    ResetAppState();
    App.hInstance = GetModuleHandleA(NULL);
    App.hModule = LoadLibraryA("ZORUVUSB.001");
    if (App.hModule == NULL)
        return false;
    App.hbmIconFace = LoadIconFace();
    ResetSettings();
    // New items get their faces from the face service, as in the running bar.
    SetItemFaceProc(MakeItemFace);
    ResetItemStore();
    ResetButtonViews();
    return App.hbmIconFace != NULL;
}

void CloseAppForItems()
{
    ResetIni();
    ResetUndo();
    ResetItemStore();
    SetItemFaceProc(NULL);
    ResetButtonViews();
    ResetSettings();
    if (App.hwndLogo != NULL)
        DestroyWindow(App.hwndLogo);
    if (App.hbmIconFace != NULL)
        DeleteObject(App.hbmIconFace);
    if (App.hModule != NULL)
        FreeLibrary(App.hModule);
    ResetAppState();
}

static int g_nCreates;

static BOOL WINAPI CountCreate(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                               DWORD, LPVOID, LPCSTR, LPSTARTUPINFOA, LPPROCESS_INFORMATION ppi)
{
    g_nCreates++;
    ZeroMemory(ppi, sizeof(*ppi));
    return TRUE;
}

CreateCounter::CreateCounter()
{
    g_nCreates = 0;
    g_lpfnLaunchCreateProcess = CountCreate;
}

CreateCounter::~CreateCounter()
{
    g_lpfnLaunchCreateProcess = CreateProcessA;
}

int CreateCounter::Count() const
{
    return g_nCreates;
}

void CreateCounter::Clear()
{
    g_nCreates = 0;
}

static int g_nBeeps;

static BOOL WINAPI CountBeep(UINT)
{
    g_nBeeps++;
    return TRUE;
}

BeepCounter::BeepCounter()
{
    g_nBeeps = 0;
    g_lpfnMessageBeep = CountBeep;
}

BeepCounter::~BeepCounter()
{
    g_lpfnMessageBeep = MessageBeep;
}

int BeepCounter::Count() const
{
    return g_nBeeps;
}

void ParkCursor()
{
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) - 1);
}

bool OpenBarForTests()
{
    ParkCursor();
    if (!RegisterBarClass())
        return false;
    App.hwndBar = CreateBarWindow();
    return App.hwndBar != NULL;
}

void CloseBarForTests()
{
    ResetItemStore();
    if (App.hwndBar != NULL)
        DestroyWindow(App.hwndBar);
    App.hwndBar = NULL;
    ResetButtonViews();
    MSG msg;
    while (PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    UnregisterClassA(ZV_BAR_CLASS, App.hInstance);
    DeleteTabObjects();
    ResetTabs();
    ResetKeyboard();
    ResetGeometry();
    ResetAppBar();
    ParkCursor();
}

std::string AssociatedProgram(const std::string& file)
{
    char sz[MAX_PATH] = "";
    HINSTANCE h = FindExecutableA(file.c_str(), NULL, sz);
    return (UINT_PTR)h > 32 ? std::string(sz) : std::string();
}

bool SamePath(const std::string& a, const std::string& b)
{
    char szA[MAX_PATH] = "", szB[MAX_PATH] = "";
    GetLongPathNameA(a.c_str(), szA, MAX_PATH);
    GetLongPathNameA(b.c_str(), szB, MAX_PATH);
    return szA[0] != '\0' && lstrcmpiA(szA, szB) == 0;
}

FileAssociation::FileAssociation(const std::string& ext, const std::string& program,
                                 const std::string& probeDoc, const std::string& follows)
    : m_ext(ext)
{
    struct Root {
        HKEY hkey;
        const char* lpPrefix;
    };
    const Root kRoots[] = { { HKEY_CURRENT_USER, "Software\\Classes\\" }, { HKEY_CLASSES_ROOT, "" } };
    for (const Root& r : kRoots)
        RemoveUnder(r.hkey, r.lpPrefix);
    std::string command = "\"" + program + "\" \"%1\"" + follows;
    for (const Root& r : kRoots) {
        m_hkeyRoot = r.hkey;
        m_lpPrefix = r.lpPrefix;
        if (SetValue("." + ext, ext + "file") &&
            SetValue(ext + "file\\shell\\open\\command", command)) {
            m_found = AssociatedProgram(probeDoc);
            if (SamePath(m_found, program))
                return;
        }
        Remove();
    }
}

FileAssociation::~FileAssociation()
{
    Remove();
}

bool FileAssociation::SetValue(const std::string& key, const std::string& value)
{
    HKEY hkey;
    if (RegCreateKeyExA(m_hkeyRoot, (m_lpPrefix + key).c_str(), 0, NULL, 0, KEY_WRITE, NULL,
                        &hkey, NULL) != ERROR_SUCCESS)
        return false;
    LONG l = RegSetValueExA(hkey, NULL, 0, REG_SZ, (const BYTE*)value.c_str(),
                            (DWORD)value.size() + 1);
    RegCloseKey(hkey);
    return l == ERROR_SUCCESS;
}

void FileAssociation::RemoveUnder(HKEY hkeyRoot, const char* lpPrefix)
{
    RegDeleteTreeA(hkeyRoot, (std::string(lpPrefix) + "." + m_ext).c_str());
    RegDeleteTreeA(hkeyRoot, (std::string(lpPrefix) + m_ext + "file").c_str());
}

void FileAssociation::Remove()
{
    if (m_hkeyRoot != NULL)
        RemoveUnder(m_hkeyRoot, m_lpPrefix);
    m_hkeyRoot = NULL;
}

HDROP MakeDrop(POINT pt, const std::vector<std::string>& files)
{
    size_t cb = sizeof(DROPFILES) + 1;
    for (const std::string& f : files)
        cb += f.size() + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cb);
    if (h == NULL)
        return NULL;
    DROPFILES* lpDrop = (DROPFILES*)GlobalLock(h);
    lpDrop->pFiles = sizeof(DROPFILES);
    lpDrop->pt = pt;
    lpDrop->fNC = FALSE;
    lpDrop->fWide = FALSE;
    char* p = (char*)(lpDrop + 1);
    for (const std::string& f : files) {
        memcpy(p, f.c_str(), f.size() + 1);
        p += f.size() + 1;
    }
    GlobalUnlock(h);
    return (HDROP)h;
}

LONG DragFilesOnto(HWND hwnd, POINT pt, const std::vector<std::string>& files)
{
    TakeDrops();
    std::string names;
    for (const std::string& f : files)
        names += f + '\0';
    names += '\0';
    ZvDropData data(names.data(), names.size(), FALSE);
    ClientToScreen(hwnd, &pt);
    LONG nEffect = ZvDragAndDrop(hwnd, pt, &data);
    if (App.hwndBar != NULL)
        SendMessageA(App.hwndBar, ZV_WM_DROPSWAITING, 0, 0);
    return nEffect;
}

std::map<std::string, std::string> TakeProbeRecord(const std::string& path)
{
    // Just after the probe moved it into place the file may exist and not yet be readable.
    std::map<std::string, std::string> rec;
    if (!PumpUntil([&] { return !(rec = ReadKeyValues(path))[ZVPROBE_KEY_HWND].empty(); }, 10000))
        return rec;
    DeleteFileA(path.c_str());
    DWORD pid = strtoul(rec[ZVPROBE_KEY_PID].c_str(), NULL, 10);
    HANDLE hProcess = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageA((HWND)(ULONG_PTR)strtoul(rec[ZVPROBE_KEY_HWND].c_str(), NULL, 10), WM_CLOSE, 0, 0);
    if (hProcess != NULL) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hProcess, 5000)) << "probe did not end";
        CloseHandle(hProcess);
    }
    return rec;
}

bool WakeDdeHang(DWORD dwPid)
{
    HANDLE hProcess = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, dwPid);
    if (hProcess == NULL)
        return false;
    std::string name = ZVDDEHANG_WAKE_EVENT + std::to_string((unsigned long)dwPid);
    HANDLE hWake = OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str());
    if (hWake != NULL) {
        SetEvent(hWake);
        CloseHandle(hWake);
    }
    // It goes on with its broadcast, which sends to this thread's windows too: pump.
    bool fEnded = hWake != NULL &&
        PumpUntil([hProcess] { return WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0; }, 5000);
    if (!fEnded) {
        TerminateProcess(hProcess, 99);
        WaitForSingleObject(hProcess, 5000);
    }
    CloseHandle(hProcess);
    return fEnded;
}

void SetAltKeyState(bool down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_MENU] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// ---- the bar run in this process ---------------------------------------------------------------

static std::function<void()> g_inLoop;
static bool g_ranInLoop;
static UINT_PTR g_idInLoop;

static void CALLBACK InLoopTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(NULL, id);
    g_idInLoop = 0;
    g_ranInLoop = true;
    if (g_inLoop)
        g_inLoop();
    if (App.hwndBar != NULL && IsWindow(App.hwndBar))
        PostMessageA(App.hwndBar, WM_CLOSE, 0, 0);
}

int RunBarWith(std::vector<const char*> args, std::function<void()> inLoop)
{
    g_inLoop = std::move(inLoop);
    g_ranInLoop = false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("ZORUVU.EXE"));
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    g_idInLoop = SetTimer(NULL, 0, 50, InLoopTimer);
    int nResult = RunBar(GetModuleHandleA(NULL), (int)argv.size(), argv.data());
    // A bar that ended before its loop never ran the timer: it must not fire in a later test.
    if (g_idInLoop != 0)
        KillTimer(NULL, g_idInLoop);
    g_idInLoop = 0;
    g_inLoop = nullptr;
    return nResult;
}

bool RanInLoop()
{
    return g_ranInLoop;
}

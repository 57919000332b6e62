// The bar's window procedure: its section menu, commands, drops and the history the module's
// hook feeds.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "resource.h"
#include "testutil.h"
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <algorithm>
#include <map>
#include <vector>

namespace {

class MainWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        DeleteIni();
        ASSERT_TRUE(OpenBarForTests());
        PlaceBar();
        exe = BinDir() + "\\ZORUVU.EXE";
    }
    void TearDown() override
    {
        SetAltKeyState(false);
        CloseBarForTests();
        CloseAppForItems();
        DeleteIni();
    }
    std::string exe;
};

TEST_F(MainWndTest, SectionMenuGreysTheSectionShown)
{
    struct Case { WORD section; UINT greyed; bool userMenu; } cases[] = {
        { 0, IDM_SECTION1, true }, { 2, IDM_SECTION3, true },
        { ZV_HISTORY_SECTION, IDM_HISTORY, false }, { ZV_TASK_SECTION, IDM_TASKS, false },
    };
    const std::vector<UINT> commands = { IDM_SECTION1, IDM_SECTION2, IDM_SECTION3, IDM_SECTION4,
                                         IDM_HISTORY, IDM_TASKS, IDM_NEWITEM, IDM_REFRESHTASKS };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        Settings.wCurrentSection = c.section;
        SeenMenu menu = ReadPopupMenu([] {
            SendMessageA(App.hwndBar, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 300));
        }, commands);
        ASSERT_TRUE(menu.shown) << "no menu was shown";
        for (auto& [cmd, state] : menu.states) {
            if (state == (UINT)-1)
                continue;     // not in this menu
            SCOPED_TRACE(cmd);
            EXPECT_EQ(cmd == c.greyed, (state & MF_GRAYED) != 0);
        }
        EXPECT_EQ(c.userMenu, menu.states[IDM_NEWITEM] != (UINT)-1) << "ParentPopupMNU has New item";
        EXPECT_EQ(!c.userMenu, menu.states[IDM_REFRESHTASKS] != (UINT)-1);
    }
    // A right press without the right button flag shows nothing.
    SeenMenu none = ReadPopupMenu([] {
        SendMessageA(App.hwndBar, WM_RBUTTONDOWN, 0, MAKELPARAM(20, 300));
    }, commands);
    EXPECT_FALSE(none.shown);
}

TEST_F(MainWndTest, NewSpacerCommand)
{
    Settings.wCurrentSection = 2;
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_NEWSPACER, 0);
    ASSERT_EQ(1, CountItems(2));
    ITEM* p = GetFirstItem(2);
    EXPECT_EQ(-1, p->nIconIndex);
    EXPECT_TRUE(IsWindow(GetButtonView(GetItemIndex(p))->hwnd)) << "the button is made at once";
    EXPECT_EQ(36, GetButtonRects()[GetItemIndex(p)].top);
    ITEMDEF spacer = SpacerDef();
    for (int i = 1; i < 64; i++)
        ASSERT_EQ(ZV_OK, AddItem(2, &spacer));
    BeepCounter beeps;
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_NEWSPACER, 0);
    EXPECT_EQ(64, CountItems(2));
    EXPECT_EQ(1, beeps.Count()) << "a full section beeps";
    EXPECT_EQ((HWND)NULL, GetButtonView(GetItemIndex(GetLastItem(2)))->hwnd)
        << "a refused spacer rebuilds nothing";
}

TEST_F(MainWndTest, SectionCommandsSwitch)
{
    struct Case { UINT cmd; WORD section; } cases[] = {
        { IDM_SECTION3, 2 }, { IDM_HISTORY, ZV_HISTORY_SECTION }, { IDM_TASKS, ZV_TASK_SECTION },
        { IDM_SECTION1, 0 },
    };
    for (const Case& c : cases) {
        SendMessageA(App.hwndBar, WM_COMMAND, c.cmd, 0);
        EXPECT_EQ(c.section, Settings.wCurrentSection) << c.cmd;
    }
    SendMessageA(App.hwndBar, WM_COMMAND, 2074, 0);    // no such section command
    EXPECT_EQ(0, Settings.wCurrentSection);
}

TEST_F(MainWndTest, DropsAreRefusedInTheHistoryAndTaskSections)
{
    char szText[256];
    LoadStringA(App.hModule, IDS_DROP_REFUSED, szText, sizeof(szText));
    for (WORD section : { (WORD)ZV_HISTORY_SECTION, (WORD)ZV_TASK_SECTION }) {
        SCOPED_TRACE(section);
        Settings.wCurrentSection = section;
        WatchMessageBoxes();
        EXPECT_EQ(DROPEFFECT_COPY, DragFilesOnto(App.hwndBar, { 20, 300 }, { exe }));
        SeenBox seen = TakeSeenMessageBoxes();
        EXPECT_EQ(1, seen.count);
        EXPECT_EQ("KOV Pellik for Windows", seen.caption);
        EXPECT_EQ(szText, seen.text);
        EXPECT_EQ(0, CountItems(section));
    }
}

// A button's click: started; with Alt its properties open instead, in a user section only.
TEST_F(MainWndTest, ButtonCommandWithAlt)
{
    SetAltKeyState(true);
    if (!(GetKeyState(VK_MENU) & 0x8000))
        GTEST_SKIP() << "SetKeyboardState does not reach GetKeyState here";
    struct Case { WORD section; bool alt; int starts; bool properties; } cases[] = {
        { 0, true, 0, true },
        { ZV_HISTORY_SECTION, true, 0, false },
        { ZV_HISTORY_SECTION, false, 1, false },
        { 0, false, 1, false },
    };
    CreateCounter creates;
    // The properties dialog, where it opens: which item's it is.
    std::vector<std::string> opened;
    DialogCanceller cancel([&opened](HWND hDlg) {
        char sz[MAX_PATH] = "";
        GetDlgItemTextA(hDlg, IDC_PROP_COMMAND, sz, sizeof(sz));
        opened.push_back(sz);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "section " << c.section << (c.alt ? " with Alt" : ""));
        ResetItemStore();
        Settings.wCurrentSection = c.section;
        ITEMDEF def = ProgramDef(exe.c_str());
        ASSERT_EQ(ZV_OK, AddItem(c.section, &def));
        SetAltKeyState(c.alt);
        creates.Clear();
        opened.clear();
        SendMessageA(App.hwndBar, WM_COMMAND, GetItemIndex(GetFirstItem(c.section)), 0);
        PumpFor(100);
        EXPECT_EQ(c.starts, creates.Count());
        EXPECT_EQ(c.properties ? std::vector<std::string>{ exe } : std::vector<std::string>{}, opened)
            << "the properties of the item, filled in";
        EXPECT_EQ(1, CountItems(c.section));
    }
}

// The history the module's hook feeds: its buttons are rebuilt from the queue while it is
// shown and an entry was added; a program without an icon is refused with a beep.
TEST_F(MainWndTest, StartedProgramsAreAddedAndShown)
{
    auto rebuildsQueued = [] {
        int n = 0;
        MSG msg;
        while (PeekMessageA(&msg, App.hwndBar, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            n += LOWORD(msg.wParam) == IDM_REBUILD;
        return n;
    };
    std::string notepad = "C:\\windows\\notepad.exe";
    BeepCounter beeps;
    Settings.wCurrentSection = 1;
    AddStartedProgram(exe.c_str());
    EXPECT_EQ(1, CountHistory());
    EXPECT_EQ(0, rebuildsQueued()) << "the history is not shown";

    Settings.wCurrentSection = ZV_HISTORY_SECTION;
    AddStartedProgram(notepad.c_str());
    EXPECT_EQ(1, rebuildsQueued());
    AddStartedProgram(notepad.c_str());
    EXPECT_EQ(0, rebuildsQueued()) << "the newest again: nothing added";
    EXPECT_EQ(0, beeps.Count());
    AddStartedProgram("C:\\no\\such\\program.exe");
    EXPECT_EQ(0, rebuildsQueued());
    EXPECT_EQ(1, beeps.Count()) << "no icon: refused with a beep";
    EXPECT_EQ(2, CountHistory());
    AddStartedProgram((BinDir() + "\\zvclose.exe").c_str());
    EXPECT_EQ(1, rebuildsQueued()) << "a program without icons: the system's program icon";
    EXPECT_EQ(1, beeps.Count());
    EXPECT_EQ(3, CountHistory());

    AddStartedProgram(exe.c_str());
    EXPECT_TRUE(PumpUntil([] { return GetButtonView(GetItemIndex(GetLastItem(ZV_HISTORY_SECTION)))->hwnd != NULL; }, 2000))
        << "the posted rebuild makes the buttons";
}

// The history is written with the items as each program is added, read at start, and trimmed
// to MaxHistory then; user sections stay as they were.
TEST_F(MainWndTest, HistoryIsKeptAcrossRestarts)
{
    std::string notepad = "C:\\windows\\notepad.exe";
    std::string close = BinDir() + "\\zvclose.exe";
    ITEMDEF def = ProgramDef(exe.c_str(), "In Section1");
    ASSERT_EQ(ZV_OK, AddItem(0, &def));
    SaveItems();
    for (const std::string& file : { exe, notepad, close })
        AddStartedProgram(file.c_str());
    ASSERT_EQ(3, CountHistory());
    ASSERT_EQ(ZV_OK, SaveIniNow());
    std::string ini = ReadIniText();
    EXPECT_NE(std::string::npos, ini.find("[History]")) << ini;

    struct Case { int nMax; std::vector<std::string> kept; } cases[] = {
        { 10, { exe, notepad, close } },
        { 2, { notepad, close } },           // the newest two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMax);
        Settings.nMaxHistory = c.nMax;
        ResetItemStore();
        ReopenIni();
        LoadItems(Settings.wCurrentSection, NULL, NULL);
        EXPECT_EQ(1, CountItems(0));
        ASSERT_EQ((int)c.kept.size(), CountHistory());
        int i = 0;
        for (const ITEM* p = GetFirstItem(ZV_HISTORY_SECTION); p != NULL; p = p->lpNext, i++)
            EXPECT_TRUE(SamePath(c.kept[i], ItemText(p->texts.szFile))) << ItemText(p->texts.szFile);
    }
}

// A bar without items says what to do while a user section is shown; one item anywhere in
// the user sections ends it.
TEST_F(MainWndTest, FirstStartHintWhileTheBarHoldsNoItems)
{
    Settings.wCurrentSection = 0;
    EXPECT_TRUE(IsFirstStartHintDue());
    Settings.wCurrentSection = ZV_HISTORY_SECTION;
    EXPECT_FALSE(IsFirstStartHintDue()) << "not over the history";
    Settings.wCurrentSection = 2;
    EXPECT_TRUE(IsFirstStartHintDue());
    ITEMDEF def = ProgramDef(exe.c_str(), "An item");
    ASSERT_EQ(ZV_OK, AddItem(3, &def));
    EXPECT_FALSE(IsFirstStartHintDue()) << "an item in another section ends it";
}

// Any program can post WM_DROPFILES with any number: what is not a drop block of this process
// is ignored, in every section.
TEST_F(MainWndTest, DropHandlesThatAreNoDropBlocksAreIgnored)
{
    // A block of the right size whose list of names never ends.
    HGLOBAL hUnended = GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES) + 8);
    DROPFILES* lpDrop = (DROPFILES*)GlobalLock(hUnended);
    lpDrop->pFiles = sizeof(DROPFILES);
    lpDrop->fWide = FALSE;
    memset(lpDrop + 1, 'x', 8);
    GlobalUnlock(hUnended);
    BeepCounter beeps;
    for (WORD section : { (WORD)0, (WORD)ZV_HISTORY_SECTION }) {
        Settings.wCurrentSection = section;
        for (UINT_PTR h : { (UINT_PTR)0, (UINT_PTR)1, (UINT_PTR)4, (UINT_PTR)0x12345678,
                            (UINT_PTR)0xFFFFFFFF, (UINT_PTR)hUnended }) {
            SCOPED_TRACE(testing::Message() << "section " << section << ", handle " << h);
            WatchMessageBoxes();
            SendMessageA(App.hwndBar, WM_DROPFILES, (WPARAM)h, 0);
            PostMessageA(App.hwndBar, WM_DROPFILES, (WPARAM)h, 0);
            PumpFor(20);
            EXPECT_EQ(0, TakeSeenMessageBoxes().count);
            EXPECT_EQ(0, CountItems(section));
        }
    }
    EXPECT_EQ(0, beeps.Count());
    EXPECT_EQ(sizeof(DROPFILES) + 8, GlobalSize(hUnended)) << "not freed: not ours to free";
    GlobalFree(hUnended);
    EXPECT_TRUE(IsWindow(App.hwndBar));
}

// Button commands posted many at once: for an empty slot or a spacer nothing happens; for an
// item that cannot start, one message shows and the rest, dispatched by its loop, only beep.
int g_nMostBoxes, g_nTicks;

BOOL CALLBACK CountMessageBox(HWND hwnd, LPARAM lp)
{
    char sz[16] = "";
    GetClassNameA(hwnd, sz, sizeof(sz));
    if (lstrcmpA(sz, "#32770") == 0 && IsWindowVisible(hwnd) && GetDlgItem(hwnd, 0xFFFF))
        ++*(int*)lp;
    return TRUE;
}

void CALLBACK WatchNestingTimer(HWND, UINT, UINT_PTR, DWORD)
{
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountMessageBox, (LPARAM)&n);
    g_nMostBoxes = std::max(g_nMostBoxes, n);
    // Once the queue is drained, close what is shown.
    if (++g_nTicks >= 10 && !(GetQueueStatus(QS_POSTMESSAGE) & QS_POSTMESSAGE)) {
        HWND hwndBox = FindThreadDialog(true);
        if (hwndBox != NULL)
            PostMessageA(hwndBox, WM_COMMAND, IDOK, 0);
    }
}

TEST_F(MainWndTest, PostedButtonCommandsNeverPileUpMessages)
{
    ITEMDEF spacer = SpacerDef(), gone = ProgramDef("Q:\\gone\\tool.exe");
    ASSERT_EQ(ZV_OK, AddItem(0, &spacer));
    ASSERT_EQ(ZV_OK, AddLoadedItem(0, &gone, TRUE));    // kept without its icon; cannot start
    RebuildButtons();
    BeepCounter beeps;
    g_nMostBoxes = g_nTicks = 0;
    UINT_PTR id = SetTimer(NULL, 0, 20, WatchNestingTimer);
    for (int i = 0; i < 150; i++) {
        PostMessageA(App.hwndBar, WM_COMMAND, 5, 0);     // no item there
        PostMessageA(App.hwndBar, WM_COMMAND, 0, 0);     // the spacer
    }
    PumpUntil([] { return !(GetQueueStatus(QS_POSTMESSAGE) & QS_POSTMESSAGE); }, 5000);
    EXPECT_EQ(0, beeps.Count());
    EXPECT_EQ(0, g_nMostBoxes) << "nothing to start: nothing said";

    for (int i = 0; i < 150; i++)
        PostMessageA(App.hwndBar, WM_COMMAND, 1, 0);
    EXPECT_TRUE(PumpUntil([] { return g_nMostBoxes > 0 && FindThreadDialog(true) == NULL; }, 10000));
    KillTimer(NULL, id);
    EXPECT_EQ(1, g_nMostBoxes) << "one message at a time";
    EXPECT_EQ(149, beeps.Count()) << "the others beep";
    EXPECT_TRUE(IsWindow(App.hwndBar));
}

// While a message box of a cross-section operation is up, the bar keeps painting, and its
// buttons show the items of the section shown, not those of the section worked on.
struct PaintCheck {
    HWND hwndButton;
    std::vector<COLORREF> pixels;
    int boxes;
};
PaintCheck g_paint;

void CALLBACK RepaintUnderBoxTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND hwndBox = FindThreadDialog(true);
    if (hwndBox == NULL)
        return;
    KillTimer(NULL, id);
    g_paint.boxes++;
    RedrawWindow(App.hwndBar, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HDC hdc = GetDC(g_paint.hwndButton);
    for (int y = 4; y < 34; y += 3)
        for (int x = 4; x < 34; x += 3)
            g_paint.pixels.push_back(GetPixel(hdc, x, y));
    ReleaseDC(g_paint.hwndButton, hdc);
    PostMessageA(hwndBox, WM_COMMAND, IDOK, 0);
}

// The face of an item as its button shows it (design 0: at (2,2) when up).
std::vector<COLORREF> FacePixels(const ITEM* p)
{
    HDC hdcScreen = GetDC(NULL);
    HDC hdc = CreateCompatibleDC(hdcScreen);
    HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, 37, 37);
    HGDIOBJ hOld = SelectObject(hdc, hbm);
    DrawFace(hdc, 2, 2, 32, &p->face);
    std::vector<COLORREF> pixels;
    for (int y = 4; y < 34; y += 3)
        for (int x = 4; x < 34; x += 3)
            pixels.push_back(GetPixel(hdc, x, y));
    SelectObject(hdc, hOld);
    DeleteObject(hbm);
    DeleteDC(hdc);
    ReleaseDC(NULL, hdcScreen);
    return pixels;
}

TEST_F(MainWndTest, MessageBoxDuringACrossSectionCopyLeavesTheButtonsShowingTheirOwnItems)
{
    std::string notepad = "C:\\windows\\notepad.exe";
    ITEMDEF shown = ProgramDef(notepad.c_str()), other = ProgramDef(exe.c_str());
    ITEMDEF clock = AddInDef("C:\\a\\clock.kpx"), clockToo = AddInDef("C:\\b\\clock.kpx");
    ASSERT_EQ(ZV_OK, AddItem(0, &shown));
    ASSERT_EQ(ZV_OK, AddItem(0, &clock));
    ASSERT_EQ(ZV_OK, AddItem(1, &other));       // position 0 of the other section
    ASSERT_EQ(ZV_OK, AddItem(1, &clockToo));
    std::vector<COLORREF> own = FacePixels(GetItem(0, 0)), others = FacePixels(GetItem(1, 0));
    ASSERT_NE(own, others) << "the two faces must differ for this test to tell them apart";
    RebuildButtons();
    g_paint = PaintCheck();
    g_paint.hwndButton = GetButtonView(0)->hwnd;
    ASSERT_NE((HWND)NULL, g_paint.hwndButton);

    UINT_PTR id = SetTimer(NULL, 0, 30, RepaintUnderBoxTimer);
    ZVSTATUS status = CopyItem(0, 1, 1);
    ReportItemRefusal(status);
    KillTimer(NULL, id);
    EXPECT_EQ(ZV_ADDIN_CLASH, status);
    ASSERT_EQ(1, g_paint.boxes) << "the message box was shown";
    EXPECT_EQ(own, g_paint.pixels) << "the button drew its own item under the message box";
    EXPECT_EQ(0, Settings.wCurrentSection);
    EXPECT_EQ(2, CountItems(0));
    EXPECT_EQ(2, CountItems(1));
}

TEST_F(MainWndTest, StartedProgramsReachTheHistory)
{
    typedef void (WINAPI *INITPROC)(HWND);
    typedef void (WINAPI *TERMPROC)(void);
    auto init = (INITPROC)(void*)GetProcAddress(App.hModule, "TaskHookInit");
    auto term = (TERMPROC)(void*)GetProcAddress(App.hModule, "TaskHookTerm");
    ASSERT_TRUE(init && term);
    Settings.wCurrentSection = ZV_HISTORY_SECTION;
    init(App.hwndBar);

    // A program with an icon: history entries show the program's face.
    std::string probe = "C:\\windows\\notepad.exe";
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(StartProgram(probe, &pi));
    bool added = PumpUntil([] { return CountHistory() > 0; }, 5000);
    term();
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);

    ASSERT_TRUE(added);
    ITEM* p = GetLastItem(ZV_HISTORY_SECTION);
    std::string file = p->texts.szFile;
    std::transform(file.begin(), file.end(), file.begin(), ::tolower);
    EXPECT_NE(std::string::npos, file.find("\\notepad.exe")) << p->texts.szFile;
    EXPECT_TRUE(PumpUntil([p] { return IsWindow(GetButtonView(GetItemIndex(p))->hwnd); }, 2000))
        << "shown at once while the history is current";
}

// Any program can post the commands that open the bar's dialogs, hundreds at once; the modal
// loop of the dialog that opens dispatches the rest. They are refused with a beep: never a
// dialog inside a dialog (a thousand of those end the bar with a stack overflow). The same
// for the pages of the settings hub and the file dialog of the browse buttons, whose
// commands can be posted to the open dialog.
struct DialogStorm {
    HWND hwndFirst;             // where the opening command goes
    UINT cmdFirst;
    bool toDialog;              // the storm goes to the dialog that opened, else to hwndFirst
    UINT cmdStorm;
    bool stormed, ended;
    int most;                   // dialogs open when the storm had been dispatched
};
DialogStorm g_storm;
const int kStorm = 300;

BOOL CALLBACK CountBarDialog(HWND hwnd, LPARAM lp)
{
    char sz[16] = "";
    GetClassNameA(hwnd, sz, sizeof(sz));
    if (lstrcmpA(sz, "#32770") == 0 && GetDlgItem(hwnd, 0xFFFF) == NULL)
        ++*(int*)lp;
    return TRUE;
}

BOOL CALLBACK CancelBarDialog(HWND hwnd, LPARAM)
{
    char sz[16] = "";
    GetClassNameA(hwnd, sz, sizeof(sz));
    if (lstrcmpA(sz, "#32770") == 0)
        PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

int CountBarDialogs()
{
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountBarDialog, (LPARAM)&n);
    return n;
}

// Posted after the storm: everything before it has been dispatched. A modal dialog is shown
// only once its loop finds the queue empty, so dialogs are counted whether shown or not.
LRESULT CALLBACK StormEndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_APP)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    g_storm.most = CountBarDialogs();
    g_storm.ended = true;
    EnumThreadWindows(GetCurrentThreadId(), CancelBarDialog, 0);
    return 0;
}

HWND g_hwndStormEnd;

void CALLBACK StormTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_storm.stormed)
        return;
    HWND hwndDialog = FindThreadDialog(false);
    if (hwndDialog == NULL)
        return;
    g_storm.stormed = true;
    HWND hwndTo = g_storm.toDialog ? hwndDialog : g_storm.hwndFirst;
    for (int i = 0; i < kStorm; i++)
        PostMessageA(hwndTo, WM_COMMAND, g_storm.cmdStorm, g_storm.toDialog ? (LPARAM)GetDlgItem(hwndDialog, g_storm.cmdStorm) : 0);
    PostMessageA(g_hwndStormEnd, WM_APP, 0, 0);
}

TEST_F(MainWndTest, PostedDialogCommandsNeverOpenADialogInsideAnother)
{
    std::string probe = BinDir() + "\\zvprobe.exe";
    ITEMDEF def = ProgramDef(probe.c_str());
    ASSERT_EQ(ZV_OK, AddItem(0, &def));
    RebuildButtons();
    HWND hwndButton = GetButtonView(0)->hwnd;
    ASSERT_TRUE(IsWindow(hwndButton));
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = StormEndProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "ZvStormEnd";
    RegisterClassA(&wc);
    g_hwndStormEnd = CreateWindowA("ZvStormEnd", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    ASSERT_NE((HWND)NULL, g_hwndStormEnd);

    struct Case { const char* name; HWND hwnd; UINT first; bool toDialog; UINT storm; int dialogs; } cases[] = {
        { "about", App.hwndBar, IDM_ABOUT, false, IDM_ABOUT, 1 },
        { "run", App.hwndBar, IDM_RUN, false, IDM_RUN, 1 },
        { "settings", App.hwndBar, IDM_SETTINGS, false, IDM_SETTINGS, 1 },
        { "new item", App.hwndBar, IDM_NEWITEM, false, IDM_NEWITEM, 1 },
        { "new add-in", App.hwndBar, IDM_NEWADDIN, false, IDM_NEWADDIN, 1 },
        { "about, then settings", App.hwndBar, IDM_ABOUT, false, IDM_SETTINGS, 1 },
        { "properties of a button", hwndButton, IDM_BTN_PROPERTIES, false, IDM_BTN_PROPERTIES, 1 },
        { "run with parameters", hwndButton, IDM_BTN_RUNPARAM, false, IDM_BTN_RUNPARAM, 1 },
        { "a settings page", App.hwndBar, IDM_SETTINGS, true, IDC_DEF_WINDOW, 2 },
        { "the browse button", App.hwndBar, IDM_NEWITEM, true, IDC_PROP_BROWSE, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_storm = { c.hwnd, c.first, c.toDialog, c.storm, false, false, -1 };
        BeepCounter beeps;
        UINT_PTR id = SetTimer(NULL, 0, 30, StormTimer);
        PostMessageA(c.hwnd, WM_COMMAND, c.first, 0);
        bool done = PumpUntil([] { return g_storm.ended && CountBarDialogs() == 0; }, 30000);
        KillTimer(NULL, id);
        ASSERT_TRUE(done) << "the storm did not end";
        EXPECT_EQ(c.dialogs, g_storm.most) << "dialogs open at once";
        EXPECT_GE(beeps.Count(), kStorm - 1) << "each refused one beeps";
        EXPECT_TRUE(IsWindow(App.hwndBar));
    }
    DestroyWindow(g_hwndStormEnd);
    UnregisterClassA("ZvStormEnd", GetModuleHandleA(NULL));
}

} // namespace

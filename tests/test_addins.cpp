// The add-in host with real add-in modules: the recorder add-ins of tests/addins write every
// call they get to a log file, and answer what their item's parameter text tells them. Real
// bar and button windows; the add-ins are copied into a folder of the test's own under the
// names each case needs.
#include <gtest/gtest.h>
#include "services/addins/addins.h"
#include "kit/kpx.h"
#include "app/app.h"
#include "views/dialogs/dialogs.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "views/ui/ui.h"
#include "resource.h"
#include "testutil.h"
#include "canvas.h"
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const DWORD kMarker = 0x3366CC;

class AddInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        ResetAddInHost();
        ResetButtonProc();
        DeleteIni();
        ASSERT_TRUE(OpenBarForTests());
        PlaceBar();
        ReopenIni();
        log = folder.Path() + "\\calls.log";
        DeleteFileA(log.c_str());
        SetEnvironmentVariableA("ZV_ADDIN_LOG", log.c_str());
    }
    void TearDown() override
    {
        CloseBarForTests();
        CloseAppForItems();
        ResetAddInHost();
        SetEnvironmentVariableA("ZV_ADDIN_LOG", NULL);
        DeleteIni();
        DeleteFileA(log.c_str());
    }
    // A copy of a test add-in under the name given (in a subfolder when one is named).
    std::string Module(const char* lpBuilt, const std::string& name)
    {
        return folder.Copy(BinDir() + "\\" + lpBuilt + ".kpx", name.c_str());
    }
    ITEM* Add(WORD s, const std::string& file, const char* lpParam, int nSize = 24)
    {
        ITEMDEF def = AddInDef(file.c_str(), nSize);
        def.texts.szParam = lpParam;
        EXPECT_EQ(ZV_OK, AddItem(s, &def));
        return GetLastItem(s);
    }
    static void Show(WORD s)
    {
        Settings.wCurrentSection = s;
        RebuildButtons();
    }
    // The log's lines, in order.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadFileText(log));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // The logged calls of one module whose text starts with `what`.
    std::vector<std::string> CallsOf(const std::string& module, const std::string& what = "") const
    {
        std::vector<std::string> out;
        for (const std::string& line : Calls())
            if (line.rfind(module + " " + what, 0) == 0)
                out.push_back(line.substr(module.size() + 1));
        return out;
    }
    void ClearCalls() { DeleteFileA(log.c_str()); }
    static WORD Slot(const ITEM* p) { return GetItemIndex(p); }
    static HWND Button(const ITEM* p) { return GetButtonView(Slot(p))->hwnd; }
    // The button's right-button menu, read while shown.
    static SeenMenu Menu(const ITEM* p)
    {
        HWND hwnd = Button(p);
        return ReadPopupMenu([hwnd] { SendMessageA(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5)); },
                             { IDM_ADDIN_PROPERTIES });
    }
    // The item's button drawn as the bar draws it, into a canvas of its own.
    static void DrawButton(const ITEM* p, Canvas& canvas, BOOL fPressed = FALSE)
    {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = Slot(p);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = fPressed ? ODS_SELECTED : 0;
        dis.hDC = canvas.hdc;
        SetRect(&dis.rcItem, 0, 0, canvas.cx, canvas.cy);
        DrawItemButton(&dis);
    }
    static std::string String(UINT id)
    {
        char sz[512] = "";
        LoadStringA(App.hModule, id, sz, sizeof(sz));
        return sz;
    }

    // Where a test has the add-in's title or explanation written (ZV_BUFFER_SIZE bytes, as
    // the bar's callers give).
    char szText[ZV_BUFFER_SIZE] = "";
    TempFolder folder;
    std::string log;
};

bool Contains(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

bool StartsAny(const std::vector<std::string>& v, const std::string& s)
{
    return std::any_of(v.begin(), v.end(), [&](const std::string& line) { return line.rfind(s, 0) == 0; });
}

INT_PTR CALLBACK NoDlgProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// Runs a check every 20 ms from whatever loop takes this thread's messages (an add-in's
// message box included), for its lifetime. A check that runs a message loop itself (by
// calling an add-in that shows a box) is run again from inside it.
class Watch {
public:
    explicit Watch(std::function<void()> check)
    {
        s_check = std::move(check);
        m_idTimer = SetTimer(NULL, 0, 20, Tick);
    }
    ~Watch()
    {
        KillTimer(NULL, m_idTimer);
        s_check = nullptr;
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_check)
            s_check();
    }
    inline static std::function<void()> s_check;
    UINT_PTR m_idTimer;
};

struct BOXSEARCH {
    std::string caption;
    std::vector<HWND> found;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM lParam)
{
    BOXSEARCH* lpSearch = (BOXSEARCH*)lParam;
    char sz[512] = "";
    GetClassNameA(hwnd, sz, sizeof(sz));
    if (lstrcmpA(sz, "#32770") != 0 || !IsWindowVisible(hwnd) || GetDlgItem(hwnd, 0xFFFF) == NULL)
        return TRUE;
    GetWindowTextA(hwnd, sz, sizeof(sz));
    if (std::string(sz).rfind(lpSearch->caption, 0) == 0)
        lpSearch->found.push_back(hwnd);
    return TRUE;
}

// The message boxes this thread shows whose caption starts with `caption`.
std::vector<HWND> Boxes(const std::string& caption)
{
    BOXSEARCH search = { caption, {} };
    EnumThreadWindows(GetCurrentThreadId(), FindBox, (LPARAM)&search);
    return search.found;
}

// Answers a message box with OK (it hides at once and goes when its loop next looks).
void CloseBox(HWND hwnd)
{
    EndDialog(hwnd, IDOK);
    PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
}

const char kRecorderBox[] = "Recorder box";

struct Notice {
    std::string caption;
    std::string text;
};

// Answers the add-in notices shown now, keeping what each said.
void TakeNotices(std::vector<Notice>& seen)
{
    char sz[512] = "";
    LoadStringA(App.hModule, IDS_ADDIN_FAULTED_CAPTION, sz, sizeof(sz));
    for (HWND hwnd : Boxes(std::string(sz) + " (")) {
        Notice notice;
        char szText[512] = "";
        GetWindowTextA(hwnd, szText, sizeof(szText));
        notice.caption = szText;
        szText[0] = '\0';
        GetDlgItemTextA(hwnd, 0xFFFF, szText, sizeof(szText));
        notice.text = szText;
        seen.push_back(notice);
        CloseBox(hwnd);
    }
}

// ---- Loading ------------------------------------------------------------------------------

TEST_F(AddInTest, EntryPointsAreResolvedByNameAndMissingOnesAreSkipped)
{
    struct Case {
        const char* lpBuilt;
        bool init, terminate, menuCount, menuString, command, paint, title, explain;
        ZVSTATUS load;
    } cases[] = {
        { "zvrec",    true,  true,  true, true,  true, true,  true,  true,  ZV_OK },
        { "zvpart",   true,  false, true, false, true, false, false, false, ZV_OK },
        { "zvnoinit", false, true,  true, true,  true, true,  true,  true,  ZV_NOT_LOADED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpBuilt);
        ClearCalls();
        std::string name = std::string(c.lpBuilt) + "a.kpx";
        ITEM* p = Add(0, Module(c.lpBuilt, name), "menus=2 paint=0xFF0000 click=1");
        Settings.wCurrentSection = 0;
        MakeButtonWindows();
        // MakeButtonWindows loaded it; a second load is not what the test wants: unload and
        // load again to see the answer.
        HWND hwnd = Button(p);
        UnloadAddIn(p);
        ClearCalls();
        EXPECT_EQ(c.load, LoadAddIn(p, hwnd));
        const ADDINBINDING& b = AddInBinding(p);
        EXPECT_EQ(c.init, b.lpfnInit != NULL);
        EXPECT_EQ(c.terminate, b.lpfnTerminate != NULL);
        EXPECT_EQ(c.menuCount, b.lpfnGetMenuCount != NULL);
        EXPECT_EQ(c.menuString, b.lpfnGetMenuString != NULL);
        EXPECT_EQ(c.command, b.lpfnCommand != NULL);
        EXPECT_EQ(c.paint, b.lpfnPaint != NULL);
        EXPECT_EQ(c.title, b.lpfnGetTitle != NULL);
        EXPECT_EQ(c.explain, b.lpfnGetExplainMsg != NULL);
        if (c.init) {
            char szInit[160];
            snprintf(szInit, sizeof(szInit),
                     "KPXInit block=0,0,0,0 param=menus=2 paint=0xFF0000 click=1 bar=1 button=1 country=%u",
                     (unsigned)GetCountryCode());
            EXPECT_EQ(std::vector<std::string>{ szInit }, CallsOf(name));
        }
        // Everything else goes through the entry points that are there, on an active add-in.
        ClearCalls();
        Canvas canvas(37, 37, kMarker);
        DrawButton(p, canvas);
        AddInCommand(Slot(p), 0, 0);
        SeenMenu menu = Menu(p);
        GetItemTitle(Slot(p), szText);
        std::string title = szText;
        GetItemExplanation(p, szText);
        std::string explanation = szText;
        std::vector<std::string> calls = CallsOf(name);
        EXPECT_EQ(c.init && c.paint, StartsAny(calls, "KPXPaint "));
        EXPECT_EQ(c.init && c.command, Contains(calls, "KPXCommand 0 0"));
        EXPECT_EQ(c.init, Contains(calls, "KPXGetMenuCount"));
        EXPECT_EQ(c.init && c.menuString, Contains(calls, "KPXGetMenuString 1 first=0"));
        size_t nMenu = std::count_if(menu.entries.begin(), menu.entries.end(), [](auto& e) {
            return e.first >= IDM_ADDIN_FIRST && e.first <= IDM_ADDIN_LAST; });
        // Without texts the two entries are separators.
        EXPECT_EQ(c.init && c.menuString ? 2u : 0u, nMenu);
        EXPECT_EQ(c.title ? "Recorder title" : "", title);
        EXPECT_EQ(c.explain ? "Records every call it gets." : "", explanation);
        EXPECT_EQ(c.explain, Contains(calls, "KPXGetExplainMsg"));
        ClearCalls();
        UnloadAddIn(p);
        EXPECT_EQ(c.terminate, Contains(CallsOf(name), "KPXTerminate"));
        EXPECT_EQ(NULL, AddInBinding(p).hModule);
        EXPECT_EQ(NULL, GetModuleHandleA(name.c_str()));
        DeleteAllItems(0);
    }
}

// An add-in's own folder is searched for the libraries it needs, the current folder never:
// the add-in that needs zvdep.dll does not load while only the current folder holds that
// library, and loads once a copy stands beside it.
TEST_F(AddInTest, AnAddInsLibrariesComeFromItsOwnFolderNeverTheCurrentOne)
{
    std::string depDir = BinDir() + "\\zvdep";
    char szOldDir[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, szOldDir);
    struct RestoreDir {
        const char* lpDir;
        ~RestoreDir() { SetCurrentDirectoryA(lpDir); }
    } restore{ szOldDir };
    folder.MakeDir("needs");
    std::string file = folder.Copy(BinDir() + "\\zvneeds.kpx", "needs\\zvneeds.kpx");
    ITEM* p = Add(0, file, "");
    Settings.wCurrentSection = 0;
    MakeButtonWindows();
    HWND hwnd = Button(p);
    UnloadAddIn(p);

    ASSERT_TRUE(SetCurrentDirectoryA(depDir.c_str()));
    EXPECT_EQ(ZV_NOT_LOADED, LoadAddIn(p, hwnd)) << "loaded with the current folder's library";
    UnloadAddIn(p);
    EXPECT_EQ(NULL, GetModuleHandleA("zvdep.dll"));

    folder.Copy(depDir + "\\zvdep.dll", "needs\\zvdep.dll");
    EXPECT_EQ(ZV_OK, LoadAddIn(p, hwnd)) << "its own folder's library was not found";
    UnloadAddIn(p);
    DeleteAllItems(0);
}

// An add-in deep in folders, its full path 200 bytes and more (a path of about 70 Japanese
// characters in UTF-8), is taken as an add-in, loads, paints its face and answers for its
// title, as one at a short path does. The test process's code page is not UTF-8, so the
// folder names are ASCII: the bytes are what counts.
TEST_F(AddInTest, AnAddInAtAPathOf200BytesLoads)
{
    const std::string kFolder = "a folder whose name is long";
    const std::string name = "deep.kpx";
    for (size_t nMin : { (size_t)200, (size_t)220 }) {
        std::string rel;
        while (folder.Path().size() + 1 + rel.size() + name.size() < nMin) {
            rel += kFolder;
            folder.MakeDir(rel.c_str());
            rel += "\\";
        }
        std::string file = Module("zvrec", rel + name);
        SCOPED_TRACE(testing::Message() << file.size() << " bytes: " << file);
        ASSERT_GE(file.size(), nMin);
        EXPECT_TRUE(FileExists(file.c_str()));
        EXPECT_TRUE(IsAddInFile(file.c_str())) << "a drop would not take it for an add-in";
        ITEM* p = Add(0, file, "paint=0xFF0000", 32);
        ASSERT_NE(nullptr, p);
        Show(0);
        ClearCalls();
        Canvas canvas(37, 37, kMarker);
        DrawButton(p, canvas);
        EXPECT_FALSE(CallsOf(name, "KPXPaint").empty()) << "not loaded";
        EXPECT_EQ(0xFF0000u, canvas.Pixel(18, 18));
        GetItemTitle(Slot(p), szText);
        EXPECT_FALSE(CallsOf(name, "KPXGetTitle").empty());
        DeleteAllItems(0);
    }
}

TEST_F(AddInTest, ARefusingOrMissingInitLeavesTheButtonEmpty)
{
    struct Case {
        const char* lpBuilt;
        const char* lpParam;
        bool painted;
    } cases[] = {
        { "zvrec",    "init=0 paint=0xFF0000", true },
        { "zvrec",    "init=5 paint=0xFF0000", false },
        { "zvrec",    "init=-1 paint=0xFF0000", false },
        { "zvnoinit", "paint=0xFF0000", false },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpParam);
        std::string name = "empty" + std::to_string(n++) + ".kpx";
        ITEM* p = Add(0, Module(c.lpBuilt, name), c.lpParam, 32);
        Show(0);
        ClearCalls();
        Canvas canvas(37, 37, kMarker);
        DrawButton(p, canvas);
        EXPECT_EQ(c.painted, !CallsOf(name, "KPXPaint").empty());
        // The icon area: red from the add-in, or the light grey the button was filled with.
        EXPECT_EQ(c.painted ? 0xFF0000u : 0xC0C0C0u, canvas.Pixel(18, 18));
        AddInCommand(Slot(p), 0, 0);
        EXPECT_EQ(c.painted, !CallsOf(name, "KPXCommand").empty());
        DeleteAllItems(0);
    }
}

TEST_F(AddInTest, TheDeviceContextComesBackAsItWasHandedOver)
{
    ITEM* p = Add(0, Module("zvrec", "careless.kpx"), "leave=1 paint=0x00FF00", 32);
    Show(0);
    Canvas canvas(37, 37, kMarker);
    DrawButton(p, canvas);
    ASSERT_EQ(0x00FF00u, canvas.Pixel(18, 18));
    canvas.ExpectBalanced();
}

TEST_F(AddInTest, InitBlockValueThreeDecidesTheSize)
{
    struct Case {
        const char* lpParam;
        int nSizeAfter;
        DWORD dwFlags;
    } cases[] = {
        { "size=0",          32, 0 },
        { "size=1",          20, ADDIN_SIZABLE },
        { "size=2",          20, 0 },                    // nonzero, bit 0 clear
        { "size=1 props=1",  20, ADDIN_SIZABLE | ADDIN_KEEP_PROPERTIES },
        { "size=0 props=3",  32, ADDIN_KEEP_PROPERTIES },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpParam);
        ITEM* p = Add(0, Module("zvrec", "size" + std::to_string(n++) + ".kpx"), c.lpParam, 20);
        Show(0);
        EXPECT_EQ(c.nSizeAfter, p->nIconSize);
        EXPECT_EQ(c.dwFlags, AddInBinding(p).dwFlags);
        DeleteAllItems(0);
    }
}

TEST_F(AddInTest, OnlyTheShownSectionsAddInsAreLoadedAndLeavingTerminatesThem)
{
    std::string a = Module("zvrec", "first.kpx"), b = Module("zvrec", "second.kpx");
    std::string c = Module("zvpart", "third.kpx"), d = Module("zvrec", "other.kpx");
    ITEM* pa = Add(0, a, "timer=3");
    ITEM* pb = Add(0, b, "timer=1");
    ITEM* pc = Add(0, c, "");
    Add(1, d, "timer=2");
    Show(0);
    EXPECT_EQ(2, CountTimerAddIns(0));
    EXPECT_EQ(0, CountTimerAddIns(1));
    EXPECT_TRUE(CallsOf("other.kpx").empty()) << "section 2 is not shown";
    ClearCalls();
    SwitchSection(ZV_TASK_SECTION);
    EXPECT_EQ(std::vector<std::string>{ "KPXTerminate" }, CallsOf("first.kpx"));
    EXPECT_EQ(std::vector<std::string>{ "KPXTerminate" }, CallsOf("second.kpx"));
    EXPECT_TRUE(CallsOf("third.kpx").empty()) << "it has no KPXTerminate";
    EXPECT_EQ(0, CountTimerAddIns(0));
    for (ITEM* p : { pa, pb, pc })
        EXPECT_EQ(NULL, AddInBinding(p).hModule);
    EXPECT_EQ(NULL, GetModuleHandleA(a.c_str()));
    // And back: loaded again, the other section's add-in still never.
    ClearCalls();
    SwitchSection(0);
    EXPECT_EQ(1u, CallsOf("first.kpx", "KPXInit").size());
    EXPECT_TRUE(CallsOf("other.kpx").empty());
    EXPECT_EQ(2, CountTimerAddIns(0));
}

// A switch keeps the windows of positions both sections fill, but never hands an add-in's
// window to a program or a program's window to an add-in.
TEST_F(AddInTest, AnAddInNeverSharesAButtonWindowAcrossSections)
{
    std::string exe = BinDir() + "\\ZORUVU.EXE";
    ITEMDEF prog = ProgramDef(exe.c_str());
    ITEM* pa = Add(0, Module("zvrec", "first.kpx"), "");
    ASSERT_EQ(ZV_OK, AddItem(0, &prog));
    ASSERT_EQ(ZV_OK, AddItem(0, &prog));
    ASSERT_EQ(ZV_OK, AddItem(1, &prog));
    Add(1, Module("zvrec", "other.kpx"), "");
    ASSERT_EQ(ZV_OK, AddItem(1, &prog));
    Show(0);
    HWND hwndAddIn = GetButtonView(0)->hwnd, hwndProgram = GetButtonView(1)->hwnd;
    HWND hwndKept = GetButtonView(2)->hwnd;
    ClearCalls();
    SwitchSection(1);
    EXPECT_EQ(std::vector<std::string>{ "KPXTerminate" }, CallsOf("first.kpx"));
    EXPECT_EQ(NULL, AddInBinding(pa).hModule);
    EXPECT_FALSE(IsWindow(hwndAddIn)) << "the add-in's window went with it";
    EXPECT_FALSE(IsWindow(hwndProgram)) << "a program's window is not an add-in's";
    EXPECT_EQ(hwndKept, GetButtonView(2)->hwnd) << "program to program: kept";
    for (WORD w = 0; w < 3; w++)
        EXPECT_TRUE(IsWindow(GetButtonView(w)->hwnd)) << w;
    ITEM* pOther = GetUsedItem(1, 1);
    ASSERT_NE((ITEM*)NULL, pOther);
    EXPECT_EQ(1u, CallsOf("other.kpx", "KPXInit").size());
    EXPECT_NE((HMODULE)NULL, AddInBinding(pOther).hModule);
}

TEST_F(AddInTest, DeletingTheItemTerminatesItAndClearsTheWholeBinding)
{
    ITEM* p = Add(0, Module("zvrec", "gone.kpx"), "size=1 props=1 timer=2");
    Show(0);
    ASSERT_EQ(ADDIN_SIZABLE | ADDIN_KEEP_PROPERTIES, AddInBinding(p).dwFlags);
    ClearCalls();
    DeleteItem(0, Slot(p));
    EXPECT_EQ(std::vector<std::string>{ "KPXTerminate" }, CallsOf("gone.kpx"));
    EXPECT_EQ(0, CountTimerAddIns(0));
    ADDINBINDING zero = {};
    EXPECT_EQ(0, memcmp(&zero, &AddInBinding(p), sizeof(zero))) << "flags " << AddInBinding(p).dwFlags;
    // A new add-in in the same record, in a section not shown (so never loaded), is not
    // sizable: the icon size setting gives it 32.
    ITEM* q = Add(1, Module("zvrec", "next.kpx"), "", 24);
    ITEM* r = Add(0, Module("zvrec", "reused.kpx"), "", 24);
    ASSERT_EQ(p, r);
    SetIconSize(16, TRUE);
    EXPECT_EQ(32, q->nIconSize);
}

TEST_F(AddInTest, AddInsOfOneBaseNameClashInASection)
{
    std::string one = Module("zvrec", "clock.kpx");
    folder.MakeDir("b");
    std::string two = Module("zvrec", "b\\CLOCK.KPX");
    ITEMDEF first = AddInDef(one.c_str()), second = AddInDef(two.c_str());
    ASSERT_EQ(ZV_OK, AddItem(0, &first));
    EXPECT_EQ(ZV_ADDIN_CLASH, AddItem(0, &second));
    EXPECT_EQ(ZV_OK, AddItem(1, &second)) << "another section may hold it";
    WatchMessageBoxes();
    ReportItemRefusal(ZV_ADDIN_CLASH);
    SeenBox seen = TakeSeenMessageBoxes();
    EXPECT_EQ(1, seen.count);
    EXPECT_EQ(String(IDS_ADDIN_DUPLICATE), seen.text);
    EXPECT_EQ(ZV_DEFAULT_CAPTION, seen.caption);
}

// ---- Timer, commands, drops, menus ---------------------------------------------------------

TEST_F(AddInTest, TheTimerComesEveryFifthTickAndBitOneRestartsTheCount)
{
    ITEM* p = Add(0, Module("zvrec", "tick.kpx"), "timer=5 click=2 tick=1");
    Add(0, Module("zvrec", "quiet.kpx"), "");
    Show(0);
    ASSERT_EQ(5, AddInTimer(p).wTicks);
    ASSERT_EQ(1, CountTimerAddIns(0));
    ClearCalls();
    std::vector<int> ticksWithCommand;
    for (int t = 1; t <= 12; t++) {
        size_t n = CallsOf("tick.kpx", "KPXCommand 2 0").size();
        AddInTimerTick();
        if (CallsOf("tick.kpx", "KPXCommand 2 0").size() > n)
            ticksWithCommand.push_back(t);
    }
    EXPECT_EQ((std::vector<int>{ 5, 10 }), ticksWithCommand);
    EXPECT_TRUE(CallsOf("quiet.kpx", "KPXCommand").empty());
    // Two ticks counted since; a click answering bit 1 starts the count again.
    EXPECT_EQ(2, AddInTimer(p).wCount);
    AddInCommand(Slot(p), 0, 0);
    EXPECT_EQ(0, AddInTimer(p).wCount);
    ClearCalls();
    for (int t = 1; t <= 4; t++)
        AddInTimerTick();
    EXPECT_TRUE(CallsOf("tick.kpx", "KPXCommand 2").empty());
    AddInTimerTick();
    EXPECT_EQ(1u, CallsOf("tick.kpx", "KPXCommand 2 0").size());
}

TEST_F(AddInTest, ARepaintResultInvalidatesTheButton)
{
    struct Case {
        const char* lpParam;
        bool repaint;
    } cases[] = { { "click=1", true }, { "click=0", false }, { "click=2", false } };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpParam);
        ITEM* p = Add(0, Module("zvrec", "paint" + std::to_string(n++) + ".kpx"), c.lpParam);
        Show(0);
        ValidateRect(Button(p), NULL);
        AddInCommand(Slot(p), 0, 0);
        EXPECT_EQ(c.repaint, GetUpdateRect(Button(p), NULL, FALSE) != FALSE);
        DeleteAllItems(0);
    }
}

TEST_F(AddInTest, TwentyMenuEntriesAreShownAndOnlySeventeenReachTheAddIn)
{
    ITEM* p = Add(0, Module("zvrec", "menu.kpx"), "menus=20 blank=2 props=1");
    Show(0);
    SeenMenu menu = Menu(p);
    ASSERT_TRUE(menu.shown);
    std::vector<std::pair<UINT, std::string>> want;
    for (UINT i = 0; i < 20; i++)
        want.push_back(i == 2 ? std::make_pair(0u, std::string())
                              : std::make_pair(IDM_ADDIN_FIRST + i, "Entry " + std::to_string(i)));
    want.push_back({ IDM_ADDIN_PROPERTIES, "" });
    ASSERT_GE(menu.entries.size(), 21u);
    std::vector<std::pair<UINT, std::string>> tail(menu.entries.end() - 21, menu.entries.end());
    tail.back().second = "";    // the module's own text
    EXPECT_EQ(want, tail);
    // The 17 entries reach the add-in as 32 to 48; the 18th to the 20th do nothing.
    for (UINT i = 0; i < 20; i++) {
        SCOPED_TRACE(i);
        ClearCalls();
        SendMessageA(Button(p), WM_COMMAND, IDM_ADDIN_FIRST + i, 0);
        std::vector<std::string> calls = CallsOf("menu.kpx", "KPXCommand");
        if (i < 17)
            EXPECT_EQ(std::vector<std::string>{ "KPXCommand " + std::to_string(32 + i) + " 0" }, calls);
        else
            EXPECT_TRUE(calls.empty());
    }
}

TEST_F(AddInTest, ThePropertiesEntryStaysOnlyWhenTheAddInAsks)
{
    for (int props : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(props);
        std::string param = "menus=1 props=" + std::to_string(props);
        ITEM* p = Add(0, Module("zvrec", "props" + std::to_string(props) + ".kpx"), param.c_str());
        Show(0);
        SeenMenu menu = Menu(p);
        ASSERT_TRUE(menu.shown);
        EXPECT_EQ((props & 1) != 0, menu.states.at(IDM_ADDIN_PROPERTIES) != (UINT)-1);
        EXPECT_EQ((props & 1) ? IDM_ADDIN_PROPERTIES : IDM_ADDIN_FIRST, menu.entries.back().first);
        DeleteAllItems(0);
    }
}

TEST_F(AddInTest, DroppedFilesGoToTheAddInAndStartNothing)
{
    CreateCounter creates;
    std::string one = folder.Write("one.txt", "1"), two = folder.Write("two.txt", "2");
    ITEM* p = Add(0, Module("zvrec", "drop.kpx"), "");
    Show(0);
    LayoutItems();
    const RECT& rc = GetButtonRects()[Slot(p)];
    POINT pt = { (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 };
    ClearCalls();
    DropFilesOnBar(App.hwndBar, MakeDrop(pt, { one, two }), FALSE);
    EXPECT_EQ(std::vector<std::string>{ "KPXCommand 1 " + one + " " + two },
              CallsOf("drop.kpx", "KPXCommand"));
    EXPECT_EQ(0, creates.Count());
    EXPECT_EQ(1, CountItems(0)) << "nothing was added";
    // An add-in without KPXInit takes no drop and is not clicked by it either.
    DeleteAllItems(0);
    ITEM* q = Add(0, Module("zvnoinit", "nodrop.kpx"), "");
    Show(0);
    LayoutItems();
    const RECT& rcq = GetButtonRects()[Slot(q)];
    POINT ptq = { (rcq.left + rcq.right) / 2, (rcq.top + rcq.bottom) / 2 };
    ClearCalls();
    DropFilesOnBar(App.hwndBar, MakeDrop(ptq, { one }), FALSE);
    EXPECT_TRUE(CallsOf("nodrop.kpx", "KPXCommand").empty());
    EXPECT_EQ(0, creates.Count());
}

TEST_F(AddInTest, BuffersAreEndedAfterEveryCall)
{
    ITEM* p = Add(0, Module("zvrec", "long.kpx"), "long=1 menus=1 props=1");
    Show(0);
    memset(szText, 'y', ZV_BUFFER_SIZE);
    GetItemTitle(Slot(p), szText);
    EXPECT_EQ(ZV_BUFFER_SIZE - 1, (int)strlen(szText));
    memset(szText, 'y', ZV_BUFFER_SIZE);
    GetItemExplanation(p, szText);
    EXPECT_EQ(ZV_BUFFER_SIZE - 1, (int)strlen(szText));
    // The add-in writes into buffers of its own: a call that hands back no text leaves the
    // shared scratch buffer as it was.
    memset(szText, 'y', ZV_BUFFER_SIZE);
    AddInCommand(Slot(p), 0, 0);
    EXPECT_EQ(std::string(ZV_BUFFER_SIZE, 'y'), std::string(szText, ZV_BUFFER_SIZE));
    SeenMenu menu = Menu(p);
    ASSERT_TRUE(menu.shown);
    auto it = std::find_if(menu.entries.begin(), menu.entries.end(),
                           [](auto& e) { return e.first == IDM_ADDIN_FIRST; });
    ASSERT_NE(menu.entries.end(), it);
    EXPECT_EQ(std::string(127, 'x'), it->second);
    char sz[64] = "";
    GetAddInExplanation(p->texts.szFile, sz, sizeof(sz));
    EXPECT_EQ(std::string(63, 'x'), std::string(sz)) << "the caller's size is kept";
}

TEST_F(AddInTest, AModuleNotLoadedExplainsItselfWithoutInit)
{
    struct Case {
        const char* lpBuilt;
        const char* lpText;
    } cases[] = {
        { "zvrec", "Records every call it gets." },
        { "zvpart", "" },
        { nullptr, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpBuilt ? c.lpBuilt : "missing");
        ClearCalls();
        std::string file = c.lpBuilt ? Module(c.lpBuilt, std::string("ex") + c.lpBuilt + ".kpx")
                                     : folder.Path() + "\\missing.kpx";
        char sz[ZV_BUFFER_SIZE];
        memset(sz, 'q', sizeof(sz));
        GetAddInExplanation(file.c_str(), sz);
        EXPECT_EQ(c.lpText, std::string(sz));
        for (const std::string& line : Calls())
            EXPECT_EQ(std::string::npos, line.find("KPXInit"));
        EXPECT_EQ(NULL, GetModuleHandleA(file.c_str())) << "unloaded again";
    }
}

// ---- Faults --------------------------------------------------------------------------------

// How a case makes the add-in reach its entry point.
enum Trigger { kLoad, kPaint, kClick, kTick, kMenu, kTitle, kLeave, kExplain, kDrop, kNotLoaded };

struct FaultCase {
    const char* lpFault;
    Trigger trigger;
};

class AddInFaultTest : public AddInTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(AddInFaultTest, TheBarGoesOnAndTheAddInIsNeverCalledAgain)
{
    const FaultCase& c = GetParam();
    std::string name = std::string("f_") + c.lpFault + ".kpx";
    std::replace(name.begin(), name.end(), ':', '_');
    std::string param = std::string("timer=1 menus=2 props=1 fault=") + c.lpFault;
    std::string good = Module("zvrec", "good.kpx");
    ITEM* p = Add(0, Module("zvrec", name), param.c_str(), 32);
    ITEM* q = Add(0, good, "paint=0x00FF00 timer=1", 32);
    std::string exe = BinDir() + "\\ZORUVU.EXE";
    ITEMDEF prog = ProgramDef(exe.c_str(), "program");
    ASSERT_EQ(ZV_OK, AddItem(0, &prog));
    Settings.wCurrentSection = 0;
    WriteSettings();
    SaveItems();
    ASSERT_EQ(ZV_OK, SaveIniNow());
    std::string ini = ReadIniText();
    ASSERT_FALSE(ini.empty());
    std::vector<Notice> notices;
    Watch watch([&] { TakeNotices(notices); });

    ClearCalls();
    Show(0);
    Canvas canvas(37, 37, kMarker);
    switch (c.trigger) {
    case kLoad:  break;
    case kPaint: DrawButton(p, canvas); break;
    case kClick: LaunchItem(Slot(p), 0); break;
    case kTick:  AddInTimerTick(); break;
    case kMenu:  Menu(p); break;
    case kTitle: GetItemTitle(Slot(p), szText); break;
    case kLeave: SwitchSection(1); SwitchSection(0); break;
    default:     break;
    }
    ASSERT_TRUE(IsAddInFaulted(p)) << ReadFileText(log);
    std::string kind = strchr(c.lpFault, ':') + 1;
    bool faulted = false;
    for (const std::string& line : Calls())
        faulted = faulted || line == name + " fault " + kind;
    EXPECT_TRUE(faulted) << "the add-in did reach its fault";
    EXPECT_EQ(0, AddInTimer(p).wTicks);
    EXPECT_EQ(1, CountTimerAddIns(0)) << "the good add-in's timer stays";

    // Never called again, whatever reaches its button; the good add-in still is.
    ClearCalls();
    DrawButton(p, canvas);
    EXPECT_EQ(0xFF0000u, canvas.Pixel(18, 18)) << "the faulted face";
    EXPECT_EQ(0xFF0000u, canvas.Pixel(8, 8));
    LaunchItem(Slot(p), 0);
    AddInTimerTick();
    SeenMenu menu = Menu(p);
    GetItemTitle(Slot(p), szText);
    EXPECT_STREQ("", szText);
    SendMessageA(Button(p), WM_COMMAND, IDM_ADDIN_FIRST, 0);
    AddInDropFiles(Slot(p), "C:\\dropped.txt");
    SwitchSection(1);
    // Its code may still be reachable (a window or timer it made): it stays loaded.
    EXPECT_NE((HMODULE)NULL, GetModuleHandleA(name.c_str()));
    SwitchSection(0);
    EXPECT_TRUE(IsAddInFaulted(p)) << "still, after its section came back";
    DrawButton(p, canvas);
    EXPECT_EQ(std::vector<std::string>{}, CallsOf(name));
    Canvas other(37, 37, kMarker);
    DrawButton(q, other);
    EXPECT_EQ(0x00FF00u, other.Pixel(18, 18));
    EXPECT_FALSE(CallsOf("good.kpx", "KPXCommand 2 0").empty());
    EXPECT_FALSE(IsAddInFaulted(q));

    // Told once, with the add-in's name (once the menu above has gone); the settings file is
    // as it was.
    PumpUntil([&] { return !notices.empty(); }, 3000);
    PumpFor(100);
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ(String(IDS_ADDIN_FAULTED), notices[0].text);
    EXPECT_EQ(String(IDS_ADDIN_FAULTED_CAPTION) + " (" + name + ")", notices[0].caption);
    // The section switches above gave the settings again, as they always do: the same.
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ(ini, ReadIniText());
    WriteSettings();
    SaveItems();
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ(ini, ReadIniText()) << "the items themselves are unchanged";
    EXPECT_TRUE(IsWindow(App.hwndBar));
}

INSTANTIATE_TEST_SUITE_P(
    EachEntryPointAndKind, AddInFaultTest,
    ::testing::Values(FaultCase{ "init:av", kLoad }, FaultCase{ "init:div", kLoad },
                      FaultCase{ "init:stack", kLoad }, FaultCase{ "paint:av", kPaint },
                      FaultCase{ "paint:div", kPaint }, FaultCase{ "paint:stack", kPaint },
                      FaultCase{ "command:av", kClick }, FaultCase{ "command:div", kClick },
                      FaultCase{ "command:stack", kClick }, FaultCase{ "timer:av", kTick },
                      FaultCase{ "menu:div", kMenu }, FaultCase{ "title:av", kTitle },
                      FaultCase{ "terminate:av", kLeave }),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
        std::string s = info.param.lpFault;
        std::replace(s.begin(), s.end(), ':', '_');
        return s;
    });

// The host shows nothing itself: a fault found inside a paint is kept as a notice naming the
// add-in and why, and the bar is sent a message that one waits; no box comes up meanwhile.
TEST_F(AddInTest, AFaultIsKeptAsANoticeForTheBar)
{
    std::string name = "noticed.kpx";
    ITEM* p = Add(0, Module("zvrec", name), "fault=paint:av");
    WatchMessageBoxes();
    Show(0);    // its button may be painted here already
    MSG msg;
    Canvas canvas(37, 37, kMarker);
    DrawButton(p, canvas);
    ASSERT_TRUE(IsAddInFaulted(p));
    SeenBox seen = TakeSeenMessageBoxes();
    EXPECT_EQ(0, seen.count) << "a box from inside the paint";
    EXPECT_TRUE(PeekMessageA(&msg, App.hwndBar, ZV_WM_ADDINNOTICE, ZV_WM_ADDINNOTICE, PM_REMOVE))
        << "the bar was not told";
    ADDINNOTICE notice;
    ASSERT_TRUE(TakeAddInNotice(&notice));
    EXPECT_STREQ(name.c_str(), notice.szName);
    EXPECT_EQ((UINT)IDS_ADDIN_FAULTED, notice.idText);
    EXPECT_FALSE(TakeAddInNotice(&notice)) << "told once";
}

TEST_F(AddInTest, AFaultingExplanationIsEmptyAndToldOnce)
{
    std::string file = Module("zvexfault", "explain.kpx");
    WatchMessageBoxes();
    char sz[256] = "untouched";
    GetAddInExplanation(file.c_str(), sz, sizeof(sz));
    EXPECT_STREQ("", sz);
    GetAddInExplanation(file.c_str(), sz, sizeof(sz));
    EXPECT_EQ(1u, CallsOf("explain.kpx", "KPXGetExplainMsg").size()) << "not called again";
    PumpUntil([] { return false; }, 300);
    SeenBox seen = TakeSeenMessageBoxes();
    EXPECT_EQ(1, seen.count);
    EXPECT_EQ(String(IDS_ADDIN_FAULTED_CAPTION) + " (explain.kpx)", seen.caption);
}

// ---- Add-ins that misbehave ----------------------------------------------------------------

struct OverrunCase {
    const char* lpWhere;
    int nBytes;
    Trigger trigger;
};

class AddInOverrunTest : public AddInTest, public ::testing::WithParamInterface<OverrunCase> {};

// Each buffer an add-in writes into ends where a write past it faults inside the add-in's
// own call: the bar goes on, the add-in is switched off as after any fault.
TEST_P(AddInOverrunTest, AWritePastTheBufferSwitchesTheAddInOffAndTheBarGoesOn)
{
    const OverrunCase& c = GetParam();
    std::string name = std::string("o_") + c.lpWhere + ".kpx";
    std::string param = "menus=1 paint=0x00FF00 overrun=" + std::string(c.lpWhere) + ":" +
                        std::to_string(c.nBytes);
    std::string file = Module(c.trigger == kNotLoaded ? "zvexover" : "zvrec", name);
    std::string one = folder.Write("one.txt", "1");
    ITEM* p = NULL;
    std::vector<Notice> notices;
    bool fNoticeOverMenu = false;
    Watch watch([&] {
        HWND hwndMenu = FindWindowA("#32768", NULL);
        size_t nBefore = notices.size();
        TakeNotices(notices);
        fNoticeOverMenu = fNoticeOverMenu ||
                          (notices.size() > nBefore && hwndMenu != NULL && IsWindowVisible(hwndMenu));
    });
    if (c.trigger != kNotLoaded) {
        p = Add(0, file, param.c_str(), 32);
        Show(0);
    }
    Canvas canvas(37, 37, kMarker);
    char sz[256] = "untouched";
    switch (c.trigger) {
    case kLoad:  break;
    case kPaint: DrawButton(p, canvas); break;
    // The text used to go to the bar's own stack: the second right-click ended the bar.
    case kMenu:  Menu(p); Menu(p); break;
    case kTitle: GetItemTitle(Slot(p), szText); break;
    case kExplain: GetItemExplanation(p, szText); break;
    case kDrop: {
        LayoutItems();
        const RECT& rc = GetButtonRects()[Slot(p)];
        POINT pt = { (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 };
        DropFilesOnBar(App.hwndBar, MakeDrop(pt, { one }), FALSE);
        break;
    }
    case kNotLoaded:
        GetAddInExplanation(file.c_str(), sz, sizeof(sz));
        EXPECT_STREQ("", sz);
        GetAddInExplanation(file.c_str(), sz, sizeof(sz));
        EXPECT_STREQ("", sz);
        break;
    default: break;
    }
    EXPECT_TRUE(IsWindow(App.hwndBar));
    EXPECT_EQ(1u, CallsOf(name, std::string("overrun ") + c.lpWhere).size())
        << "the add-in wrote past the end once, and was not called again";
    if (p != NULL) {
        EXPECT_TRUE(IsAddInFaulted(p));
        ClearCalls();
        DrawButton(p, canvas);
        EXPECT_EQ(0xFF0000u, canvas.Pixel(18, 18)) << "the faulted face";
        AddInCommand(Slot(p), 0, 0);
        EXPECT_EQ(std::vector<std::string>{}, CallsOf(name));
    }
    PumpUntil([&] { return !notices.empty(); }, 2000);
    PumpFor(100);
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ(String(IDS_ADDIN_FAULTED), notices[0].text);
    EXPECT_EQ(String(IDS_ADDIN_FAULTED_CAPTION) + " (" + name + ")", notices[0].caption);
    EXPECT_FALSE(fNoticeOverMenu) << "the notice waits until the menu has gone";
}

INSTANTIATE_TEST_SUITE_P(
    EachBuffer, AddInOverrunTest,
    ::testing::Values(OverrunCase{ "menu", 200, kMenu }, OverrunCase{ "title", 5200, kTitle },
                      OverrunCase{ "explain", 5200, kExplain },
                      OverrunCase{ "explain", 5200, kNotLoaded },
                      OverrunCase{ "init", 64, kLoad }, OverrunCase{ "param", 600, kLoad },
                      OverrunCase{ "paint", 64, kPaint }, OverrunCase{ "drop", 64, kDrop }),
    [](const ::testing::TestParamInfo<OverrunCase>& info) {
        return std::string(info.param.lpWhere) +
               (info.param.trigger == kNotLoaded ? "_not_loaded" : "");
    });

// An add-in whose timer shows a message box gets the bar's next ticks from inside that box:
// they must not go into it again. Meanwhile nothing else enters it either, and the other
// add-ins go on.
TEST_F(AddInTest, AnAddInStillInsideACallIsNotEnteredAgain)
{
    ITEM* p = Add(0, Module("zvrec", "boxer.kpx"), "timer=1 box=1 menus=1 paint=0x0000FF", 32);
    ITEM* q = Add(0, Module("zvrec", "ticker.kpx"), "timer=1");
    Show(0);
    ClearCalls();
    BeepCounter beeps;
    size_t nMostBoxes = 0, nTickerAtFirst = 0, nBoxerTicksAtSecond = 0;
    int nClosed = 0;
    bool fGaveUp = false, fRepaintAfter = false;
    std::string title = "unset";
    int nMenuEntries = -1;
    std::vector<std::string> entered;
    DWORD dwStart = GetTickCount();
    Watch watch([&] {
        std::vector<HWND> boxes = Boxes(kRecorderBox);
        nMostBoxes = std::max(nMostBoxes, boxes.size());
        if (boxes.size() > 1 || GetTickCount() - dwStart > 10000) {
            // Boxes inside boxes: end them all, the bar's ticks first.
            KillTimer(App.hwndBar, ZV_BAR_TIMER);
            for (HWND hwnd : boxes)
                CloseBox(hwnd);
            fGaveUp = true;
            return;
        }
        if (boxes.empty())
            return;
        size_t nBoxes = CallsOf("boxer.kpx", "box closed").size();
        if (nClosed == 0 && nTickerAtFirst == 0) {
            // Whatever would enter it now: nothing does.
            nTickerAtFirst = CallsOf("ticker.kpx", "KPXCommand 2").size() + 1;
            size_t nBefore = CallsOf("boxer.kpx").size();
            GetItemTitle(Slot(p), szText);
            title = szText;
            LaunchItem(Slot(p), 0);
            SendMessageA(Button(p), WM_COMMAND, IDM_ADDIN_FIRST, 0);
            HMENU hMenu = LoadMenuA(App.hModule, "AddInPopupMNU");
            MergeAddInMenu(Slot(p), hMenu);
            nMenuEntries = 0;
            for (UINT id = IDM_ADDIN_FIRST; id <= IDM_ADDIN_LAST; id++)
                nMenuEntries += GetMenuState(hMenu, id, MF_BYCOMMAND) != (UINT)-1;
            DestroyMenu(hMenu);
            Canvas canvas(37, 37, kMarker);
            DrawButton(p, canvas);
            ValidateRect(Button(p), NULL);
            std::vector<std::string> calls = CallsOf("boxer.kpx");
            entered.assign(calls.begin() + nBefore, calls.end());
        } else if (nClosed == 0 && CallsOf("ticker.kpx", "KPXCommand 2").size() >= nTickerAtFirst + 5) {
            CloseBox(boxes[0]);
            nClosed = 1;
        } else if (nClosed == 1 && nBoxes == 1) {
            // Its call returned, and the next tick showed the box again.
            nBoxerTicksAtSecond = CallsOf("boxer.kpx", "KPXCommand 2").size();
            fRepaintAfter = GetUpdateRect(Button(p), NULL, FALSE) ||
                            StartsAny(CallsOf("boxer.kpx"), "KPXPaint");
            // No tick after this one: a tick still due could show a third box before the
            // wait below looks (ticks pile up on a loaded machine).
            KillTimer(App.hwndBar, ZV_BAR_TIMER);
            CloseBox(boxes[0]);
            nClosed = 2;
        }
    });
    SetTimer(App.hwndBar, ZV_BAR_TIMER, 50, NULL);
    EXPECT_TRUE(PumpUntil([&] { return fGaveUp || (nClosed == 2 && Boxes(kRecorderBox).empty()); }, 15000));
    KillTimer(App.hwndBar, ZV_BAR_TIMER);
    EXPECT_FALSE(fGaveUp);
    EXPECT_EQ(1u, nMostBoxes) << "a box inside a box";
    EXPECT_EQ(std::vector<std::string>{}, entered);
    EXPECT_EQ("", title);
    EXPECT_EQ(0, nMenuEntries);
    EXPECT_EQ(2, beeps.Count()) << "the click and the menu entry";
    EXPECT_EQ(2u, nBoxerTicksAtSecond) << "the ticks it missed came as one";
    EXPECT_TRUE(fRepaintAfter) << "the paint it missed was asked for again";
    EXPECT_FALSE(IsAddInFaulted(p)) << "a box is no fault";
    EXPECT_FALSE(IsAddInFaulted(q));
}

// A section switch inside an add-in's call (while its box is up) unloads it: its end and the
// start for the section shown again wait until the call has returned.
TEST_F(AddInTest, AnAddInLeftInsideACallIsEndedOnceTheCallReturns)
{
    std::string file = Module("zvrec", "boxer.kpx");
    ITEM* p = Add(0, file, "box=1 paint=0x00FF00", 32);
    Add(1, Module("zvrec", "other.kpx"), "");
    Show(0);
    ClearCalls();
    bool fSwitched = false, fLoadedMeanwhile = false;
    std::vector<std::string> meanwhile;
    Watch watch([&] {
        std::vector<HWND> boxes = Boxes(kRecorderBox);
        if (boxes.empty())
            return;
        if (!fSwitched) {
            fSwitched = true;
            SwitchSection(1);
            SwitchSection(0);
            meanwhile = CallsOf("boxer.kpx");
            fLoadedMeanwhile = GetModuleHandleA(file.c_str()) != NULL;
        }
        CloseBox(boxes[0]);
    });
    LaunchItem(Slot(p), 0);
    ASSERT_TRUE(fSwitched);
    EXPECT_EQ((std::vector<std::string>{ "KPXCommand 0 0", "box" }), meanwhile);
    EXPECT_TRUE(fLoadedMeanwhile) << "its code was still running";
    ASSERT_TRUE(PumpUntil([&] { return !CallsOf("boxer.kpx", "KPXInit").empty(); }, 5000));
    // The entry points each module got, in order, paints left out.
    auto entries = [&](const std::string& module) {
        std::vector<std::string> v;
        for (const std::string& line : CallsOf(module))
            if (line.rfind("KPXPaint", 0) != 0)
                v.push_back(line.rfind("KPXInit ", 0) == 0 ? "KPXInit" : line);
        return v;
    };
    EXPECT_EQ((std::vector<std::string>{ "KPXCommand 0 0", "box", "box closed", "KPXTerminate",
                                         "KPXInit" }),
              entries("boxer.kpx"));
    EXPECT_EQ((std::vector<std::string>{ "KPXInit", "KPXTerminate" }), entries("other.kpx"));
    // Started again, for the button shown now.
    EXPECT_FALSE(IsAddInFaulted(p));
    Canvas canvas(37, 37, kMarker);
    DrawButton(p, canvas);
    EXPECT_EQ(0x00FF00u, canvas.Pixel(18, 18));
}

// Busy means the bar could not take its messages: a sleeping add-in is, an add-in waiting in
// a message box is not (the box's loop hands the bar its timer), however long it waits.
TEST_F(AddInTest, ACallThatKeepsTheBarBusyOverFiveSecondsSwitchesTheAddInOff)
{
    struct Case {
        const char* lpParam;
        DWORD dwBoxUp;
        bool fOff;
    } cases[] = {
        { "sleep=5500", 0, true },
        { "sleep=2000", 0, false },
        { "box=1", 5500, false },
    };
    SetTimer(App.hwndBar, ZV_BAR_TIMER, ZV_BAR_TIMER_MS, NULL);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpParam);
        std::string name = "slow" + std::to_string(n++) + ".kpx";
        ITEM* p = Add(0, Module("zvrec", name), c.lpParam, 32);
        Show(0);
        std::vector<Notice> notices;
        DWORD dwShown = 0;
        Watch watch([&] {
            TakeNotices(notices);
            for (HWND hwnd : Boxes(kRecorderBox)) {
                if (dwShown == 0)
                    dwShown = GetTickCount();
                if (GetTickCount() - dwShown >= c.dwBoxUp)
                    CloseBox(hwnd);
            }
        });
        ClearCalls();
        DWORD dwStart = GetTickCount();
        LaunchItem(Slot(p), 0);
        EXPECT_LE(c.dwBoxUp, GetTickCount() - dwStart + 100);
        PumpUntil([&] { return !notices.empty(); }, c.fOff ? 3000 : 500);
        EXPECT_EQ(c.fOff, IsAddInFaulted(p) != FALSE);
        if (c.fOff) {
            ASSERT_EQ(1u, notices.size());
            EXPECT_EQ(String(IDS_ADDIN_BUSY), notices[0].text);
            EXPECT_EQ(String(IDS_ADDIN_FAULTED_CAPTION) + " (" + name + ")", notices[0].caption);
            ClearCalls();
            LaunchItem(Slot(p), 0);
            EXPECT_EQ(std::vector<std::string>{}, CallsOf(name));
        } else {
            EXPECT_EQ(0u, notices.size());
        }
        DeleteAllItems(0);
    }
    KillTimer(App.hwndBar, ZV_BAR_TIMER);
}

// The GDI objects an add-in's calls leave behind add up; objects made and deleted again in a
// call do not count.
TEST_F(AddInTest, AnAddInWhoseGdiObjectsKeepGrowingIsSwitchedOff)
{
    ITEM* p = Add(0, Module("zvrec", "leaker.kpx"), "timer=1 leak=300");
    ITEM* q = Add(0, Module("zvrec", "churner.kpx"), "timer=1 churn=500");
    Show(0);
    std::vector<Notice> notices;
    Watch watch([&] { TakeNotices(notices); });
    ClearCalls();
    for (int i = 0; i < 6; i++)
        AddInTimerTick();
    EXPECT_EQ(4u, CallsOf("leaker.kpx", "KPXCommand 2").size()) << "past 1000 at the fourth tick";
    EXPECT_TRUE(IsAddInFaulted(p));
    EXPECT_EQ(6u, CallsOf("churner.kpx", "KPXCommand 2").size());
    EXPECT_FALSE(IsAddInFaulted(q));
    PumpUntil([&] { return !notices.empty(); }, 2000);
    PumpFor(100);
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ(String(IDS_ADDIN_LEAKING), notices[0].text);
    EXPECT_EQ(String(IDS_ADDIN_FAULTED_CAPTION) + " (leaker.kpx)", notices[0].caption);
}

// Calls nest when an add-in's message box hands the bar its ticks: what the calls inside it
// made is theirs, not the add-in's that shows the box.
TEST_F(AddInTest, ObjectsMadeInsideAnotherAddInsBoxCountForTheirMakerAlone)
{
    ITEM* p = Add(0, Module("zvrec", "boxer.kpx"), "box=1");
    ITEM* q = Add(0, Module("zvrec", "leaker.kpx"), "timer=1 leak=300");
    Show(0);
    std::vector<Notice> notices;
    DWORD dwStart = GetTickCount();
    Watch watch([&] {
        TakeNotices(notices);
        if (IsAddInFaulted(q) || GetTickCount() - dwStart > 5000)
            for (HWND hwnd : Boxes(kRecorderBox))
                CloseBox(hwnd);
    });
    SetTimer(App.hwndBar, ZV_BAR_TIMER, 50, NULL);
    LaunchItem(Slot(p), 0);
    KillTimer(App.hwndBar, ZV_BAR_TIMER);
    PumpUntil([&] { return !notices.empty(); }, 2000);
    EXPECT_TRUE(IsAddInFaulted(q));
    EXPECT_FALSE(IsAddInFaulted(p));
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ(String(IDS_ADDIN_FAULTED_CAPTION) + " (leaker.kpx)", notices[0].caption);
}

// An add-in that frees its own module in a call: gone whether the call comes back through its
// freed code (a fault) or straight from FreeLibrary. Its handle is nothing to go by any more
// (here another module takes its old place): its file is not loaded again, also when another
// section names it in other letters.
TEST_F(AddInTest, AnAddInThatUnloadsItselfIsSwitchedOffAndNotLoadedAgain)
{
    int n = 0;
    for (const char* lpParam : { "unload=1", "unload=2" }) {
        SCOPED_TRACE(lpParam);
        std::string name = "unload" + std::to_string(n) + ".kpx";
        std::string file = Module("zvrec", name);
        std::string blocker = Module("zvrec", "blocker" + std::to_string(n++) + ".kpx");
        std::string upper = file;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        ITEM* p = Add(0, file, (std::string(lpParam) + " paint=0x00FF00").c_str(), 32);
        ITEM* q = Add(1, upper, lpParam, 32);
        Show(0);
        std::vector<Notice> notices;
        Watch watch([&] { TakeNotices(notices); });
        ClearCalls();
        LaunchItem(Slot(p), 0);
        EXPECT_TRUE(StartsAny(CallsOf(name), "unload"));
        EXPECT_EQ(NULL, GetModuleHandleA(file.c_str())) << "it did unload itself";
        EXPECT_TRUE(IsAddInFaulted(p));
        HMODULE hBlocker = LoadLibraryA(blocker.c_str());
        ClearCalls();
        SwitchSection(1);
        EXPECT_TRUE(IsAddInFaulted(q)) << upper;
        SwitchSection(0);
        EXPECT_EQ(NULL, GetModuleHandleA(file.c_str())) << "not loaded again";
        Canvas canvas(37, 37, kMarker);
        DrawButton(p, canvas);
        LaunchItem(Slot(p), 0);
        GetItemTitle(Slot(p), szText);
        EXPECT_EQ(std::vector<std::string>{}, Calls()) << "neither name was called";
        EXPECT_TRUE(IsAddInFaulted(p));
        EXPECT_EQ(0xFF0000u, canvas.Pixel(18, 18));
        PumpUntil([&] { return !notices.empty(); }, 2000);
        PumpFor(100);
        ASSERT_EQ(1u, notices.size());
        EXPECT_EQ(String(IDS_ADDIN_FAULTED), notices[0].text);
        EXPECT_EQ(String(IDS_ADDIN_FAULTED_CAPTION) + " (" + name + ")", notices[0].caption);
        EXPECT_TRUE(IsWindow(App.hwndBar));
        DeleteAllItems(0);
        DeleteAllItems(1);
        if (hBlocker != NULL)
            FreeLibrary(hBlocker);
    }
}

// The boundary itself, with functions of this program.
LONG WINAPI Sum3(LONG a, LONG b, LONG c) { return a * 100 + b * 10 + c; }
LONG __cdecl CdeclSum2(LONG a, LONG b) { return a + b; }
LONG WINAPI Faults(LONG) { volatile int* volatile lp = (int*)8; return *lp; }
volatile int nZero = 0;
LONG WINAPI Divides(LONG n) { return n / nZero; }
volatile int nStopAt = -1;
int Deep(int n) { volatile char sz[2048]; sz[0] = (char)n; return n == nStopAt ? 0 : Deep(n + 1) + sz[0]; }
LONG WINAPI Overflows(void) { return Deep(0); }

TEST(AddInGuard, CallsThroughAndCatchesFaults)
{
    DWORD args[] = { 1, 2, 3 };
    DWORD dwResult = 99;
    EXPECT_EQ(0u, CallAddInGuarded((ADDINPROC)(void*)Sum3, args, 3, &dwResult));
    EXPECT_EQ(123u, dwResult);
    // A function that leaves its arguments on the stack does no harm either.
    EXPECT_EQ(0u, CallAddInGuarded((ADDINPROC)(void*)CdeclSum2, args, 2, &dwResult));
    EXPECT_EQ(3u, dwResult);
    EXPECT_EQ((DWORD)EXCEPTION_ACCESS_VIOLATION,
              CallAddInGuarded((ADDINPROC)(void*)Faults, args, 1, &dwResult));
    EXPECT_EQ(0u, dwResult);
    EXPECT_EQ((DWORD)EXCEPTION_INT_DIVIDE_BY_ZERO,
              CallAddInGuarded((ADDINPROC)(void*)Divides, args, 1, &dwResult));
    // Overflows one after another: the guard page comes back each time.
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ((DWORD)EXCEPTION_STACK_OVERFLOW,
                  CallAddInGuarded((ADDINPROC)(void*)Overflows, NULL, 0, &dwResult));
    }
    EXPECT_EQ(0u, CallAddInGuarded((ADDINPROC)(void*)Sum3, args, 3, &dwResult));
    EXPECT_EQ(123u, dwResult);
}

// ---- The add-in about box ------------------------------------------------------------------

class AddInAboutTest : public AddInTest {
protected:
    HWND Open(ITEM* p)
    {
        m_context = { Slot(p), FALSE, TRUE };
        HWND hDlg = CreateDialogParamA(App.hModule, ZV_ADDINABOUT_TEMPLATE, App.hwndBar,
                                       AddInAboutDlgProc, (LPARAM)&m_context);
        return hDlg;
    }
    PROPCONTEXT m_context = {};
};

TEST_F(AddInAboutTest, ShowsTheDescriptionAndOffersSizesOnlyWhenSizable)
{
    struct Case {
        const char* lpParam;
        int nEntries, nTop, nPick, nSizeAfterOk;
    } cases[] = {
        { "size=1", 33, 20, 12, 12 },
        { "size=0", 1, 0, 0, 32 },
        { "size=2", 1, 0, 0, 20 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpParam);
        ITEM* p = Add(0, Module("zvrec", "about" + std::to_string(n++) + ".kpx"), c.lpParam, 20);
        Show(0);
        HWND hDlg = Open(p);
        ASSERT_NE((HWND)NULL, hDlg);
        char sz[256] = "";
        GetDlgItemTextA(hDlg, IDC_ADDIN_EXPLAIN, sz, sizeof(sz));
        EXPECT_STREQ("Records every call it gets.", sz);
        HWND hList = GetDlgItem(hDlg, IDC_SIZE_PICKER);
        EXPECT_EQ(c.nEntries, (int)SendMessageA(hList, LB_GETCOUNT, 0, 0));
        EXPECT_EQ(c.nTop, GetPickerValue(hList));
        SetPickerValue(hList, c.nPick);
        SendMessageA(hDlg, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(c.nSizeAfterOk, p->nIconSize);
        DestroyWindow(hDlg);
        DeleteAllItems(0);
    }
}

TEST_F(AddInAboutTest, TheAddInPaintsItsFaceAndTheSizeEntries)
{
    ITEM* p = Add(0, Module("zvrec", "face.kpx"), "size=1 paint=0x0000FF", 20);
    Show(0);
    ClearCalls();
    HWND hDlg = Open(p);
    ASSERT_NE((HWND)NULL, hDlg);
    ShowWindow(hDlg, SW_SHOWNA);
    UpdateWindow(hDlg);
    PumpFor(100);
    std::vector<std::string> paints = CallsOf("face.kpx", "KPXPaint");
    // The face at 32 pixels one pixel right of the marker, and the picker's entry 20 at 20.
    RECT rc;
    GetWindowRect(GetDlgItem(hDlg, IDC_ADDIN_FACE), &rc);
    MapWindowPoints(HWND_DESKTOP, hDlg, (POINT*)&rc, 2);
    std::string face = "KPXPaint " + std::to_string(rc.left + 1) + "," + std::to_string(rc.top) +
                       "," + std::to_string(rc.left + 33) + "," + std::to_string(rc.top + 32) +
                       " pressed=0";
    EXPECT_TRUE(Contains(paints, face)) << face;
    EXPECT_TRUE(Contains(paints, "KPXPaint 0,0,20,20 pressed=0"));
    char sz[64] = "";
    GetDlgItemTextA(hDlg, IDC_SIZE_LABEL, sz, sizeof(sz));
    EXPECT_EQ("20" + String(IDS_SIZE_UNIT), std::string(sz));
    SendMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(20, p->nIconSize);
    DestroyWindow(hDlg);
}

TEST(AddInAboutTemplate, BothModulesHaveItWithEveryControl)
{
    for (const char* lpModule : { "ZORUVUSB.001", "ZORUVUSB.081" }) {
        SCOPED_TRACE(lpModule);
        HMODULE h = LoadLibraryExA(lpModule, NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE((HMODULE)NULL, h);
        HWND hDlg = CreateDialogParamA(h, ZV_ADDINABOUT_TEMPLATE, NULL, NoDlgProc, 0);
        ASSERT_NE((HWND)NULL, hDlg);
        for (int id : { IDC_ADDIN_EXPLAIN, IDC_SIZE_PICKER, IDC_SIZE_LABEL, IDC_ADDIN_FACE, IDOK, IDCANCEL })
            EXPECT_NE((HWND)NULL, GetDlgItem(hDlg, id)) << id;
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hDlg, IDC_ADDIN_FACE)));
        DestroyWindow(hDlg);
        char sz[512] = "";
        // The notices go through a 256-byte buffer.
        for (UINT id : { IDS_ADDIN_FAULTED, IDS_ADDIN_FAULTED_CAPTION, IDS_ADDIN_BUSY, IDS_ADDIN_LEAKING }) {
            int cch = LoadStringA(h, id, sz, sizeof(sz));
            EXPECT_GT(cch, 0) << id;
            EXPECT_LT(cch, 255) << id;
        }
        FreeLibrary(h);
    }
}

} // namespace

// ---- The add-ins that come with the bar -----------------------------------------------------

namespace {

// One of the bar's own add-ins, loaded on its own and called through its entry points.
class SampleAddIn {
public:
    explicit SampleAddIn(const char* lpName) : m_h(LoadLibraryA((BinDir() + "\\" + lpName).c_str())) {}
    ~SampleAddIn()
    {
        if (m_h != NULL)
            FreeLibrary(m_h);
    }
    SampleAddIn(const SampleAddIn&) = delete;
    SampleAddIn& operator=(const SampleAddIn&) = delete;
    template <typename T> T Proc(const char* lpName) const
    {
        return (T)(void*)GetProcAddress(m_h, lpName);
    }
    bool Ok() const { return m_h != NULL; }
    LONG Init(DWORD dwCountry, KPXINITBLOCK* lpBlock, HWND hwndButton, const char* lpParam = "")
    {
        ZeroMemory(lpBlock, sizeof(*lpBlock));
        return Proc<KPXINITPROC>("KPXInit")(lpBlock, lpParam, App.hwndBar, hwndButton, dwCountry);
    }
    std::string Text(const char* lpEntry) const
    {
        std::vector<char> buf(KPX_TEXT_BUFFER, '\0');
        Proc<KPXTEXTPROC>(lpEntry)(buf.data());
        return buf.data();
    }
    std::string MenuText(UINT i) const
    {
        char sz[KPX_MENU_TEXT_BUFFER] = "";
        Proc<KPXGETMENUSTRINGPROC>("KPXGetMenuString")(i, sz);
        return sz;
    }

private:
    HMODULE m_h;
};

bool HasBeyondAscii(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return (unsigned char)c >= 0x80; });
}

// A Japanese text as the add-in hands it over in this process's ANSI code page: Japanese
// characters where that is UTF-8 or 932; in any other (1252 here) each comes as '?', and no
// byte of the UTF-8 it was compiled in gets through.
bool IsJapaneseInAnsi(const std::string& s)
{
    UINT uCodePage = GetACP();
    if (uCodePage != CP_UTF8 && uCodePage != 932)
        return s.find('?') != std::string::npos && !HasBeyondAscii(s);
    WCHAR sz[KPX_TEXT_BUFFER];
    int cch = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, s.c_str(), -1, sz, KPX_TEXT_BUFFER);
    return cch > 0 && std::any_of(sz, sz + cch, [](WCHAR ch) { return ch >= 0x3040 && ch <= 0x9FFF; });
}

} // namespace

TEST_F(AddInTest, TheSampleAddInsSpeakTheLanguageOfTheCountryCode)
{
    struct Case {
        const char* lpName;
        LONG lTimer;
        LONG lTicks;
        UINT uMenus;
    } cases[] = { { "clock.kpx", 1, 1, 1 }, { "meter.kpx", 1, 2, 1 }, { "clipdrop.kpx", 0, 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        SampleAddIn addIn(c.lpName);
        ASSERT_TRUE(addIn.Ok());
        for (const char* lpEntry : { "KPXInit", "KPXTerminate", "KPXCommand", "KPXPaint",
                                     "KPXGetTitle", "KPXGetExplainMsg" })
            EXPECT_NE(nullptr, addIn.Proc<void*>(lpEntry)) << lpEntry;
        // The drop target has no menu of its own.
        EXPECT_EQ(c.uMenus != 0, addIn.Proc<void*>("KPXGetMenuCount") != nullptr);
        std::string title[2], explanation[2], menu[2];
        int n = 0;
        for (DWORD dwCountry : { 1u, 81u }) {
            KPXINITBLOCK block;
            EXPECT_EQ(0, addIn.Init(dwCountry, &block, App.hwndBar));
            EXPECT_EQ(c.lTimer, block.lWantTimer);
            EXPECT_EQ(c.lTicks, block.lTimerTicks);
            EXPECT_EQ(KPX_SIZABLE, block.lSizeFlags);
            if (c.uMenus != 0) {
                EXPECT_EQ(c.uMenus, addIn.Proc<KPXGETMENUCOUNTPROC>("KPXGetMenuCount")());
            }
            title[n] = addIn.Text("KPXGetTitle");
            explanation[n] = addIn.Text("KPXGetExplainMsg");
            menu[n] = c.uMenus ? addIn.MenuText(0) : "";
            n++;
        }
        EXPECT_FALSE(HasBeyondAscii(title[0]) || HasBeyondAscii(explanation[0]) ||
                     HasBeyondAscii(menu[0]));
        EXPECT_TRUE(IsJapaneseInAnsi(title[1]) && IsJapaneseInAnsi(explanation[1]));
        EXPECT_EQ(c.uMenus != 0, IsJapaneseInAnsi(menu[1]));
        EXPECT_FALSE(title[0].empty() || explanation[0].empty());
    }
}

TEST_F(AddInTest, TheClockShowsTheSecondsAndSwitchesToTwelveHours)
{
    SampleAddIn clock("clock.kpx");
    ASSERT_TRUE(clock.Ok());
    KPXINITBLOCK block;
    ASSERT_EQ(0, clock.Init(1, &block, App.hwndBar));
    auto paint = clock.Proc<KPXPAINTPROC>("KPXPaint");
    auto command = clock.Proc<KPXCOMMANDPROC>("KPXCommand");
    // Two faces in different seconds differ.
    Canvas first(32, 32, kMarker), second(32, 32, kMarker);
    RECT rc = { 0, 0, 32, 32 };
    SYSTEMTIME st;
    GetLocalTime(&st);
    WORD wSecond = st.wSecond;
    paint(first.hdc, &rc, FALSE);
    ASSERT_TRUE(PumpUntil([&] { GetLocalTime(&st); return st.wSecond != wSecond; }, 3000));
    paint(second.hdc, &rc, FALSE);
    EXPECT_NE(first.Pixels(), second.Pixels());
    first.ExpectBalanced();
    EXPECT_EQ(KPX_RESULT_REPAINT, command(KPX_CMD_TIMER, 0));
    EXPECT_EQ("12-&Hour Clock", clock.MenuText(0));
    // The choice asks to be kept with the item, as the text the next start is given.
    EXPECT_EQ(KPX_RESULT_REPAINT | KPX_RESULT_KEEP_PARAM, command(KPX_CMD_MENU, 0));
    EXPECT_EQ("24-&Hour Clock", clock.MenuText(0));
    EXPECT_EQ("12", clock.Text("KPXGetParam"));
    ASSERT_EQ(0, clock.Init(1, &block, App.hwndBar, "12"));
    EXPECT_EQ("24-&Hour Clock", clock.MenuText(0));
    command(KPX_CMD_MENU, 0);
    EXPECT_EQ("24", clock.Text("KPXGetParam"));
    ASSERT_EQ(0, clock.Init(1, &block, App.hwndBar, "24"));
    EXPECT_EQ("12-&Hour Clock", clock.MenuText(0));
    // The title is the long date.
    GetLocalTime(&st);
    std::string title = clock.Text("KPXGetTitle");
    EXPECT_NE(std::string::npos, title.find(", " + std::to_string(st.wYear))) << title;
    EXPECT_NE(std::string::npos, title.find(" " + std::to_string(st.wDay) + ",")) << title;
}

// Both lines of the clock fit its face, at every size the user may pick, in both clocks and
// both languages: the outermost columns above the seconds line stay the background, and both
// halves hold text.
TEST_F(AddInTest, TheClockFitsItsFace)
{
    const DWORD kBack = 0x102030;    // RGB(16, 32, 48)
    SampleAddIn clock("clock.kpx");
    ASSERT_TRUE(clock.Ok());
    auto paint = clock.Proc<KPXPAINTPROC>("KPXPaint");
    for (DWORD dwCountry : { 1u, 81u }) {
        for (const char* lpParam : { "24", "12" }) {
            KPXINITBLOCK block;
            ASSERT_EQ(0, clock.Init(dwCountry, &block, App.hwndBar, lpParam));
            for (int nSize : { 16, 20, 24, 28, 32 }) {
                SCOPED_TRACE("country " + std::to_string(dwCountry) + ", " + lpParam +
                             "-hour, " + std::to_string(nSize) + " pixels");
                Canvas face(nSize, nSize, kMarker);
                RECT rc = { 0, 0, nSize, nSize };
                paint(face.hdc, &rc, FALSE);
                face.ExpectBalanced();
                int nBar = nSize >= 16 ? 2 : 1;
                int nTextRows = nSize - nBar;
                for (int x : { 0, nSize - 1 })
                    for (int y = 0; y < nTextRows; y++)
                        ASSERT_EQ(kBack, face.Pixel(x, y)) << "text cut at x " << x << ", y " << y;
                for (int nHalf = 0; nHalf < 2; nHalf++) {
                    auto px = face.Pixels(0, nHalf * nTextRows / 2, nSize, nTextRows / 2);
                    EXPECT_GT(std::count_if(px.begin(), px.end(), [&](DWORD p) { return p != kBack; }),
                              nSize / 2) << (nHalf ? "bottom" : "top") << " line missing";
                }
            }
        }
    }
}

// The clock's menu entry switches it and the bar keeps the choice in the item's parameter
// text, in the INI at once: the clock comes back with it after a section switch and after a
// restart.
TEST_F(AddInTest, TheClocksChoiceIsKeptAcrossASwitchAndARestart)
{
    auto clockEntry = [](const ITEM* p) {
        for (const auto& e : Menu(p).entries)
            if (e.first == IDM_ADDIN_FIRST)
                return e.second;
        return std::string("(no entry)");
    };
    ITEM* p = Add(0, BinDir() + "\\clock.kpx", "");
    Show(0);
    ASSERT_EQ("12-&Hour Clock", clockEntry(p));
    SendMessageA(Button(p), WM_COMMAND, IDM_ADDIN_FIRST, 0);
    EXPECT_STREQ("12", ItemText(p->texts.szParam));
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_NE(std::string::npos, ReadIniText().find("clock.kpx,12,")) << ReadIniText();

    SwitchSection(1);
    SwitchSection(0);
    p = GetFirstItem(0);
    ASSERT_TRUE(p != NULL && Button(p) != NULL);
    EXPECT_EQ("24-&Hour Clock", clockEntry(p)) << "the switch lost the 12-hour clock";

    SwitchSection(1);
    ASSERT_EQ(ZV_OK, SaveIniNow());
    ResetItemStore();
    ReopenIni();
    LoadItems(1, NULL, NULL);
    Show(0);
    p = GetFirstItem(0);
    ASSERT_TRUE(p != NULL && Button(p) != NULL);
    EXPECT_EQ("24-&Hour Clock", clockEntry(p)) << "the restart lost the 12-hour clock";
    SendMessageA(Button(p), WM_COMMAND, IDM_ADDIN_FIRST, 0);
    EXPECT_STREQ("24", ItemText(p->texts.szParam));
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_NE(std::string::npos, ReadIniText().find("clock.kpx,24,")) << ReadIniText();
}

TEST_F(AddInTest, TheDropTargetPutsEachPathOnALineOfTheClipboard)
{
    SampleAddIn drop("clipdrop.kpx");
    ASSERT_TRUE(drop.Ok());
    KPXINITBLOCK block;
    ASSERT_EQ(0, drop.Init(1, &block, App.hwndBar));
    EXPECT_EQ(0, drop.Proc<KPXCOMMANDPROC>("KPXCommand")(
                     KPX_CMD_DROP, (LPARAM) "\"C:\\a b\\one.txt\" C:\\two.txt  \"C:\\x\\three four\""));
    std::string text;
    ASSERT_TRUE(OpenClipboard(NULL));
    HANDLE h = GetClipboardData(CF_TEXT);
    if (h != NULL) {
        text = (const char*)GlobalLock(h);
        GlobalUnlock(h);
    }
    CloseClipboard();
    EXPECT_EQ("C:\\a b\\one.txt\r\nC:\\two.txt\r\nC:\\x\\three four", text);
    EXPECT_EQ("3 file paths copied to the clipboard", drop.Text("KPXGetTitle"));
}

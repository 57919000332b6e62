// The bar on screen: docking, the position filter, dragging, and the button windows' layout
// and section switches. Screen: 1024 by 768 (tools/test's Xvfb).
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "resource.h"
#include "testutil.h"
#include <map>
#include <vector>

namespace {

class BarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        DeleteIni();
        ASSERT_TRUE(OpenBarForTests());
        App.hbmLogoSmall = LoadBitmapA(App.hModule, "LOGOSMLBMP");
        exe = BinDir() + "\\ZORUVU.EXE";
    }
    void TearDown() override
    {
        CloseBarForTests();
        DeleteObject(App.hbmLogoSmall);
        CloseAppForItems();
        DeleteIni();
    }
    RECT BarRect()
    {
        RECT rc;
        GetWindowRect(App.hwndBar, &rc);
        return rc;
    }
    ZVSTATUS AddProgram(WORD s, int size = 32)
    {
        ITEMDEF def = ProgramDef(exe.c_str(), "", size);
        return AddItem(s, &def);
    }
    ZVSTATUS AddSpacer(WORD s)
    {
        ITEMDEF def = SpacerDef();
        return AddItem(s, &def);
    }
    static HWND Button(const ITEM* p) { return GetButtonView(GetItemIndex(p))->hwnd; }
    // Button windows of the section shown in list order, as bar client rectangles.
    std::vector<RECT> ButtonRects()
    {
        std::vector<RECT> rects;
        for (ITEM* p = GetFirstItem(Settings.wCurrentSection); p; p = p->lpNext) {
            RECT rc;
            GetWindowRect(Button(p), &rc);
            MapWindowPoints(NULL, App.hwndBar, (POINT*)&rc, 2);
            rects.push_back(rc);
            const RECT& rcLayout = GetButtonRects()[GetItemIndex(p)];
            EXPECT_TRUE(EqualRect(&rc, &rcLayout) || IsSpacerItem(p)) << "the layout's place is the window's";
        }
        return rects;
    }
    std::string exe;
};

TEST_F(BarTest, PlaceBarDocksAtTheEdge)
{
    int cyFull = GetSystemMetrics(SM_CYFULLSCREEN);
    struct Case { BOOL keepIme, left; int storedX, storedY; RECT expected; } cases[] = {
        { TRUE, FALSE, -1, -1, { 983, -1, 1024, -1 + cyFull } },
        { FALSE, FALSE, -1, -1, { 983, -1, 1024, 769 } },     // 770 high
        { TRUE, TRUE, -1, -1, { 0, -1, 41, 703 } },          // 704 high
        { TRUE, FALSE, 500, 120, { 983, 120, 1024, 120 + cyFull } },   // y is kept
        { TRUE, TRUE, 983, -1, { 0, -1, 41, 703 } },         // a stale right edge on the left side
        { FALSE, FALSE, -1, 5000, { 983, 734, 1024, 1504 } }, // a top below the screen: back on it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keepIme << c.left << " x " << c.storedX);
        Settings.fKeepIMELine = c.keepIme;
        Settings.fPlaceLeftSide = c.left;
        Settings.nWindowPosX = c.storedX;
        Settings.nWindowPosY = c.storedY;
        PlaceBar();
        RECT rc = BarRect();
        EXPECT_EQ(c.expected.left, rc.left);
        EXPECT_EQ(c.expected.top, rc.top);
        EXPECT_EQ(c.expected.right, rc.right);
        EXPECT_EQ(c.expected.bottom, rc.bottom);
        EXPECT_EQ(c.expected.left, Settings.nWindowPosX);
        EXPECT_TRUE(IsWindowVisible(App.hwndBar));
    }
}

// The monitor the settings name while it is there (under Wine here only the primary one),
// else the primary one.
TEST_F(BarTest, ARememberedMonitorThatIsGoneGivesThePrimaryOne)
{
    MONITORINFOEXA mi;
    ZeroMemory(&mi, sizeof(mi));
    mi.cbSize = sizeof(mi);
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({ 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &mi));
    const char* const aNames[] = { "", mi.szDevice, "\\\\.\\DISPLAY9" };
    for (const char* lpName : aNames) {
        SCOPED_TRACE(lpName);
        lstrcpynA(Settings.szMonitor, lpName, sizeof(Settings.szMonitor));
        Settings.fPlaceLeftSide = FALSE;
        Settings.nWindowPosY = -1;
        PlaceBar();
        RECT rc = BarRect();
        EXPECT_EQ(mi.rcMonitor.right, rc.right);
        EXPECT_EQ(mi.rcMonitor.top - 1, rc.top);
        EXPECT_STREQ(lpName, Settings.szMonitor) << "the name is kept for when it comes back";
    }
}

// Another program's app bar: a hidden window of this process registered with the shell,
// asking where a strip at an edge would go.
class OtherAppBar {
public:
    OtherAppBar()
    {
        m_hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, "Static", "zv other app bar", WS_POPUP, 0, 0, 10,
                                 10, NULL, NULL, GetModuleHandleA(NULL), NULL);
        APPBARDATA data = Data();
        m_fRegistered = m_hwnd != NULL && SHAppBarMessage(ABM_NEW, &data) != 0;
    }
    ~OtherAppBar()
    {
        APPBARDATA data = Data();
        if (m_fRegistered)
            SHAppBarMessage(ABM_REMOVE, &data);
        DestroyWindow(m_hwnd);
    }
    OtherAppBar(const OtherAppBar&) = delete;
    OtherAppBar& operator=(const OtherAppBar&) = delete;
    bool Ok() const { return m_fRegistered; }
    // Where the shell would put a 30-pixel strip at the edge of the 1024x768 screen.
    RECT Query(UINT uEdge)
    {
        APPBARDATA data = Data();
        data.uEdge = uEdge;
        SetRect(&data.rc, uEdge == ABE_LEFT ? 0 : 994, 0, uEdge == ABE_LEFT ? 30 : 1024, 768);
        SHAppBarMessage(ABM_QUERYPOS, &data);
        return data.rc;
    }

    // Where the shell would put a strip at each edge now, asked by an app bar of its own:
    // the screen's edges, unless app bars of programs killed earlier in the session hold them.
    static void FreeEdges(int* pnLeft, int* pnRight)
    {
        OtherAppBar probe;
        *pnLeft = probe.Query(ABE_LEFT).left;
        *pnRight = probe.Query(ABE_RIGHT).right;
    }

private:
    APPBARDATA Data() const
    {
        APPBARDATA data;
        ZeroMemory(&data, sizeof(data));
        data.cbSize = sizeof(data);
        data.hWnd = m_hwnd;
        return data;
    }
    HWND m_hwnd = NULL;
    bool m_fRegistered = false;
};

// With "adjust maximized windows" on, the bar is the shell's app bar for its edge: another
// app bar asking for that edge is put beside the strip the bar stays in (its column; the tab
// area too while pinned), the other edge stays free, and the setting switched off gives the
// edge back.
TEST_F(BarTest, ReservesItsEdgeAsTheShellsAppBar)
{
    int nLeft, nRight;
    OtherAppBar::FreeEdges(&nLeft, &nRight);
    Settings.fAdjustMinMax = TRUE;
    Settings.fAlwaysShowTab = FALSE;
    PlaceBar();
    KeepAppBar();
    ASSERT_TRUE(IsAppBarRegistered());
    OtherAppBar other;
    ASSERT_TRUE(other.Ok());
    EXPECT_EQ(nRight - ZV_COLUMN_WIDTH, other.Query(ABE_RIGHT).right) << "not beside the column";
    EXPECT_EQ(nLeft, other.Query(ABE_LEFT).left);

    Settings.fAlwaysShowTab = TRUE;     // pinned: the tab area stays, so it is reserved too
    DockBar(61, -1, 770, NULL, SWP_NOZORDER);
    EXPECT_EQ(nRight - 61, other.Query(ABE_RIGHT).right);

    Settings.fAlwaysShowTab = FALSE;
    Settings.fPlaceLeftSide = TRUE;
    PlaceBar();
    EXPECT_EQ(nRight, other.Query(ABE_RIGHT).right) << "the old edge still held";
    EXPECT_EQ(nLeft + ZV_COLUMN_WIDTH, other.Query(ABE_LEFT).left);

    Settings.fAdjustMinMax = FALSE;
    PlaceBar();
    EXPECT_FALSE(IsAppBarRegistered());
    EXPECT_EQ(nLeft, other.Query(ABE_LEFT).left);
    // The bar's timer takes the setting back on by itself. (The shell puts an app bar beside
    // those registered before it: a new one asks.)
    Settings.fAdjustMinMax = TRUE;
    SendMessageA(App.hwndBar, WM_TIMER, 1, 0);
    EXPECT_TRUE(IsAppBarRegistered());
    OtherAppBar later;
    ASSERT_TRUE(later.Ok());
    EXPECT_EQ(nLeft + ZV_COLUMN_WIDTH, later.Query(ABE_LEFT).left);
}

// A stand-in for the shell's app bar negotiation, as Windows documents it and Wine's shell
// does it: app bars registered earlier keep their strips, and a later one asking for the
// edge gets its strip's edge moved beside them (only that edge: the other one may stay
// where it was asked for).
struct StandInShell {
    static int nHeldLeft, nHeldRight;     // strips other app bars hold at each edge
    static int nSetPos;
    static UINT_PTR Message(DWORD dwMessage, APPBARDATA* lpData)
    {
        switch (dwMessage) {
        case ABM_QUERYPOS:
        case ABM_SETPOS:
            if (lpData->uEdge == ABE_LEFT)
                lpData->rc.left = nHeldLeft;
            else
                lpData->rc.right = 1024 - nHeldRight;
            if (dwMessage == ABM_SETPOS)
                nSetPos++;
            return TRUE;
        default:
            return TRUE;
        }
    }
};
int StandInShell::nHeldLeft, StandInShell::nHeldRight, StandInShell::nSetPos;

// The bar docks in the strip the shell grants: beside another app bar held at its edge before
// it registered, on either side, and it follows when the shell tells of a change; without
// the setting it docks at the edge again.
TEST_F(BarTest, DocksInTheStripTheShellGrants)
{
    BARSHELLPROC lpfnBefore = g_lpfnAppBarMessage;
    g_lpfnAppBarMessage = StandInShell::Message;
    struct Restore {
        BARSHELLPROC lpfn;
        ~Restore() { RemoveAppBar(); g_lpfnAppBarMessage = lpfn; }
    } restore{ lpfnBefore };
    Settings.fAdjustMinMax = TRUE;
    Settings.fAlwaysShowTab = FALSE;
    struct Step { const char* name; BOOL fLeft; int nHeldLeft, nHeldRight; bool fNotice; int left; } steps[] = {
        { "held at the right before", FALSE, 0, 60, false, 1024 - 60 - 41 },
        { "the other bar grows", FALSE, 0, 100, true, 1024 - 100 - 41 },
        { "the other bar gone", FALSE, 0, 0, true, 1024 - 41 },
        { "held at the left", TRUE, 50, 0, false, 50 },
        { "the left one gone", TRUE, 0, 0, true, 0 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        StandInShell::nHeldLeft = step.nHeldLeft;
        StandInShell::nHeldRight = step.nHeldRight;
        if (step.fNotice) {
            SendMessageA(App.hwndBar, ZV_WM_APPBAR, ABN_POSCHANGED, 0);
        } else {
            RemoveAppBar();
            Settings.fPlaceLeftSide = step.fLeft;
            PlaceBar();
            KeepAppBar();
            ASSERT_TRUE(IsAppBarRegistered());
        }
        RECT rc = BarRect();
        EXPECT_EQ(step.left, rc.left);
        EXPECT_EQ(41, rc.right - rc.left);
        EXPECT_EQ(step.left, Settings.nWindowPosX);
        // Docked again for any reason, it stays in its strip.
        PlaceBar();
        rc = BarRect();
        EXPECT_EQ(step.left, rc.left) << "docked again";
    }

    StandInShell::nHeldLeft = 50;
    SendMessageA(App.hwndBar, ZV_WM_APPBAR, ABN_POSCHANGED, 0);
    ASSERT_EQ(50, BarRect().left);
    Settings.fAdjustMinMax = FALSE;
    PlaceBar();
    EXPECT_FALSE(IsAppBarRegistered());
    EXPECT_EQ(0, BarRect().left) << "no app bar: at the edge";
}

// The edge is given back on every way out: the session ending, the process crashing, the
// bar closed.
TEST_F(BarTest, EveryWayOutGivesTheEdgeBack)
{
    int nLeft, nRight;
    OtherAppBar::FreeEdges(&nLeft, &nRight);
    struct Way { const char* name; void (*lpfnOut)(); } ways[] = {
        { "end of session", [] { SendMessageA(App.hwndBar, WM_ENDSESSION, TRUE, 0); } },
        { "crash", [] { EXPECT_EQ(EXCEPTION_CONTINUE_SEARCH, OnBarCrash(NULL)); } },
        { "closed", [] { SendMessageA(App.hwndBar, WM_CLOSE, 0, 0); } },     // the last: it goes
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Settings.fAdjustMinMax = TRUE;
        Settings.fPlaceLeftSide = FALSE;
        PlaceBar();
        KeepAppBar();
        OtherAppBar other;
        ASSERT_TRUE(other.Ok());
        ASSERT_EQ(nRight - ZV_COLUMN_WIDTH, other.Query(ABE_RIGHT).right);
        way.lpfnOut();
        EXPECT_FALSE(IsAppBarRegistered());
        EXPECT_EQ(nRight, other.Query(ABE_RIGHT).right) << "the edge is still reserved";
    }
}

// A full-screen program in front: the topmost bar steps back behind it, and comes forward
// again when it is gone.
TEST_F(BarTest, StepsBackBehindAFullScreenProgram)
{
    Settings.fAdjustMinMax = TRUE;
    PlaceBar();
    KeepAppBar();
    ASSERT_TRUE(IsAppBarRegistered());
    ASSERT_TRUE(GetWindowLongA(App.hwndBar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SendMessageA(App.hwndBar, ZV_WM_APPBAR, ABN_FULLSCREENAPP, TRUE);
    EXPECT_FALSE(GetWindowLongA(App.hwndBar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SendMessageA(App.hwndBar, ZV_WM_APPBAR, ABN_FULLSCREENAPP, FALSE);
    EXPECT_TRUE(GetWindowLongA(App.hwndBar, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(BarTest, TopmostFollowsTheSetting)
{
    PlaceBar();
    EXPECT_TRUE(GetWindowLongA(App.hwndBar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    Settings.fAlwaysOnTop = FALSE;
    PlaceBar();
    EXPECT_FALSE(GetWindowLongA(App.hwndBar, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(BarTest, OthersCannotMoveOrSizeItButMayReorderIt)
{
    PlaceBar();
    RECT before = BarRect();
    SetWindowPos(App.hwndBar, NULL, 100, 100, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    MoveWindow(App.hwndBar, 10, 10, 50, 50, TRUE);
    RECT after = BarRect();
    EXPECT_TRUE(EqualRect(&before, &after));
    SetWindowPos(App.hwndBar, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(GetWindowLongA(App.hwndBar, GWL_EXSTYLE) & WS_EX_TOPMOST) << "z-order may change";
    after = BarRect();
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(-1, Settings.nWindowPosY);
}

TEST_F(BarTest, DragSlidesVerticallyWithinItsLimits)
{
    PlaceBar();
    int limitTop = Geometry.nBarHeight - 36;
    auto dragTo = [](int x, int y) {
        SetCursorPos(x, y);
        SendMessageA(App.hwndBar, WM_MOUSEMOVE, 0, 0);
    };
    SetCursorPos(1003, 20);
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_BEGINDRAG, 0);
    EXPECT_EQ(App.hwndBar, GetCapture());
    dragTo(1003, 120);
    EXPECT_EQ(99, BarRect().top) << "the grabbed point stays under the cursor";
    EXPECT_EQ(983, BarRect().left);
    dragTo(900, 220);    // sideways is ignored
    EXPECT_EQ(199, BarRect().top);
    EXPECT_EQ(983, BarRect().left);
    dragTo(1003, 767);
    EXPECT_EQ(limitTop, BarRect().top) << "stops at bar height - 36";
    dragTo(1003, 0);
    EXPECT_EQ(-1, BarRect().top);
    dragTo(1003, 300);
    EXPECT_EQ(279, BarRect().top);
    EXPECT_EQ(279, Settings.nWindowPosY);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), BarRect().bottom - BarRect().top) << "size kept";
    SendMessageA(App.hwndBar, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ((HWND)NULL, GetCapture());
    dragTo(1003, 500);
    EXPECT_EQ(279, BarRect().top) << "no drag after the button is up";

    WriteSettings();
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ("279", IniValue("Startup", "WindowPos_Y"));
}

// The button windows stand where the layout puts them (the layout itself: test_layout).
TEST_F(BarTest, LayoutPlacesButtonsDownTheColumn)
{
    struct Case {
        const char* name; WORD align; WORD blank; std::vector<int> sizes;  // -1 spacer
        std::vector<RECT> expected;
    } cases[] = {
        { "three 32", 1, 0, { 32, 32, 32 }, { { 1, 35, 38, 72 }, { 1, 71, 38, 108 }, { 1, 107, 38, 144 } } },
        { "spacer first, gap 4, right", 2, 4, { -1, 16 }, { { 1, 36, 38, 52 }, { 18, 56, 39, 77 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetItemStore();
        Settings.wIconAlign = c.align;
        Settings.wDxpBlank = c.blank;
        for (int size : c.sizes)
            ASSERT_EQ(ZV_OK, size < 0 ? AddSpacer(0) : AddProgram(0, size));
        MakeButtonWindows();
        LayoutItems();
        std::vector<RECT> got = ButtonRects();
        ASSERT_EQ(c.expected.size(), got.size());
        for (size_t i = 0; i < got.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.expected[i].left, got[i].left);
            EXPECT_EQ(c.expected[i].top, got[i].top);
            EXPECT_EQ(c.expected[i].right, got[i].right);
            EXPECT_EQ(c.expected[i].bottom, got[i].bottom);
        }
    }
}

// The system telling the bar of another scale (the bar moved to another monitor): the bar
// docks again at once with its column, top area and buttons at that scale, and back.
TEST_F(BarTest, ADpiChangeLaysTheBarOutAgain)
{
    Settings.fAlwaysShowTab = FALSE;
    PlaceBar();
    ASSERT_EQ(ZV_OK, AddProgram(0, 32));
    ASSERT_EQ(ZV_OK, AddProgram(0, 32));
    MakeButtonWindows();
    LayoutItems();
    struct Step { int dpi; int width; std::vector<RECT> buttons; } steps[] = {
        { 144, 62, { { 1, 53, 57, 109 }, { 1, 108, 57, 164 } } },
        { 192, 82, { { 2, 70, 76, 144 }, { 2, 143, 76, 217 } } },
        { 96, 41, { { 1, 35, 38, 72 }, { 1, 71, 38, 108 } } },
    };
    std::map<int, int> tabWidths;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.dpi);
        RECT rcSuggested = BarRect();
        SendMessageA(App.hwndBar, ZV_WM_DPICHANGED, MAKEWPARAM(step.dpi, step.dpi), (LPARAM)&rcSuggested);
        EXPECT_EQ(step.dpi, BarDpi());
        RECT rc = BarRect();
        EXPECT_EQ(step.width, rc.right - rc.left);
        EXPECT_EQ(1024, rc.right) << "docked at the edge";
        tabWidths[step.dpi] = GetTabWidth();
        std::vector<RECT> got = ButtonRects();
        ASSERT_EQ(step.buttons.size(), got.size());
        for (size_t i = 0; i < got.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(EqualRect(&step.buttons[i], &got[i]))
                << got[i].left << "," << got[i].top << "," << got[i].right << "," << got[i].bottom;
        }
    }
    // The tab area's font, and with it the tabs' width, follow the DPI too.
    EXPECT_LT(tabWidths[96], tabWidths[144]);
    EXPECT_LT(tabWidths[144], tabWidths[192]);
}

// Another program may post any number as a DPI change: one no monitor has leaves the bar, its
// buttons and its DPI as they were.
TEST_F(BarTest, ADpiNoMonitorHasChangesNothing)
{
    Settings.fAlwaysShowTab = FALSE;
    PlaceBar();
    ASSERT_EQ(ZV_OK, AddProgram(0, 32));
    MakeButtonWindows();
    LayoutItems();
    int nDpi = BarDpi();
    RECT rcBar = BarRect();
    std::vector<RECT> buttons = ButtonRects();
    ASSERT_EQ(1u, buttons.size());
    const WPARAM aValues[] = { MAKEWPARAM(65535, 65535), MAKEWPARAM(0, 0), MAKEWPARAM(1, 1),
                               MAKEWPARAM(95, 95), MAKEWPARAM(481, 481), MAKEWPARAM(144, 65535),
                               MAKEWPARAM(65535, 144) };
    for (WPARAM wParam : aValues) {
        SCOPED_TRACE(testing::Message() << std::hex << wParam);
        RECT rcSuggested = rcBar;
        SendMessageA(App.hwndBar, ZV_WM_DPICHANGED, wParam, (LPARAM)&rcSuggested);
        PostMessageA(App.hwndBar, ZV_WM_DPICHANGED, wParam, (LPARAM)&rcSuggested);
        MSG msg;
        while (PeekMessageA(&msg, App.hwndBar, ZV_WM_DPICHANGED, ZV_WM_DPICHANGED, PM_REMOVE))
            DispatchMessageA(&msg);
        EXPECT_EQ(nDpi, BarDpi());
        RECT rc = BarRect();
        EXPECT_TRUE(EqualRect(&rcBar, &rc)) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
        std::vector<RECT> got = ButtonRects();
        ASSERT_EQ(1u, got.size());
        EXPECT_TRUE(EqualRect(&buttons[0], &got[0]));
    }
}

TEST_F(BarTest, ButtonsAreOwnerDrawnChildrenWithTheirIndex)
{
    ASSERT_EQ(ZV_OK, AddSpacer(0));
    ASSERT_EQ(ZV_OK, AddProgram(0));
    DeleteItem(0, 0);
    ASSERT_EQ(ZV_OK, AddProgram(0));     // reuses position 0, last in the list
    MakeButtonWindows();
    for (ITEM* p = GetFirstItem(0); p; p = p->lpNext) {
        HWND hwnd = Button(p);
        ASSERT_TRUE(IsWindow(hwnd));
        EXPECT_EQ(App.hwndBar, GetParent(hwnd));
        EXPECT_EQ(GetItemIndex(p), GetDlgCtrlID(hwnd));
        EXPECT_EQ((LONG)(WS_CHILD | WS_VISIBLE | BS_OWNERDRAW),
                  GetWindowLongA(hwnd, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | BS_OWNERDRAW));
        EXPECT_EQ((LONG_PTR)ButtonSubProc, GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
        EXPECT_NE((WNDPROC)NULL, GetButtonView(GetItemIndex(p))->lpfnOldProc);
        EXPECT_EQ(p, GetButtonItem(hwnd));
    }
    HWND first = Button(GetFirstItem(0));
    MakeButtonWindows();
    EXPECT_EQ(first, Button(GetFirstItem(0))) << "existing windows are kept";

    DeleteItemHandles();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ((HWND)NULL, Button(GetFirstItem(0)));
    EXPECT_EQ(2, CountItems(0)) << "records stay";
}

// A button lives as long as its item: releasing the item of the section shown takes its
// window, so a new item at the same position gets a window of its own. Items of another
// section leave the buttons shown alone.
TEST_F(BarTest, ButtonsGoWithTheirItems)
{
    ASSERT_EQ(ZV_OK, AddProgram(0));
    ASSERT_EQ(ZV_OK, AddProgram(0));
    ASSERT_EQ(ZV_OK, AddProgram(1));
    RebuildButtons();
    HWND hwnd0 = GetButtonView(0)->hwnd, hwnd1 = GetButtonView(1)->hwnd;
    ASSERT_TRUE(IsWindow(hwnd0) && IsWindow(hwnd1));

    DeleteItem(1, 0);
    EXPECT_TRUE(IsWindow(hwnd0)) << "another section's item";
    DeleteItem(0, 0);
    EXPECT_FALSE(IsWindow(hwnd0));
    EXPECT_EQ((HWND)NULL, GetButtonView(0)->hwnd);
    EXPECT_EQ((ITEM*)NULL, GetUsedItem(0, 0));
    ASSERT_EQ(ZV_OK, AddSpacer(0));      // position 0 again
    RebuildButtons();
    EXPECT_TRUE(IsWindow(GetButtonView(0)->hwnd));
    EXPECT_TRUE(IsWindow(hwnd1));
    EXPECT_EQ(hwnd1, GetButtonView(1)->hwnd);
    EXPECT_EQ(GetUsedItem(0, 1), GetButtonItem(hwnd1));

    ClearSection(0);
    EXPECT_FALSE(IsWindow(hwnd1));
    EXPECT_EQ((HWND)NULL, GetButtonView(0)->hwnd);
}

TEST_F(BarTest, StaleFacesAreCapturedAgain)
{
    ITEMDEF away = ProgramDef("Q:\\away\\tool.exe");
    ASSERT_EQ(ZV_OK, AddLoadedItem(0, &away, TRUE));
    ASSERT_EQ(ZV_OK, AddProgram(0));
    ITEM* lpAway = GetFirstItem(0);
    ITEM* lpHere = lpAway->lpNext;
    FACE old = lpHere->face;
    lpHere->dwFlags |= IF_FACESTALE;
    MakeButtonWindows();
    EXPECT_TRUE(lpAway->dwFlags & IF_FACESTALE) << "still no icon: retried next time";
    EXPECT_NE((HWND)NULL, Button(lpAway)) << "the button exists regardless";
    EXPECT_FALSE(lpHere->dwFlags & IF_FACESTALE);
    EXPECT_NE((HGLOBAL)NULL, lpHere->face.hBits);
    EXPECT_EQ(old.cbBits, lpHere->face.cbBits);

    // A capture that fails keeps the face the button shows, bits and all.
    ITEMDEF def = ProgramDef(exe.c_str());
    ASSERT_EQ(ZV_OK, AddItem(0, &def));
    ITEM* lpGone = GetLastItem(0);
    std::vector<BYTE> bits(lpGone->face.lpBits, lpGone->face.lpBits + lpGone->face.cbBits);
    ReplaceString(&lpGone->texts.szFile, "Q:\\gone\\tool.exe");
    lpGone->dwFlags |= IF_FACESTALE;
    MakeButtonWindows();
    EXPECT_TRUE(lpGone->dwFlags & IF_FACESTALE);
    ASSERT_NE((HGLOBAL)NULL, lpGone->face.hBits) << "the old face stays until a capture works";
    EXPECT_EQ(bits, std::vector<BYTE>(lpGone->face.lpBits, lpGone->face.lpBits + lpGone->face.cbBits));
}

TEST_F(BarTest, SwitchingSections)
{
    // Saves as the running bar makes them: the save timer, the save thread, its message.
    ReopenIni();
    ListenToIniSaves();
    ASSERT_EQ(ZV_OK, AddProgram(0));
    ASSERT_EQ(ZV_OK, AddSpacer(1));
    ASSERT_EQ(ZV_OK, AddSpacer(1));
    MakeButtonWindows();
    HWND first = Button(GetFirstItem(0));
    ASSERT_TRUE(IsWindow(first));

    SwitchSection(0);
    EXPECT_FALSE(IniExists()) << "the section shown: nothing, not even a settings write";
    EXPECT_EQ(first, Button(GetFirstItem(0)));

    SwitchSection(1);
    EXPECT_EQ(1, Settings.wCurrentSection);
    EXPECT_EQ(first, Button(GetFirstItem(1))) << "both sections fill position 0: the window stays";
    EXPECT_TRUE(IsWindow(Button(GetFirstItem(1)->lpNext)));
    EXPECT_EQ(53, GetButtonRects()[GetItemIndex(GetFirstItem(1)->lpNext)].top)
        << "laid out: a spacer starts one below";
    EXPECT_EQ(ButtonRects().size(), 2u) << "each window where the layout put it";
    EXPECT_FALSE(IniExists()) << "the switch does not wait for the disk";
    EXPECT_TRUE(PumpUntil([] { return IniValue("Startup", "CurrentSection") == "1"; }, 3000))
        << "the save timer has it written";

    // Whatever the task section held goes every time it is chosen, even when it is shown
    // already (a task item is never a spacer).
    auto taskSpacers = [] {
        int n = 0;
        for (ITEM* p = GetFirstItem(ZV_TASK_SECTION); p; p = p->lpNext)
            n += IsSpacerItem(p);
        return n;
    };
    ASSERT_EQ(ZV_OK, AddSpacer(ZV_TASK_SECTION));
    SwitchSection(ZV_TASK_SECTION);
    EXPECT_EQ(ZV_TASK_SECTION, Settings.wCurrentSection);
    EXPECT_TRUE(PumpUntil([] { return IniValue("Startup", "CurrentSection") == "5"; }, 3000));
    EXPECT_EQ(0, taskSpacers());
    ASSERT_EQ(ZV_OK, AddSpacer(ZV_TASK_SECTION));
    SwitchSection(ZV_TASK_SECTION);
    EXPECT_EQ(0, taskSpacers()) << "chosen again: what it held goes again";
    EXPECT_EQ(2, CountItems(1)) << "the user sections keep their items";
}

// A window kept across a switch shows the item of the section now shown; a position the new
// section leaves empty loses its window, and one it fills anew gets one.
TEST_F(BarTest, KeptButtonWindowsShowTheNewSectionsItems)
{
    PlaceBar();
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(ZV_OK, AddProgram(0));
    ASSERT_EQ(ZV_OK, AddSpacer(1));
    ASSERT_EQ(ZV_OK, AddProgram(1, 16));
    RebuildButtons();
    // Pixels of the button at position 0 that are neither the light grey of its face nor
    // part of its frame.
    auto facePixels = [] {
        HWND hwnd = GetButtonView(0)->hwnd;
        UpdateWindow(hwnd);
        RECT rc;
        GetClientRect(hwnd, &rc);
        HDC hdc = GetDC(hwnd);
        int n = 0;
        for (int y = 3; y < rc.bottom - 3; y++)
            for (int x = 3; x < rc.right - 3; x++)
                n += GetPixel(hdc, x, y) != RGB(192, 192, 192);
        ReleaseDC(hwnd, hdc);
        return n;
    };
    HWND hwnd0 = GetButtonView(0)->hwnd, hwnd1 = GetButtonView(1)->hwnd;
    HWND hwnd2 = GetButtonView(2)->hwnd;
    ASSERT_GT(facePixels(), 100) << "the program's face";

    SwitchSection(1);
    EXPECT_EQ(hwnd0, GetButtonView(0)->hwnd);
    EXPECT_EQ(hwnd1, GetButtonView(1)->hwnd);
    EXPECT_FALSE(IsWindow(hwnd2)) << "section 2 has no third item";
    EXPECT_EQ(0, facePixels()) << "the spacer, painted over the program that was there";
    RECT rc;
    GetClientRect(hwnd1, &rc);
    EXPECT_EQ(21, rc.right) << "moved and sized for the 16-pixel item";
    ButtonRects();

    SwitchSection(0);
    EXPECT_EQ(hwnd0, GetButtonView(0)->hwnd);
    EXPECT_GT(facePixels(), 100);
    EXPECT_TRUE(IsWindow(GetButtonView(2)->hwnd));
    GetClientRect(hwnd1, &rc);
    EXPECT_EQ(37, rc.right);
    ButtonRects();
}

// A stand-in for the companion redraw utility: records the commands it is posted.
std::vector<LPARAM> g_minMax;

LRESULT CALLBACK RedrawUtilityProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == IDM_MINMAXSTATE)
        g_minMax.push_back(lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(BarTest, RedrawUtilityHearsTheStateAndSide)
{
    NotifyAdjustMinMax(1);    // nobody listening: nothing happens
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RedrawUtilityProc;
    wc.hInstance = App.hInstance;
    wc.lpszClassName = "ZimbrelApp";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND hwnd = CreateWindowA("ZimbrelApp", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, App.hInstance, NULL);
    g_minMax.clear();

    Settings.fPlaceLeftSide = TRUE;
    NotifyAdjustMinMax(1);
    Settings.fPlaceLeftSide = FALSE;
    NotifyAdjustMinMax(0);
    Settings.fAdjustMinMax = TRUE;
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_ASKMINMAX, 0);    // the utility asks again
    Settings.fAdjustMinMax = FALSE;
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_ASKMINMAX, 0);
    PumpFor(50);
    EXPECT_EQ((std::vector<LPARAM>{ MAKELPARAM(1, 1), MAKELPARAM(0, 0), MAKELPARAM(1, 0), MAKELPARAM(0, 0) }),
              g_minMax);
    DestroyWindow(hwnd);
    UnregisterClassA("ZimbrelApp", App.hInstance);
}

TEST_F(BarTest, PaintsItsFrameAndSmallLogo)
{
    PlaceBar();
    RepaintBar();
    PumpFor(50);
    HDC hdc = GetDC(App.hwndBar);
    RECT rc;
    GetClientRect(App.hwndBar, &rc);
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(hdc, 0, 300)) << "raised frame: white left";
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(hdc, 20, 0)) << "white top";
    EXPECT_EQ(RGB(128, 128, 128), GetPixel(hdc, rc.right - 1, 300)) << "grey right";
    EXPECT_EQ(RGB(128, 128, 128), GetPixel(hdc, 20, rc.bottom - 1)) << "grey bottom";

    // The small logo, copied as it is to (1, 1).
    HDC hdcLogo = CreateCompatibleDC(hdc);
    HGDIOBJ hOld = SelectObject(hdcLogo, App.hbmLogoSmall);
    BITMAP bm;
    GetObjectA(App.hbmLogoSmall, sizeof(bm), &bm);
    int nDiffer = 0;
    for (int y = 0; y < bm.bmHeight; y += 4)
        for (int x = 0; x < bm.bmWidth; x += 4)
            nDiffer += GetPixel(hdcLogo, x, y) != GetPixel(hdc, 1 + x, 1 + y);
    EXPECT_EQ(0, nDiffer);
    SelectObject(hdcLogo, hOld);
    DeleteDC(hdcLogo);
    ReleaseDC(App.hwndBar, hdc);
}

} // namespace

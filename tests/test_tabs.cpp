// The tab area: its place beside the button column, the pin, presses and drops on the tabs,
// and what a tab paints.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "views/ui/ui.h"
#include "resource.h"
#include "testutil.h"
#include <ole2.h>
#include "canvas.h"
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

class TabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        DeleteIni();
        ASSERT_TRUE(OpenBarForTests());
        Settings.fAlwaysShowTab = FALSE;
        PlaceBar();
        CreateTabs();
        for (HWND hwnd : Tabs.ahwndTab)
            ASSERT_NE((HWND)NULL, hwnd);
        ASSERT_NE((HWND)NULL, Tabs.hwndClip);
        ASSERT_FALSE(IsTabAreaShown());
        exe = BinDir() + "\\ZORUVU.EXE";
    }
    void TearDown() override
    {
        CloseBarForTests();
        CloseAppForItems();
        DeleteIni();
    }
    // A window's rectangle inside the bar (the bar has no frame: its client area).
    static RECT InBar(HWND hwnd)
    {
        RECT rc;
        GetWindowRect(hwnd, &rc);
        MapWindowPoints(NULL, App.hwndBar, (POINT*)&rc, 2);
        return rc;
    }
    static RECT BarRect()
    {
        RECT rc;
        GetWindowRect(App.hwndBar, &rc);
        return rc;
    }
    static bool AreaVisible(bool fVisible)
    {
        for (HWND hwnd : Tabs.ahwndTab)
            if (!IsWindowVisible(hwnd) != !fVisible)
                return false;
        return !IsWindowVisible(Tabs.hwndClip) == !fVisible;
    }
    void AddProgram(WORD wSection)
    {
        ITEMDEF def = ProgramDef(exe.c_str(), "program");
        ASSERT_EQ(ZV_OK, AddItem(wSection, &def));
    }
    std::string exe;
};

TEST_F(TabsTest, ShowingWidensTheBarOnItsSide)
{
    const int cxScreen = GetSystemMetrics(SM_CXSCREEN);
    AddProgram(0);
    RebuildButtons();
    ASSERT_NE((HWND)NULL, GetButtonView(0)->hwnd);
    const int xButtonHidden = InBar(GetButtonView(0)->hwnd).left;

    struct Case { BOOL fLeft; WORD wTabWidth; int xBar; WORD wOffset; int xTabs; } cases[] = {
        { FALSE, 20, cxScreen - 61, 20, 0 },
        { TRUE,  20, 0,             0,  41 },
        { FALSE, 17, cxScreen - 58, 17, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fLeft ? "left side" : "right side");
        SCOPED_TRACE(c.wTabWidth);
        Settings.fPlaceLeftSide = c.fLeft;
        Tabs.wTabWidth = c.wTabWidth;
        PlaceBar();
        ShowTabArea();
        ASSERT_TRUE(IsTabAreaShown());
        EXPECT_TRUE(PumpUntil([] { return AreaVisible(true); }, 2000));
        RECT rc = BarRect();
        EXPECT_EQ(c.xBar, rc.left);
        EXPECT_EQ(c.wTabWidth + 41, rc.right - rc.left);
        EXPECT_EQ(Geometry.nBarHeight, rc.bottom - rc.top) << "the height stays";
        EXPECT_EQ(c.wOffset, GetButtonOffset());
        EXPECT_EQ(xButtonHidden + c.wOffset, InBar(GetButtonView(0)->hwnd).left)
            << "the button column moves with the offset";
        for (int i = 0; i < ZV_TABS; i++) {
            RECT rcTab = InBar(Tabs.ahwndTab[i]);
            EXPECT_EQ(c.xTabs, rcTab.left) << "tab " << i;
            EXPECT_EQ(c.wTabWidth + 1, rcTab.right - rcTab.left) << "tab " << i;
        }
        RECT rcClip = InBar(Tabs.hwndClip);
        EXPECT_EQ(c.xTabs, rcClip.left);
        EXPECT_EQ(0, rcClip.top);
        EXPECT_EQ(c.wTabWidth, rcClip.right - rcClip.left);
        EXPECT_EQ(35, rcClip.bottom - rcClip.top);

        // Another program's move leaves the widened bar where it is, and a new placement
        // keeps the tab area's width.
        SetWindowPos(App.hwndBar, NULL, 300, 200, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(c.xBar, BarRect().left);
        EXPECT_EQ(c.wTabWidth + 41, BarRect().right - BarRect().left);
        PlaceBar();
        EXPECT_EQ(c.xBar, BarRect().left);

        HideTabArea();
        ASSERT_FALSE(IsTabAreaShown());
        EXPECT_TRUE(PumpUntil([] { return AreaVisible(false); }, 2000));
        rc = BarRect();
        EXPECT_EQ(c.fLeft ? 0 : cxScreen - 41, rc.left);
        EXPECT_EQ(41, rc.right - rc.left);
        EXPECT_EQ(0, GetButtonOffset());
        EXPECT_EQ(xButtonHidden, InBar(GetButtonView(0)->hwnd).left);
    }
}

int g_nLayouts;
void CountLayout(void)
{
    g_nLayouts++;
}

TEST_F(TabsTest, ShowingAndHidingTwiceChangesNothing)
{
    ShowTabArea();
    RECT rcShown = BarRect();
    g_nLayouts = 0;
    SetTabLayoutProc(CountLayout);
    ShowTabArea();
    EXPECT_EQ(0, g_nLayouts) << "a second show lays nothing out again";
    RECT rcAgain = BarRect();
    EXPECT_TRUE(EqualRect(&rcShown, &rcAgain));
    HideTabArea();
    EXPECT_EQ(1, g_nLayouts) << "hiding moves the column back";
    HideTabArea();
    EXPECT_EQ(1, g_nLayouts);
    SetTabLayoutProc(LayoutItems);
}

TEST_F(TabsTest, TabsShareTheHeightBelowTheClip)
{
    struct Case { int nBarHeight; int yTop; int h; } cases[] = {
        { 700, 0, 110 },     // (700 - 35) / 6, 5 rows left uncovered
        { 770, -1, 122 },    // (770 + 1 - 35) / 6
        { 704, 10, 109 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nBarHeight);
        Geometry.nBarHeight = c.nBarHeight;
        Geometry.nHeight = c.nBarHeight;
        Geometry.fPlacing = TRUE;
        SetWindowPos(App.hwndBar, NULL, BarRect().left, c.yTop, 41, c.nBarHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Geometry.fPlacing = FALSE;
        ASSERT_EQ(c.yTop, BarRect().top);
        // The bar's move notice placed the tabs.
        for (int i = 0; i < ZV_TABS; i++) {
            SCOPED_TRACE(i);
            RECT rc = InBar(Tabs.ahwndTab[i]);
            EXPECT_EQ(35 + i * c.h, rc.top);
            EXPECT_EQ(c.h, rc.bottom - rc.top);
        }
    }
}

TEST_F(TabsTest, TheClipPinsAndUnpins)
{
    POINT ptAway = { 400, 300 };
    SetCursorPos(ptAway.x, ptAway.y);
    POINT pt;
    GetCursorPos(&pt);
    if (pt.x != ptAway.x || pt.y != ptAway.y)
        GTEST_SKIP() << "the cursor cannot be placed";
    RECT rcBar = BarRect();
    ASSERT_FALSE(PtInRect(&rcBar, pt));

    ShowTabArea();
    SendMessageA(Tabs.hwndClip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(Settings.fAlwaysShowTab);
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ("TRUE", IniValue(ZV_SETTINGS_SECT, "AlwaysShowTab"));
    SendMessageA(App.hwndBar, WM_TIMER, ZV_BAR_TIMER, 0);
    EXPECT_TRUE(IsTabAreaShown()) << "pinned, it stays";

    SendMessageA(Tabs.hwndClip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(Settings.fAlwaysShowTab);
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ("FALSE", IniValue(ZV_SETTINGS_SECT, "AlwaysShowTab"));
    SendMessageA(App.hwndBar, WM_TIMER, ZV_BAR_TIMER, 0);
    EXPECT_FALSE(IsTabAreaShown()) << "unpinned, the next tick hides it";
    EXPECT_TRUE(PumpUntil([] { return AreaVisible(false); }, 2000));
}

TEST_F(TabsTest, PinnedAtStartTheAreaShows)
{
    CloseBarForTests();
    ASSERT_TRUE(OpenBarForTests());
    Settings.fAlwaysShowTab = TRUE;
    PlaceBar();
    CreateTabs();
    EXPECT_TRUE(IsTabAreaShown());
    EXPECT_TRUE(PumpUntil([] { return AreaVisible(true); }, 2000));
    EXPECT_EQ(GetTabWidth() + 41, BarRect().right - BarRect().left);
}

TEST_F(TabsTest, NamesAndWidthComeFromTheModule)
{
    const char* names[] = { "Section 1", "Section 2", "Section 3", "Section 4", "History", "Tasks" };
    for (int i = 0; i < ZV_TABS; i++) {
        EXPECT_STREQ(names[i], Tabs.aszNames[i]);
        char sz[64];
        GetWindowTextA(Tabs.ahwndTab[i], sz, sizeof(sz));
        EXPECT_STREQ(names[i], sz) << "a tab's window text is its section's name, for screen readers";
        EXPECT_EQ(i, GetDlgCtrlID(Tabs.ahwndTab[i]));
    }
    TEXTMETRICA tm;
    HDC hdc = GetDC(NULL);
    GetTextMetricsA(hdc, &tm);
    ReleaseDC(NULL, hdc);
    EXPECT_EQ(tm.tmHeight + 4, GetTabWidth());
    LOGFONTA lf;
    ASSERT_NE(0, GetObjectA(Tabs.hfontBold, sizeof(lf), &lf));
    EXPECT_EQ(2700, lf.lfEscapement);
    EXPECT_EQ(700, lf.lfWeight);
    EXPECT_STREQ("Arial", lf.lfFaceName);
}

TEST_F(TabsTest, LeftPressSwitchesToTheTabsSection)
{
    for (WORD w : { 4, 0, 3, 5, 1 }) {
        SCOPED_TRACE(w);
        SendMessageA(Tabs.ahwndTab[w], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 30));
        EXPECT_EQ(w, Settings.wCurrentSection);
    }
}

TEST_F(TabsTest, RightPressOpensTheSectionMenu)
{
    Settings.wCurrentSection = 2;
    const std::vector<UINT> commands = { IDM_SECTION1, IDM_SECTION2, IDM_SECTION3, IDM_SECTION4,
                                         IDM_HISTORY, IDM_TASKS };
    struct Case { const char* lpWhere; HWND hwnd; } cases[] = {
        { "tab 0", Tabs.ahwndTab[0] }, { "history tab", Tabs.ahwndTab[4] },
        { "clip", Tabs.hwndClip },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpWhere);
        HWND hwnd = c.hwnd;
        SeenMenu menu = ReadPopupMenu([hwnd] {
            SendMessageA(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 20));
        }, commands);
        ASSERT_TRUE(menu.shown);
        for (auto& [cmd, state] : menu.states) {
            SCOPED_TRACE(cmd);
            ASSERT_NE((UINT)-1, state);
            EXPECT_EQ(cmd == IDM_SECTION3, (state & MF_GRAYED) != 0);
        }
        SeenMenu none = ReadPopupMenu([hwnd] {
            SendMessageA(hwnd, WM_RBUTTONDOWN, 0, MAKELPARAM(5, 20));
        }, commands);
        EXPECT_FALSE(none.shown) << "without the right button flag";
    }
}

// Drops come only through OLE drop targets, registered on the bar's first tick: one on the
// bar, one of its own on each tab and on the clip. No window announces that it takes
// WM_DROPFILES.
TEST_F(TabsTest, TheFirstTickRegistersADropTargetOnEachWindow)
{
    std::vector<HWND> windows = { App.hwndBar, Tabs.hwndClip };
    windows.insert(windows.end(), std::begin(Tabs.ahwndTab), std::end(Tabs.ahwndTab));
    for (HWND hwnd : windows)
        EXPECT_EQ((HANDLE)NULL, GetPropW(hwnd, L"OleDropTargetInterface")) << "not before the tick";
    SendMessageA(App.hwndBar, WM_TIMER, ZV_BAR_TIMER, 0);
    std::set<HANDLE> targets;
    for (HWND hwnd : windows) {
        HANDLE hTarget = GetPropW(hwnd, L"OleDropTargetInterface");
        EXPECT_NE((HANDLE)NULL, hTarget);
        targets.insert(hTarget);
        EXPECT_FALSE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    }
    EXPECT_EQ(windows.size(), targets.size()) << "each window has a target of its own";
    SendMessageA(App.hwndBar, WM_TIMER, ZV_BAR_TIMER, 0);
    for (HWND hwnd : windows)
        EXPECT_EQ(1u, targets.count(GetPropW(hwnd, L"OleDropTargetInterface"))) << "kept by later ticks";
    StopTakingDrops();
    for (HWND hwnd : windows)
        EXPECT_EQ((HANDLE)NULL, GetPropW(hwnd, L"OleDropTargetInterface")) << "revoked";
}

TEST_F(TabsTest, DropsAddItemsToTheTabsSection)
{
    struct Case { const char* lpWhere; HWND hwnd; WORD wFrom; WORD wTo; } cases[] = {
        { "tab 1", Tabs.ahwndTab[1], 0, 1 },
        { "tab 3 from the history", Tabs.ahwndTab[3], 4, 3 },
        { "history tab", Tabs.ahwndTab[4], 2, 0 },
        { "task tab", Tabs.ahwndTab[5], 2, 0 },
        { "clip", Tabs.hwndClip, 2, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpWhere);
        SwitchSection(c.wFrom);
        WORD wBefore = CountItems(c.wTo);
        EXPECT_EQ(DROPEFFECT_COPY, DragFilesOnto(c.hwnd, {5, 40}, {exe}));
        EXPECT_EQ(c.wTo, Settings.wCurrentSection);
        ASSERT_EQ(wBefore + 1, CountItems(c.wTo));
        EXPECT_EQ(exe, ItemText(GetItem(c.wTo, wBefore)->texts.szFile));
    }
    EXPECT_EQ(0, CountItems(ZV_HISTORY_SECTION));
}

TEST_F(TabsTest, AnythingButADropBlockIsIgnored)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_NE((HGLOBAL)NULL, h);
    BYTE* p = (BYTE*)GlobalLock(h);
    memset(p, 0xcc, 8);
    GlobalUnlock(h);
    for (HWND hwnd : { Tabs.ahwndTab[2], Tabs.ahwndTab[4], Tabs.hwndClip }) {
        SendMessageA(hwnd, WM_DROPFILES, (WPARAM)h, 0);
        EXPECT_EQ(0, Settings.wCurrentSection) << "no switch before the handle is checked";
        EXPECT_EQ(0, CountItems(2));
        EXPECT_EQ(0, CountItems(0));
    }
    EXPECT_EQ(8u, GlobalSize(h)) << "the block is not freed";
    GlobalFree(h);
}

// A hidden tab lies over the button column; a drop there belongs to the button.
TEST_F(TabsTest, HiddenTabsDoNotTakeDropsOnButtons)
{
    AddProgram(0);
    RebuildButtons();
    ShowTabArea();     // places the tabs
    HideTabArea();
    HWND hwndButton = GetButtonView(0)->hwnd;
    ASSERT_NE((HWND)NULL, hwndButton);
    RECT rcButton = InBar(hwndButton), rcTab = InBar(Tabs.ahwndTab[0]), rcBoth;
    ASSERT_TRUE(IntersectRect(&rcBoth, &rcButton, &rcTab)) << "the hidden tab covers the button";
    POINT pt = { (rcBoth.left + rcBoth.right) / 2, (rcBoth.top + rcBoth.bottom) / 2 };
    ASSERT_FALSE(IsWindowVisible(Tabs.ahwndTab[0]));

    CreateCounter created;
    DropFilesOnBar(App.hwndBar, MakeDrop(pt, {exe}), FALSE);
    EXPECT_EQ(1, created.Count()) << "the button's program starts with the file";
    EXPECT_EQ(1, CountItems(0)) << "nothing added";
}

// Dark pixels of the label: the name in black, away from the outline and the chip.
struct Ink {
    int count = 0;
    int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
};
Ink LabelInk(const Canvas& canvas, int cx, int cy)
{
    Ink ink;
    for (int y = 20; y < cy - 3; y++)
        for (int x = 2; x < cx - 2; x++) {
            DWORD px = canvas.Pixel(x, y);
            if (((px >> 16) & 0xFF) < 0x60 && ((px >> 8) & 0xFF) < 0x60 && (px & 0xFF) < 0x60) {
                ink.count++;
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    return ink;
}

TEST_F(TabsTest, TallTabsShowTheirNameRunningDown)
{
    const int cx = GetTabWidth() + 1, cy = 110;
    for (WORD w = 0; w < ZV_TABS; w++) {
        SCOPED_TRACE(w);
        Ink aInk[2];
        for (int fSelected = 0; fSelected < 2; fSelected++) {
            Settings.wCurrentSection = fSelected ? w : (WORD)((w + 1) % ZV_TABS);
            Canvas canvas(cx, cy + 10, 0xC0C0C0);    // the window's background
            ASSERT_TRUE(canvas.Ok());
            HGDIOBJ hfont = GetCurrentObject(canvas.hdc, OBJ_FONT);
            COLORREF crBack = GetBkColor(canvas.hdc);
            RECT rc = { 0, 0, cx, cy };
            DrawTab(canvas.hdc, w, &rc);
            canvas.ExpectBalanced();
            EXPECT_EQ(hfont, GetCurrentObject(canvas.hdc, OBJ_FONT));
            EXPECT_EQ(crBack, GetBkColor(canvas.hdc));
            aInk[fSelected] = LabelInk(canvas, cx, cy);
            EXPECT_GT(aInk[fSelected].count, 20);
            EXPECT_GE(aInk[fSelected].bottom - aInk[fSelected].top, 25)
                << "the name runs down the tab";
            EXPECT_LE(aInk[fSelected].right - aInk[fSelected].left, cx - 4);

            // The chip's middle holds the tab's colour (or the pattern's grey).
            COLORREF crChip = canvas.Pixel(cx / 2 - 1, 3 + (GetTabWidth() - 5) / 2);
            std::vector<DWORD> chip = canvas.Pixels(4, 5, GetTabWidth() - 9, GetTabWidth() - 12);
            static const DWORD kColours[ZV_TABS][2] = {
                { 0x800000, 0xC00000 }, { 0x008000, 0x00C000 }, { 0x000080, 0x0000C0 },
                { 0x808000, 0xC0C000 }, { 0x008080, 0x00C0C0 }, { 0x800080, 0xC000C0 },
            };
            EXPECT_NE(chip.end(), std::find(chip.begin(), chip.end(), kColours[w][fSelected]))
                << "chip colour " << std::hex << kColours[w][fSelected] << " at " << crChip;
            EXPECT_EQ(chip.end(), std::find(chip.begin(), chip.end(), kColours[w][!fSelected]));
        }
        EXPECT_GT(aInk[1].count, aInk[0].count) << "the selected tab's name is bold";
    }
}

TEST_F(TabsTest, LowTabsDrawLess)
{
    const int cx = GetTabWidth() + 1;
    struct Case { int cy; bool fOutline; } cases[] = { { 9, false }, { 10, true }, { 19, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cy);
        Canvas canvas(cx, 40, 0x123456);
        RECT rc = { 0, 0, cx, c.cy };
        DrawTab(canvas.hdc, 0, &rc);
        std::vector<DWORD> px = canvas.Pixels(0, 0, cx, c.cy);
        bool fDrawn = std::count(px.begin(), px.end(), 0x123456u) != (long)px.size();
        EXPECT_EQ(c.fOutline, fDrawn);
    }
}

TEST_F(TabsTest, TheClipShowsThePinState)
{
    struct Case { BOOL fPinned; BOOL fLeft; const char* lpBitmap; int x; } cases[] = {
        { FALSE, FALSE, "CLIPBMP", 1 }, { FALSE, TRUE, "CLIPBMP", 0 },
        { TRUE, FALSE, "CLIPPEDBMP", 1 }, { TRUE, TRUE, "CLIPPEDLBMP", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpBitmap);
        Settings.fAlwaysShowTab = c.fPinned;
        Settings.fPlaceLeftSide = c.fLeft;
        HBITMAP hbm = LoadBitmapA(App.hModule, c.lpBitmap);
        ASSERT_NE((HBITMAP)NULL, hbm);
        BITMAP bm;
        GetObjectA(hbm, sizeof(bm), &bm);
        Canvas expected(40, 40, 0x123456), drawn(40, 40, 0x123456);
        HDC hdcMem = CreateCompatibleDC(expected.hdc);
        HGDIOBJ hbmOld = SelectObject(hdcMem, hbm);
        BitBlt(expected.hdc, 0, 0, bm.bmWidth, bm.bmHeight, hdcMem, 0, 0, SRCCOPY);
        SelectObject(hdcMem, hbmOld);
        DeleteDC(hdcMem);
        DeleteObject(hbm);
        RECT rc = { 0, 0, GetTabWidth(), 35 };
        DrawTabClip(drawn.hdc, &rc);
        drawn.ExpectBalanced();
        EXPECT_EQ(expected.Pixels(0, 0, bm.bmWidth, bm.bmHeight),
                  drawn.Pixels(c.x, 1, bm.bmWidth, bm.bmHeight));
    }
}

}  // namespace

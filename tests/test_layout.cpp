// The bar's geometry as arithmetic, from tables: docking, height, width, the column's offset,
// the drag's limits, and the layout of a section's buttons down the column. The test links
// the pure layer alone.
#include <gtest/gtest.h>
#include "pure/layout.h"
#include <vector>

namespace {

TEST(Layout, MeasuresScaleWithTheDpi)
{
    struct Case { int n96, dpi, n; } cases[] = {
        { 41, 96, 41 }, { 41, 120, 51 }, { 41, 144, 62 }, { 41, 192, 82 }, { 35, 144, 53 },
        { 5, 144, 8 }, { 1, 144, 2 }, { 0, 144, 0 }, { -1, 144, -2 }, { 32, 0, 32 }, { 32, -5, 32 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n96 << " at " << c.dpi);
        EXPECT_EQ(c.n, ScaleToDpi(c.n96, c.dpi));
    }
}

// A DPI from a message is taken only when a monitor can have it: 100 to 500 per cent.
TEST(Layout, OnlyAMonitorsDpiIsInRange)
{
    struct Case { int dpi; BOOL fIn; } cases[] = {
        { 96, TRUE }, { 120, TRUE }, { 144, TRUE }, { 480, TRUE }, { 95, FALSE }, { 481, FALSE },
        { 0, FALSE }, { -96, FALSE }, { 65535, FALSE }, { 0x7fffffff, FALSE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(c.fIn, IsDpiInRange(c.dpi));
    }
}

// Beside another app bar: the bar's left edge in the strip the shell granted, on a monitor at
// 0..1024 and one at -800..0.
TEST(Layout, TheBarGoesInTheStripTheShellGranted)
{
    struct Case {
        const char* name;
        RECT rcMonitor;
        BOOL fLeft;
        int nWidth, nDocked;
        RECT rcGranted;
        BOOL fGrantLeft;
        int left;
    } cases[] = {
        { "right, free", { 0, 0, 1024, 768 }, FALSE, 41, 983, { 983, 0, 1024, 768 }, FALSE, 983 },
        { "right, 60 held", { 0, 0, 1024, 768 }, FALSE, 41, 983, { 983, 0, 964, 768 }, FALSE, 923 },
        { "right, tab area pinned", { 0, 0, 1024, 768 }, FALSE, 61, 963, { 963, 0, 964, 768 }, FALSE, 903 },
        { "left, 50 held", { 0, 0, 1024, 768 }, TRUE, 41, 0, { 50, 0, 41, 768 }, TRUE, 50 },
        { "grant of the other side", { 0, 0, 1024, 768 }, FALSE, 41, 983, { 50, 0, 41, 768 }, TRUE, 983 },
        { "grant off the monitor", { 0, 0, 1024, 768 }, FALSE, 41, 983, { -100, 0, -10, 768 }, FALSE, 983 },
        { "grant on another monitor", { -800, 0, 0, 600 }, TRUE, 41, -800, { 30, 0, 71, 768 }, TRUE, -800 },
        { "left on the monitor at the left", { -800, 0, 0, 600 }, TRUE, 41, -800, { -770, 0, -729, 600 }, TRUE, -770 },
        { "kept on the monitor", { 0, 0, 1024, 768 }, FALSE, 41, 983, { 0, 0, 20, 768 }, FALSE, 0 },
        { "left, the grant at the far edge", { 0, 0, 1024, 768 }, TRUE, 41, 0, { 1024, 0, 1024, 768 }, TRUE, 983 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left, GrantedBarLeft(&c.rcMonitor, c.fLeft, c.nWidth, c.nDocked, &c.rcGranted,
                                         c.fGrantLeft));
    }
}

TEST(Layout, TheBarDocksAtItsSide)
{
    struct Case { int cxScreen; BOOL fLeft; int nWidth; int left; } cases[] = {
        { 1024, FALSE, 41, 983 }, { 1024, FALSE, 61, 963 }, { 1024, TRUE, 61, 0 }, { 1920, FALSE, 41, 1879 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cxScreen << " " << c.fLeft << " " << c.nWidth);
        EXPECT_EQ(c.left, DockedLeft(c.cxScreen, c.fLeft, c.nWidth));
    }
}

TEST(Layout, TheBarsHeightLeavesTheInputLineFreeWhenAsked)
{
    struct Case { BOOL fLeft, fKeep; int height; } cases[] = {
        { FALSE, FALSE, 770 }, { TRUE, FALSE, 770 },      // one pixel beyond the screen, both ends
        { FALSE, TRUE, 779 },                            // what the platform calls full screen
        { TRUE, TRUE, 704 },                             // the screen less 64 pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fLeft << " " << c.fKeep);
        EXPECT_EQ(c.height, DockedHeight(768, 779, c.fLeft, c.fKeep));
    }
}

TEST(Layout, TheTabAreaWidensTheBarAndMovesTheColumnOnTheRight)
{
    EXPECT_EQ(41, BarWidth(FALSE, 20, 96));
    EXPECT_EQ(61, BarWidth(TRUE, 20, 96));
    EXPECT_EQ(62, BarWidth(FALSE, 30, 144));       // the column scales, the tab area is measured
    EXPECT_EQ(92, BarWidth(TRUE, 30, 144));
    EXPECT_EQ(82, BarWidth(FALSE, 40, 192));
    struct Case { BOOL fShown, fLeft; int offset; } cases[] = {
        { FALSE, FALSE, 0 }, { TRUE, FALSE, 20 }, { TRUE, TRUE, 0 }, { FALSE, TRUE, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fShown << " " << c.fLeft);
        EXPECT_EQ(c.offset, ButtonOffset(c.fShown, c.fLeft, 20));
    }
}

// The top follows the cursor less where the bar was grabbed, from -1 down to the bar height
// less 36: the logo and the first button stay on the screen.
TEST(Layout, ADragKeepsTheLogoOnTheScreen)
{
    struct Case { int y, grab, barHeight, top; } cases[] = {
        { 300, 20, 779, 280 },
        { 0, 20, 779, -1 },
        { 767, 20, 779, 779 - 35 - 1 },
        { 5000, 0, 779, 743 },
        { 21, 20, 779, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " " << c.grab);
        EXPECT_EQ(c.top, DraggedTop(c.y, c.grab, c.barHeight, 96));
    }
}

// Monitors as a table: two side by side, stacked, of different heights, one left of the
// primary one at negative x. The bar docks at its side of the monitor it is on, takes that
// monitor's height and keeps its top on it.
TEST(Layout, TheBarDocksOnItsMonitor)
{
    DOCKMONITOR wide[] = {
        { { 0, 0, 1920, 1080 }, 1050, TRUE, "\\\\.\\DISPLAY1" },
        { { 1920, 200, 3200, 1224 }, 990, FALSE, "\\\\.\\DISPLAY2" },   // lower and shorter
        { { -1280, 0, 0, 1024 }, 990, FALSE, "\\\\.\\DISPLAY3" },      // left of the primary
        { { 0, 1080, 1920, 2160 }, 1050, FALSE, "\\\\.\\DISPLAY4" },   // below it
    };
    struct Case {
        const char* name; int iMonitor; BOOL fLeft, fKeep; int nWidth, nTop; RECT rc;
    } cases[] = {
        { "primary, right", 0, FALSE, FALSE, 41, -1, { 1879, -1, 1920, 1081 } },
        { "primary, left, the input line kept", 0, TRUE, TRUE, 61, -1, { 0, -1, 61, 1015 } },
        { "primary, right, the input line kept", 0, FALSE, TRUE, 41, 100, { 1879, 100, 1920, 1150 } },
        { "second, right", 1, FALSE, FALSE, 41, 199, { 3159, 199, 3200, 1225 } },
        { "second, left: its top brought onto it", 1, TRUE, FALSE, 41, -1, { 1920, 199, 1961, 1225 } },
        { "second, a top below its logo's room", 1, FALSE, FALSE, 41, 5000, { 3159, 1190, 3200, 2216 } },
        { "left of the primary, left", 2, TRUE, FALSE, 41, -1, { -1280, -1, -1239, 1025 } },
        { "left of the primary, right", 2, FALSE, FALSE, 61, 40, { -61, 40, 0, 1066 } },
        { "below the primary", 3, FALSE, FALSE, 41, -1, { 1879, 1079, 1920, 2161 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT rc = DockedBarRect(&wide[c.iMonitor], c.fLeft, c.fKeep, c.nWidth, c.nTop, 96);
        EXPECT_EQ(c.rc.left, rc.left);
        EXPECT_EQ(c.rc.top, rc.top);
        EXPECT_EQ(c.rc.right, rc.right);
        EXPECT_EQ(c.rc.bottom, rc.bottom);
    }

    // The remembered monitor while it is there, else the primary one.
    struct Choice { const char* lpName; int nMonitors; int i; } choices[] = {
        { "\\\\.\\DISPLAY2", 4, 1 }, { "\\\\.\\DISPLAY3", 4, 2 }, { "", 4, 0 },
        { "\\\\.\\DISPLAY9", 4, 0 }, { "\\\\.\\DISPLAY", 4, 0 }, { "\\\\.\\DISPLAY2", 1, 0 },
        { "\\\\.\\DISPLAY2", 0, -1 },
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(testing::Message() << c.lpName << " of " << c.nMonitors);
        EXPECT_EQ(c.i, ChooseDockMonitor(wide, c.nMonitors, c.lpName));
    }
    DOCKMONITOR noPrimary[] = { wide[1], wide[2] };
    EXPECT_EQ(0, ChooseDockMonitor(noPrimary, 2, "")) << "no primary: the first";

    // A point belongs to the monitor holding it, else the nearest; a side to its half.
    struct Point { int x, y, i; BOOL fLeft; } points[] = {
        { 100, 500, 0, TRUE }, { 1000, 500, 0, FALSE }, { 2000, 300, 1, TRUE }, { 3100, 300, 1, FALSE },
        { 2500, 100, 1, TRUE },       // above the second monitor, beside the primary's top: the second
        { -10, 10, 2, FALSE }, { -1270, 10, 2, TRUE }, { 500, 2000, 3, TRUE },
        { 5000, 5000, 1, FALSE },      // far off: the nearest
    };
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        int i = MonitorAtPoint(wide, 4, p.x, p.y);
        EXPECT_EQ(p.i, i);
        if (i >= 0) {
            EXPECT_EQ(p.fLeft, IsLeftHalf(&wide[i].rcMonitor, p.x));
        }
    }
    EXPECT_EQ(-1, MonitorAtPoint(wide, 0, 0, 0));
}

TEST(Layout, ButtonsGoDownTheColumn)
{
    struct Case {
        const char* name; int align; int gap; int left; int spacer; std::vector<int> sizes;  // -1 spacer
        std::vector<RECT> windows;
        std::vector<RECT> buttons;   // where they differ: spacers
        int dpi = 96;
    } cases[] = {
        { "three 32", 1, 0, 0, 16, { 32, 32, 32 }, { { 1, 35, 38, 72 }, { 1, 71, 38, 108 }, { 1, 107, 38, 144 } }, {} },
        { "spacer first", 1, 0, 0, 16, { -1, 32 }, { { 1, 36, 38, 52 }, { 1, 52, 38, 89 } },
          { { 1, 36, 38, 51 }, { 1, 52, 38, 89 } } },
        { "gap 4", 1, 4, 0, 16, { 32, 32, 32 }, { { 1, 35, 38, 72 }, { 1, 75, 38, 112 }, { 1, 115, 38, 152 } }, {} },
        { "right 16", 2, 0, 0, 16, { 16 }, { { 18, 35, 39, 56 } }, {} },
        { "left 16", 0, 0, 0, 16, { 16 }, { { 1, 35, 22, 56 } }, {} },
        { "centre 16", 1, 0, 0, 16, { 16 }, { { 9, 35, 30, 56 } }, {} },
        { "an odd alignment centres", 7, 0, 0, 16, { 16 }, { { 9, 35, 30, 56 } }, {} },
        { "column offset", 1, 0, 20, 16, { 16, -1 }, { { 29, 35, 50, 56 }, { 21, 56, 58, 72 } },
          { { 29, 35, 50, 56 }, { 21, 56, 58, 71 } } },
        { "tall spacer, size 0", 1, 0, 0, 40, { -1, 0 }, { { 1, 36, 38, 76 }, { 17, 76, 22, 81 } },
          { { 1, 36, 38, 75 }, { 17, 76, 22, 81 } } },
        // Scaled: the top area, the icon and its edge, the span, spacers and gaps; the shared
        // row and the one-pixel insets stay.
        { "three 32 at 144 DPI", 1, 4, 0, 16, { 32, 32 }, { { 1, 53, 57, 109 }, { 1, 114, 57, 170 } }, {}, 144 },
        { "a spacer and a 32 at 192 DPI", 1, 0, 0, 16, { -1, 32 }, { { 1, 71, 75, 103 }, { 2, 103, 76, 177 } },
          { { 1, 71, 75, 102 }, { 2, 103, 76, 177 } }, 192 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LAYOUTITEM> items;
        for (int size : c.sizes)
            items.push_back({ size < 0, size < 0 ? -1 : size });
        LAYOUTPARAMS params = { c.left, c.spacer, c.gap, c.align, c.dpi };
        std::vector<RECT> windows(items.size()), buttons(items.size());
        LayOutColumn(items.data(), (int)items.size(), &params, windows.data(), buttons.data());
        const std::vector<RECT>& wantButtons = c.buttons.empty() ? c.windows : c.buttons;
        for (size_t i = 0; i < items.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.windows[i].left, windows[i].left);
            EXPECT_EQ(c.windows[i].top, windows[i].top);
            EXPECT_EQ(c.windows[i].right, windows[i].right);
            EXPECT_EQ(c.windows[i].bottom, windows[i].bottom);
            EXPECT_EQ(wantButtons[i].top, buttons[i].top);
            EXPECT_EQ(wantButtons[i].bottom, buttons[i].bottom);
        }
    }
}

} // namespace

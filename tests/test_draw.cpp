// The 3-D look: each drawing routine paints into a 32-bit DIB section and is compared pixel
// by pixel with a small reference rasteriser that applies the line rules (first point
// painted, last not). Diagonals are checked column by column or left out of the compare.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "views/ui/ui.h"
#include "testutil.h"
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

// 32-bit DIB pixels (0x00RRGGBB).
const DWORD kWhite = 0xFFFFFF;
const DWORD kBlack = 0x000000;
const DWORD kFrameGrey = 0x808080;
const DWORD kButtonGrey = 0x7F7F7F;
const DWORD kFaceGrey = 0xC0C0C0;
const DWORD kRed = 0xFF0000;
const DWORD kMarker = 0x3366CC;         // what the canvas holds before drawing
const DWORD kAny = 0xFF000000;          // reference pixel left out of the compare

// The expected image. Path() follows MoveToEx then LineTo through the points: each segment
// paints its first pixel and not its last. Diagonal segments paint their first pixel and
// leave the pixels near the ideal line out of the compare (rasterisers round differently).
class Reference {
public:
    Reference(int cx, int cy, DWORD fill) : cx(cx), cy(cy), px((size_t)cx * cy, fill) {}

    void Set(int x, int y, DWORD c)
    {
        if (x >= 0 && x < cx && y >= 0 && y < cy)
            px[(size_t)y * cx + x] = c;
    }
    void Path(DWORD c, std::initializer_list<POINT> pts)
    {
        const POINT* p = pts.begin();
        for (size_t i = 0; i + 1 < pts.size(); i++) {
            POINT a = p[i], b = p[i + 1];
            if (a.x == b.x || a.y == b.y) {
                int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
                for (int x = a.x, y = a.y; x != b.x || y != b.y; x += dx, y += dy)
                    Set(x, y, c);
            } else {
                // Any pixel less than one pixel from the ideal line along the major axis.
                double dx = b.x - a.x, dy = b.y - a.y;
                bool fFlat = std::abs(dx) >= std::abs(dy);
                for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); y++) {
                    for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); x++) {
                        double d = fFlat ? y - (a.y + dy * (x - a.x) / dx)
                                         : x - (a.x + dx * (y - a.y) / dy);
                        if (std::abs(d) < 1)
                            Set(x, y, kAny);
                    }
                }
                Set(a.x, a.y, c);
            }
        }
    }

    const int cx, cy;
    std::vector<DWORD> px;
};

::testing::AssertionResult Matches(const Canvas& c, const Reference& ref)
{
    std::ostringstream os;
    int nDiff = 0;
    for (int y = 0; y < ref.cy; y++) {
        for (int x = 0; x < ref.cx; x++) {
            DWORD want = ref.px[(size_t)y * ref.cx + x], got = c.Pixel(x, y);
            if (want == kAny || want == got)
                continue;
            if (nDiff++ < 6)
                os << " (" << x << "," << y << "): expected " << std::hex << want << " got "
                   << got << std::dec << ";";
        }
    }
    if (nDiff == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << nDiff << " pixels differ:" << os.str();
}

// A line steeper in x than in y, from (x1,y1) to (x2,y2) with x1 < x2: each column it
// crosses (the last excluded) has exactly one pixel of the colour within a pixel of the
// ideal line; every other pixel of the canvas still has the background.
::testing::AssertionResult IsFlatLine(const Canvas& c, int x1, int y1, int x2, int y2,
                                      DWORD colour, DWORD bg)
{
    for (int x = 0; x < c.cx; x++) {
        bool fOnLine = x >= x1 && x < x2;
        double yIdeal = y1 + (double)(y2 - y1) * (x - x1) / (x2 - x1);
        int nHit = 0;
        for (int y = 0; y < c.cy; y++) {
            DWORD got = c.Pixel(x, y);
            if (got == bg)
                continue;
            nHit++;
            if (!fOnLine || got != colour || y < yIdeal - 1 || y > yIdeal + 1)
                return ::testing::AssertionFailure()
                       << "(" << x << "," << y << ") is " << std::hex << got;
        }
        if (nHit != (fOnLine ? 1 : 0))
            return ::testing::AssertionFailure() << nHit << " pixels in column " << x;
    }
    return ::testing::AssertionSuccess();
}

class Draw : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OpenAppForItems()); }
    void TearDown() override { CloseAppForItems(); }
};

// ---- DrawRaisedFrame -----------------------------------------------------------------

TEST_F(Draw, RaisedFrameIsWhiteTopLeftAndGreyBottomRight)
{
    Canvas c(24, 18, kMarker);
    ASSERT_TRUE(c.Ok());
    RECT rc = {2, 3, 20, 15};
    DrawRaisedFrame(c.hdc, &rc);

    Reference ref(24, 18, kMarker);
    ref.Path(kWhite, {{19, 3}, {2, 3}, {2, 14}});
    ref.Path(kFrameGrey, {{2, 14}, {19, 14}, {19, 3}});
    EXPECT_TRUE(Matches(c, ref));
    c.ExpectBalanced();
}

// ---- DrawColorChip -------------------------------------------------------------------

TEST_F(Draw, ColorChipHasEdgesAndPatternFill)
{
    const DWORD kTopLeft = 0x00A000, kBottomRight = 0x0000A0, kFill = 0xC80000;
    const DWORD kBack = 0x102030;
    const COLORREF crText = RGB(1, 2, 3);
    for (const char* lpName : {"FILLBMP", "DOTBMP"}) {
        SCOPED_TRACE(lpName);
        HBITMAP hbm = LoadBitmapA(App.hModule, lpName);
        ASSERT_NE(hbm, nullptr);

        // The pattern's own bits: 0 bits read back black from a memory DC.
        bool aZero[8][8];
        HDC hdcMem = CreateCompatibleDC(NULL);
        HGDIOBJ hbmOld = SelectObject(hdcMem, hbm);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                aZero[y][x] = GetPixel(hdcMem, x, y) == RGB(0, 0, 0);
        SelectObject(hdcMem, hbmOld);
        DeleteDC(hdcMem);

        Canvas c(24, 16, kMarker);
        ASSERT_TRUE(c.Ok());
        SetTextColor(c.hdc, crText);
        SetBkColor(c.hdc, ColorRefOf(kBack));
        DrawColorChip(c.hdc, 2, 3, 20, 13, ColorRefOf(kTopLeft), ColorRefOf(kBottomRight),
                      ColorRefOf(kFill), hbm);

        Reference ref(24, 16, kMarker);
        ref.Path(kTopLeft, {{2, 12}, {2, 3}, {19, 3}});
        ref.Path(kBottomRight, {{19, 3}, {19, 12}, {2, 12}});
        for (int y = 4; y < 12; y++)
            for (int x = 3; x < 19; x++)
                ref.Set(x, y, aZero[y % 8][x % 8] ? kFill : kBack);
        EXPECT_TRUE(Matches(c, ref));
        EXPECT_EQ(crText, GetTextColor(c.hdc));
        c.ExpectBalanced();
        DeleteObject(hbm);
    }
}

// ---- DrawTabOutline ------------------------------------------------------------------

TEST_F(Draw, TabOutlineBothSidesSelectedAndNot)
{
    const RECT rc = {2, 3, 30, 23};
    const int l = 2, t = 3, r = 29, b = 22;
    for (BOOL fLeft : {TRUE, FALSE}) {
        for (BOOL fSelected : {TRUE, FALSE}) {
            SCOPED_TRACE(std::string(fLeft ? "left side" : "right side") +
                         (fSelected ? ", selected" : ", not selected"));
            Canvas c(34, 26, kMarker);
            ASSERT_TRUE(c.Ok());
            DrawTabOutline(c.hdc, &rc, fSelected, fLeft);

            Reference ref(34, 26, kMarker);
            if (fLeft) {
                ref.Path(kWhite, {{l, t}, {r - 3, t}, {r - 1, t + 5}});
                ref.Path(kBlack, {{r - 1, t + 5}, {r - 1, b - 4}, {r - 3, b}, {l, b}});
                if (!fSelected)
                    ref.Path(kWhite, {{l, b}, {l, t - 1}});
            } else {
                ref.Path(kWhite, {{r, t}, {l + 4, t}, {l, t + 5}, {l, b - 4}});
                ref.Path(kBlack, {{l, b - 4}, {l + 4, b}, {r, b}});
                if (!fSelected)
                    ref.Path(kWhite, {{r, b}, {r, t - 1}});
            }
            EXPECT_TRUE(Matches(c, ref));
            c.ExpectBalanced();
        }
    }
}

// ---- DrawSpacerDesign ----------------------------------------------------------------

// The spacer is 37x16 at y 4; the canvas is wider to show that the lines always end at 41.
TEST_F(Draw, SpacerDesigns)
{
    const RECT rc = {0, 4, 37, 20};
    const int mid = 12;
    for (WORD wDesign = 0; wDesign <= 6; wDesign++) {
        SCOPED_TRACE(::testing::Message() << "design " << wDesign);
        Settings.wSpacerDesign = wDesign;
        Canvas c(48, 24, kFaceGrey);
        ASSERT_TRUE(c.Ok());
        DrawSpacerDesign(c.hdc, &rc, Settings.wSpacerDesign);
        c.ExpectBalanced();

        Reference ref(48, 24, kFaceGrey);
        switch (wDesign) {
        case 1:
            ref.Path(kBlack, {{0, mid - 1}, {41, mid - 1}});
            break;
        case 2:
            ref.Path(kFrameGrey, {{0, mid - 1}, {41, mid - 1}});
            ref.Path(kWhite, {{0, mid}, {41, mid}});
            break;
        case 3:
            ref.Path(kWhite, {{0, mid - 1}, {41, mid - 1}});
            ref.Path(kFrameGrey, {{0, mid}, {41, mid}});
            break;
        case 4:
            EXPECT_TRUE(IsFlatLine(c, 0, 4, 37, 20, kBlack, kFaceGrey));
            EXPECT_EQ(kBlack, c.Pixel(0, 4));
            continue;
        case 5:
            EXPECT_TRUE(IsFlatLine(c, 0, 20, 41, 4, kBlack, kFaceGrey));
            EXPECT_EQ(kBlack, c.Pixel(0, 20));
            continue;
        default:
            break;
        }
        EXPECT_TRUE(Matches(c, ref));
    }
}

// The diagonal that starts at the bottom edge of a spacer drawn at the top of the window
// starts outside it: only the part inside is painted.
TEST_F(Draw, SpacerDiagonalIsClippedAtTheWindowEdge)
{
    Settings.wSpacerDesign = 5;
    Canvas c(37, 16, kFaceGrey);
    ASSERT_TRUE(c.Ok());
    RECT rc = {0, 0, 37, 16};
    DrawSpacerDesign(c.hdc, &rc, Settings.wSpacerDesign);
    for (int y = 0; y < 16; y++)
        EXPECT_EQ(kFaceGrey, c.Pixel(0, y)) << y;     // the first point (0,16) is outside
    int nBlack = 0;
    for (int y = 0; y < 16; y++)
        nBlack += c.Pixel(36, y) == kBlack;
    EXPECT_EQ(1, nBlack);
    c.ExpectBalanced();
}

// ---- DrawButtonFrame -----------------------------------------------------------------

// The button is 37x37, placed off the origin so that left and top count.
const RECT kButton = {3, 2, 40, 39};

Reference ButtonReference(WORD wDesign, bool fPressed)
{
    const int l = kButton.left, t = kButton.top, r = kButton.right, b = kButton.bottom;
    Reference ref(44, 42, kFaceGrey);
    if (wDesign <= 1) {
        DWORD shadow = wDesign == 0 ? kButtonGrey : kWhite;
        DWORD light = wDesign == 0 ? kWhite : kButtonGrey;
        ref.Path(kBlack, {{l + 1, t}, {r - 1, t}});
        ref.Path(kBlack, {{l + 1, b - 1}, {r - 1, b - 1}});
        ref.Path(kBlack, {{l, t + 1}, {l, b - 1}});
        ref.Path(kBlack, {{r - 1, t + 1}, {r - 1, b - 1}});
        if (!fPressed) {
            ref.Path(shadow, {{r - 2, t + 1}, {r - 2, b - 2}, {l, b - 2}});
            ref.Path(shadow, {{r - 3, t + 2}, {r - 3, b - 3}, {l + 1, b - 3}});
        }
        ref.Path(fPressed ? shadow : light, {{l + 1, b - 3}, {l + 1, t + 1}, {r - 2, t + 1}});
    } else if (wDesign <= 3) {
        bool fGreyBelow = (wDesign == 2) != fPressed;
        DWORD below = fGreyBelow ? kButtonGrey : kWhite, above = fGreyBelow ? kWhite : kButtonGrey;
        int r2 = r - 2, b2 = b - 2;
        ref.Path(below, {{l + 1, b2 + 1}, {l + 1, t + 1}, {r2 + 1, t + 1}, {r2 + 1, b2 + 1},
                         {l + 1, b2 + 1}});
        ref.Path(above, {{l, b2}, {l, t}, {r2, t}, {r2, b2}, {l, b2}});
    }
    return ref;
}

TEST_F(Draw, ButtonFrameDesignsUpAndPressed)
{
    Settings.fDisplayAutoStart = TRUE;
    for (WORD wDesign : {0, 1, 2, 3, 4, 99}) {
        for (bool fPressed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "design " << wDesign
                                              << (fPressed ? " pressed" : " up"));
            Settings.wButtonDesign = wDesign;
            Canvas c(44, 42, kFaceGrey);
            ASSERT_TRUE(c.Ok());
            DrawButtonFrame(c.hdc, &kButton, fPressed, FALSE, Settings.wButtonDesign);
            EXPECT_TRUE(Matches(c, ButtonReference(wDesign, fPressed)));
            c.ExpectBalanced();
        }
    }
}

// With a 32-pixel icon the mark's legs run from x right-10 to right-3 and from y top+2 to
// top+9; the long side cuts the corner diagonally.
TEST_F(Draw, AutoStartMarkIsARedCornerTriangle)
{
    Settings.nDxpIcon = 32;
    const int r = kButton.right, t = kButton.top;
    const POINT aRed[] = {{r - 10, t + 2}, {r - 3, t + 2}, {r - 3, t + 9}, {r - 6, t + 2},
                          {r - 3, t + 5}, {r - 5, t + 5}};
    const POINT aNotRed[] = {{r - 11, t + 2}, {r - 2, t + 2}, {r - 3, t + 10}, {r - 4, t + 1},
                             {r - 9, t + 8}};
    for (WORD wDesign : {0, 2, 99}) {
        SCOPED_TRACE(::testing::Message() << "design " << wDesign);
        Settings.wButtonDesign = wDesign;
        Settings.fDisplayAutoStart = TRUE;
        Canvas c(44, 42, kFaceGrey);
        ASSERT_TRUE(c.Ok());
        DrawButtonFrame(c.hdc, &kButton, FALSE, TRUE, Settings.wButtonDesign);
        for (const POINT& pt : aRed)
            EXPECT_EQ(kRed, c.Pixel(pt.x, pt.y)) << pt.x << "," << pt.y;
        for (const POINT& pt : aNotRed)
            EXPECT_NE(kRed, c.Pixel(pt.x, pt.y)) << pt.x << "," << pt.y;
        c.ExpectBalanced();
    }

    // No mark when the setting is off or the item does not start with the bar.
    struct { BOOL fDisplay, fAutoStart; } cases[] = {{FALSE, TRUE}, {TRUE, FALSE}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(::testing::Message() << "display " << tc.fDisplay << " autostart "
                                          << tc.fAutoStart);
        Settings.wButtonDesign = 0;
        Settings.fDisplayAutoStart = tc.fDisplay;
        Canvas c(44, 42, kFaceGrey);
        ASSERT_TRUE(c.Ok());
        DrawButtonFrame(c.hdc, &kButton, FALSE, tc.fAutoStart, Settings.wButtonDesign);
        EXPECT_TRUE(Matches(c, ButtonReference(0, false)));
    }
}

// ---- DrawItemButton ------------------------------------------------------------------

// A parent window with an owner-drawn button child whose control id is the item's index,
// and the draw record the button would send.
class ItemButton : public Draw {
protected:
    void SetUp() override
    {
        Draw::SetUp();
        m_hwndParent = CreateWindowExA(0, "STATIC", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                       200, NULL, NULL, GetModuleHandleA(NULL), NULL);
        ASSERT_NE(m_hwndParent, nullptr);
    }
    void TearDown() override
    {
        if (m_hwndParent != NULL)
            DestroyWindow(m_hwndParent);
        Draw::TearDown();
    }

    DRAWITEMSTRUCT Record(int nIndex, HDC hdc, int cx, int cy, UINT uAction, UINT uState)
    {
        HWND hwnd = CreateWindowExA(0, "Button", "", WS_CHILD | BS_OWNERDRAW, 0, 0, cx, cy,
                                    m_hwndParent, (HMENU)(INT_PTR)nIndex,
                                    GetModuleHandleA(NULL), NULL);
        EXPECT_NE(hwnd, nullptr);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = (UINT)nIndex;
        dis.itemAction = uAction;
        dis.itemState = uState;
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        SetRect(&dis.rcItem, 0, 0, cx, cy);
        return dis;
    }

    // An item added to the section shown; the new item is the last of the section. Returns
    // its index, or -1.
    static int Added(const ITEMDEF& def)
    {
        WORD s = Settings.wCurrentSection;
        return AddItem(s, &def) == ZV_OK ? GetItemIndex(GetLastItem(s)) : -1;
    }
    int AddProgram()
    {
        std::string exe = BinDir() + "\\ZORUVU.EXE";
        return Added(ProgramDef(exe.c_str()));
    }
    int AddSpacer() { return Added(SpacerDef()); }

    HWND m_hwndParent = NULL;
};

// What a 37x37 button must look like: grey, the face at (n,n), the frame.
Reference FaceButton(const FACE& face, int n, bool fPressed)
{
    Canvas c(37, 37, kFaceGrey);
    DrawFace(c.hdc, (WORD)n, (WORD)n, 32, &face);
    RECT rc = {0, 0, 37, 37};
    DrawButtonFrame(c.hdc, &rc, fPressed, FALSE, Settings.wButtonDesign);
    Reference ref(37, 37, kFaceGrey);
    for (int y = 0; y < 37; y++)
        for (int x = 0; x < 37; x++)
            ref.Set(x, y, c.Pixel(x, y));
    return ref;
}

TEST_F(ItemButton, FaceSitsWhereTheDesignPutsIt)
{
    ASSERT_EQ(0, AddSpacer());          // the program is item 1: the id is not always 0
    int n = AddProgram();
    ASSERT_EQ(1, n);
    const FACE& face = GetItem(Settings.wCurrentSection, (WORD)n)->face;
    ASSERT_NE(face.hBits, nullptr);
    // The face must not look the same one pixel off, or the offsets would prove nothing.
    ASSERT_NE(FaceButton(face, 2, false).px, FaceButton(face, 3, false).px);

    struct { WORD wDesign; bool fPressed; int nOffset; } cases[] = {
        {0, false, 2}, {0, true, 3}, {1, false, 3}, {1, true, 2},
        {2, false, 2}, {2, true, 3}, {3, false, 3}, {3, true, 2},
        {7, false, 2}, {7, true, 2},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(::testing::Message() << "design " << tc.wDesign
                                          << (tc.fPressed ? " pressed" : " up"));
        Settings.wButtonDesign = tc.wDesign;
        Canvas c(37, 37, kMarker);
        ASSERT_TRUE(c.Ok());
        DRAWITEMSTRUCT dis = Record(n, c.hdc, 37, 37, ODA_DRAWENTIRE,
                                    tc.fPressed ? ODS_SELECTED : 0);
        DrawItemButton(&dis);
        EXPECT_TRUE(Matches(c, FaceButton(face, tc.nOffset, tc.fPressed)));
        c.ExpectBalanced();
    }
}

// At 144 DPI a 32-pixel item is a 56-pixel button with its face 48 pixels square, inset by
// the scaled 2 (3 pixels) and moved one pixel by a press.
TEST_F(ItemButton, TheFaceIsDrawnAtTheBarsDpi)
{
    int n = AddProgram();
    ASSERT_GE(n, 0);
    const FACE& face = GetItem(Settings.wCurrentSection, (WORD)n)->face;
    ASSERT_NE(face.hBits, nullptr);
    SetBarDpi(144);
    for (bool fPressed : { false, true }) {
        SCOPED_TRACE(fPressed ? "pressed" : "up");
        int nOffset = fPressed ? 4 : 3;
        Canvas want(56, 56, kFaceGrey);
        DrawFace(want.hdc, (WORD)nOffset, (WORD)nOffset, 48, &face);
        RECT rc = {0, 0, 56, 56};
        DrawButtonFrame(want.hdc, &rc, fPressed, FALSE, Settings.wButtonDesign);
        Canvas c(56, 56, kMarker);
        DRAWITEMSTRUCT dis = Record(n, c.hdc, 56, 56, ODA_DRAWENTIRE, fPressed ? ODS_SELECTED : 0);
        DrawItemButton(&dis);
        EXPECT_EQ(want.Pixels(), c.Pixels());
    }
    SetBarDpi(0);
}

TEST_F(ItemButton, FocusOnlyAndUnknownIdsLeaveTheButtonAlone)
{
    int n = AddProgram();
    ASSERT_GE(n, 0);
    struct { int nId; UINT uAction; } cases[] = {
        {n, ODA_FOCUS},
        {n + 1, ODA_DRAWENTIRE},        // a free slot
        {ZV_SECTION_ITEMS, ODA_DRAWENTIRE},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(::testing::Message() << "id " << tc.nId << " action " << tc.uAction);
        Canvas c(37, 37, kMarker);
        ASSERT_TRUE(c.Ok());
        DRAWITEMSTRUCT dis = Record(tc.nId, c.hdc, 37, 37, tc.uAction, ODS_FOCUS);
        DrawItemButton(&dis);
        EXPECT_TRUE(Matches(c, Reference(37, 37, kMarker)));
    }
}

// While the keyboard is on the bar the focused button shows a ring in the selection colour
// inside its frame; the focus leaving redraws it without; with the keyboard elsewhere the
// focus shows nothing.
TEST_F(ItemButton, TheFocusMarkShowsOnlyWithTheKeyboardOnTheBar)
{
    int n = AddProgram();
    ASSERT_GE(n, 0);
    COLORREF cr = GetSysColor(COLOR_HIGHLIGHT);
    DWORD dwRing = ((DWORD)GetRValue(cr) << 16) | ((DWORD)GetGValue(cr) << 8) | GetBValue(cr);
    // The ring's pixels: two pixels wide, two pixels in from the edge of a 37-pixel button.
    auto RingPixels = [&](const Canvas& c) {
        int nRing = 0;
        for (int y = 0; y < 37; y++)
            for (int x = 0; x < 37; x++) {
                int d = std::min(std::min(x, y), std::min(36 - x, 36 - y));
                if ((d == 2 || d == 3) && c.Pixel(x, y) == dwRing)
                    nRing++;
            }
        return nRing;
    };
    const int kWholeRing = (33 * 4 - 4) + (31 * 4 - 4);
    struct Case { bool fKeyboard; UINT uAction; UINT uState; int nRing; bool fDrawn; } cases[] = {
        { true, ODA_DRAWENTIRE, ODS_FOCUS, kWholeRing, true },
        { true, ODA_FOCUS, ODS_FOCUS, kWholeRing, true },
        { true, ODA_FOCUS, 0, 0, true },           // the focus went: drawn again without
        { false, ODA_DRAWENTIRE, ODS_FOCUS, 0, true },
        { false, ODA_FOCUS, ODS_FOCUS, 0, false },
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(::testing::Message() << "keyboard " << tc.fKeyboard << " action " << tc.uAction
                                          << " state " << tc.uState);
        if (tc.fKeyboard)
            TakeKeyboard();
        else
            ResetKeyboard();
        Canvas c(37, 37, kMarker);
        ASSERT_TRUE(c.Ok());
        DRAWITEMSTRUCT dis = Record(n, c.hdc, 37, 37, tc.uAction, tc.uState);
        DrawItemButton(&dis);
        EXPECT_EQ(tc.nRing, RingPixels(c));
        EXPECT_EQ(tc.fDrawn, c.Pixel(18, 0) != kMarker);
    }
    ResetKeyboard();
}

// A spacer is filled grey with its design whatever the action.
TEST_F(ItemButton, SpacerIsGreyWithItsDesign)
{
    ASSERT_EQ(0, AddProgram());
    int n = AddSpacer();
    ASSERT_EQ(1, n);
    for (UINT uAction : {(UINT)ODA_DRAWENTIRE, (UINT)ODA_FOCUS}) {
        SCOPED_TRACE(::testing::Message() << "action " << uAction);
        Settings.wSpacerDesign = 2;
        Canvas c(37, 16, kMarker);
        ASSERT_TRUE(c.Ok());
        DRAWITEMSTRUCT dis = Record(n, c.hdc, 37, 16, uAction, 0);
        DrawItemButton(&dis);

        Reference ref(37, 16, kFaceGrey);
        ref.Path(kFrameGrey, {{0, 7}, {41, 7}});
        ref.Path(kWhite, {{0, 8}, {41, 8}});
        EXPECT_TRUE(Matches(c, ref));
        c.ExpectBalanced();
    }
}

} // namespace

// ---- DrawDownwardText ----------------------------------------------------------------

// Lines run down the rectangle, the first at its right edge and each further one to its
// left; nothing is drawn outside the rectangle, and the DC keeps its objects.
TEST_F(Draw, DownwardTextRunsDownInLinesFromTheRight)
{
    const DWORD bg = 0xF5F5F5;
    Canvas c(80, 300, bg);
    ASSERT_TRUE(c.Ok());
    RECT rc = { 20, 10, 60, 290 };
    auto inkIn = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                n += c.Pixel(x, y) != bg;
        return n;
    };
    DrawDownwardText(c.hdc, &rc, L"Drop programs here");
    int nOne = inkIn(rc.left, rc.right, rc.top, rc.bottom);
    EXPECT_GT(nOne, 50) << "the text drawn";
    EXPECT_EQ(0, inkIn(0, 80, 0, rc.top) + inkIn(0, 80, rc.bottom, 300) + inkIn(0, rc.left, 0, 300) +
                     inkIn(rc.right, 80, 0, 300))
        << "nothing outside the rectangle";
    EXPECT_GT(inkIn(rc.left, rc.right, rc.top, rc.top + 60), 0) << "it starts at the top";
    EXPECT_EQ(0, inkIn(rc.left, rc.right, rc.top, rc.top + 1)) << "the first letter cut at the top";
    int nRightHalf = inkIn(40, rc.right, rc.top, rc.bottom);
    EXPECT_EQ(nOne, nRightHalf) << "one line: against the right edge";

    c.Fill(0, 0, 80, 300, bg);
    DrawDownwardText(c.hdc, &rc, L"Drop programs here\nRight-click");
    EXPECT_GT(inkIn(rc.left, 40, rc.top, rc.bottom), 20) << "the second line to the left";
    c.ExpectBalanced();
}

// The floating status bar: its class and window, where a request places it, when its timer
// shows and hides it, its painting, its own hit test and its end. Screen: 1024 by 768
// (tools/test's Xvfb); the bar is docked at the right edge, x 983 to 1024.
//
// Ticks are sent as WM_TIMER 1 to the status window, so a test decides when they come; the
// real timer runs too, but it only fires while a test pumps.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "views/ui/ui.h"
#include "testutil.h"
#include <string>
#include <vector>

namespace {

// Windows of this thread of the status bar's class.
BOOL CALLBACK CountStatusWindow(HWND hwnd, LPARAM lp)
{
    char sz[32] = "";
    GetClassNameA(hwnd, sz, sizeof(sz));
    if (lstrcmpA(sz, "DizevStatusBarClass") == 0)
        ++*(int*)lp;
    return TRUE;
}

int CountStatusWindows()
{
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountStatusWindow, (LPARAM)&n);
    return n;
}

HGLOBAL WINAPI RefuseAlloc(UINT, SIZE_T)
{
    return NULL;
}

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        DeleteIni();
        ASSERT_TRUE(OpenBarForTests());
        PlaceBar();
        ResetStatusBar();
        ASSERT_TRUE(RegisterStatusBarClass());
        ASSERT_TRUE(CreateStatusBar());
        hwnd = StatusBar.hwnd;

        // One button, so the cursor has something of the bar's to rest on. Its own hit test
        // asks for its title, the one the steps below ask for.
        std::string exe = BinDir() + "\\ZORUVU.EXE";
        ITEMDEF def = ProgramDef(exe.c_str(), "Notepad");
        ASSERT_EQ(ZV_OK, AddItem(0, &def));
        RebuildButtons();
        RECT rc;
        HWND hwndButton = GetButtonView(0)->hwnd;
        ASSERT_TRUE(IsWindowVisible(hwndButton));
        GetWindowRect(hwndButton, &rc);
        ptButton = { (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 };
        GetWindowRect(App.hwndBar, &rc);
        ptBackground = { rc.left + 20, rc.top + 10 };     // the logo area: no button there
        ptOffBar = { 500, 400 };
    }
    void TearDown() override
    {
        g_lpfnBufferAlloc = GlobalAlloc;
        DestroyStatusBar();
        UnregisterStatusBarClass();
        Settings.fPlaceLeftSide = FALSE;
        CloseBarForTests();
        CloseAppForItems();
        DeleteIni();
    }

    void Tick() { SendMessageA(hwnd, WM_TIMER, 1, 0); }
    // A request from the cursor where it is, as a button's hit test makes one.
    void Request(const char* lpText)
    {
        POINT pt;
        GetCursorPos(&pt);
        ShowStatusText(pt.x, pt.y, lpText);
    }
    // From hidden: armed, one tick, a request; on screen, with its text painted.
    void ShowNow(int x, int y, const char* lpText)
    {
        HideStatusBar();
        ShowStatusText(x, y, lpText);
        Tick();
        ShowStatusText(x, y, lpText);
        ASSERT_TRUE(IsWindowVisible(hwnd));
        UpdateWindow(hwnd);
    }
    SIZE Measure(const char* lpText, int nLength = -1)
    {
        SIZE size = { 0, 0 };
        HDC hdc = GetDC(hwnd);
        GetTextExtentPoint32A(hdc, lpText, nLength < 0 ? lstrlenA(lpText) : nLength, &size);
        ReleaseDC(hwnd, hdc);
        return size;
    }
    RECT WindowRect()
    {
        RECT rc;
        GetWindowRect(hwnd, &rc);
        return rc;
    }
    // The client area's pixels as the screen has them now.
    std::vector<DWORD> ClientPixels()
    {
        RECT rc;
        GetClientRect(hwnd, &rc);
        BITMAPINFO bmi;
        ZeroMemory(&bmi, sizeof(bmi));
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = rc.right;
        bmi.bmiHeader.biHeight = -rc.bottom;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* lpBits = NULL;
        HDC hdc = GetDC(hwnd);
        HDC hdcMem = CreateCompatibleDC(hdc);
        HBITMAP hbm = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &lpBits, NULL, 0);
        std::vector<DWORD> pixels;
        if (hbm != NULL) {
            HGDIOBJ hbmOld = SelectObject(hdcMem, hbm);
            BitBlt(hdcMem, 0, 0, rc.right, rc.bottom, hdc, 0, 0, SRCCOPY);
            GdiFlush();
            pixels.assign((DWORD*)lpBits, (DWORD*)lpBits + rc.right * rc.bottom);
            SelectObject(hdcMem, hbmOld);
            DeleteObject(hbm);
        }
        DeleteDC(hdcMem);
        ReleaseDC(hwnd, hdc);
        return pixels;
    }

    HWND hwnd = NULL;
    POINT ptButton{}, ptBackground{}, ptOffBar{};
};

TEST_F(StatusBarTest, ClassAndWindow)
{
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.cbSize = sizeof(wc);
    ASSERT_TRUE(GetClassInfoExA(App.hInstance, "DizevStatusBarClass", &wc));
    EXPECT_EQ((UINT)(CS_HREDRAW | CS_VREDRAW), wc.style);
    EXPECT_EQ((WNDPROC)StatusBarWndProc, wc.lpfnWndProc);
    EXPECT_EQ(32, wc.cbClsExtra);
    EXPECT_EQ(32, wc.cbWndExtra);
    EXPECT_EQ((HICON)NULL, wc.hIcon);
    EXPECT_EQ(LoadCursorA(NULL, (LPCSTR)IDC_ARROW), wc.hCursor);
    EXPECT_EQ((HBRUSH)(COLOR_ACTIVECAPTION + 1), wc.hbrBackground);
    EXPECT_FALSE(RegisterStatusBarClass()) << "a second registration is refused";

    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    EXPECT_EQ((LONG)(WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS),
              style & (WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS | WS_DLGFRAME | WS_CHILD | WS_VISIBLE));
    // Nothing of its own; it is topmost because its owner, the bar, is.
    EXPECT_EQ(WS_EX_TOPMOST, GetWindowLongA(hwnd, GWL_EXSTYLE));
    EXPECT_EQ(App.hwndBar, GetWindow(hwnd, GW_OWNER));
    char szTitle[16] = "x";
    GetWindowTextA(hwnd, szTitle, sizeof(szTitle));
    EXPECT_STREQ("", szTitle);
    RECT rc = WindowRect();
    EXPECT_EQ(0, rc.left);
    EXPECT_EQ(0, rc.top);
    EXPECT_EQ(0, rc.right);
    EXPECT_EQ(0, rc.bottom);

    EXPECT_TRUE(IsStatusBarHidden());
    EXPECT_EQ(0, StatusBar.wShowStep);
    ASSERT_NE((LPSTR)NULL, StatusBar.lpText);
    EXPECT_GE(GlobalSize(StatusBar.hText), (SIZE_T)1024);
    EXPECT_EQ(std::string(1024, '\0'), std::string(StatusBar.lpText, 1024)) << "zero-filled";

    EXPECT_TRUE(CreateStatusBar());
    EXPECT_EQ(hwnd, StatusBar.hwnd);
    EXPECT_EQ(1, CountStatusWindows()) << "one window for the whole program";
}

// Cursor (x, y): the window's top is 12 below it; on the right side its right edge is 8 to
// the right of the cursor, on the left side its left edge 2 to the left. Text width W gives a
// window W + 20 wide (a 60-pixel title at (900, 300): 828 to 908). Once on screen the window
// follows every request at once, resized for a title of another length.
TEST_F(StatusBarTest, PlacementBesideTheCursor)
{
    struct Case { BOOL left; int x, y; const char* text; } cases[] = {
        { FALSE, 900, 300, "Notepad" },
        { FALSE, 900, 300, "A much longer button title" },
        { FALSE, 1000, 700, "x" },
        { FALSE, 1003, 40, "x" },
        { TRUE, 30, 300, "Notepad" },
        { TRUE, 0, 0, "Notepad" },
    };
    ShowNow(500, 500, "Start");
    // Its margins and offsets at the bar's DPI: 20, 2, 8 and 12 pixels at 96.
    struct Scale { int dpi, margin, two, right, below; } scales[] = {
        { 96, 20, 2, 8, 12 }, { 144, 30, 3, 12, 18 },
    };
    for (const Scale& s : scales) {
        SetBarDpi(s.dpi);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.text << " at " << c.x << "," << c.y << " left "
                                            << c.left << ", " << s.dpi << " DPI");
            Settings.fPlaceLeftSide = c.left;
            SIZE size = Measure(c.text);
            ShowStatusText(c.x, c.y, c.text);
            int cx = size.cx + s.margin;
            int left = c.left ? c.x - s.two : c.x + s.right - cx;
            RECT rc = WindowRect();
            EXPECT_EQ(left, rc.left);
            EXPECT_EQ(left + cx, rc.right);
            EXPECT_EQ(c.y + s.below, rc.top);
            EXPECT_EQ(c.y + s.below + size.cy + s.two, rc.bottom);
            EXPECT_TRUE(IsWindowVisible(hwnd));
            EXPECT_STREQ(c.text, StatusBar.lpText);
        }
    }
    SetBarDpi(0);
}

// Steps, in order: b, g, o put the cursor on the button, the bar's background, off the bar;
// R is a request from the cursor, E one with an empty title, N one with none; T a tick.
TEST_F(StatusBarTest, TimerShowsAndHides)
{
    struct Case { const char* steps; bool visible; BOOL hidden; WORD step; } cases[] = {
        { "bR", false, FALSE, 0 },          // armed only
        { "bRT", false, FALSE, 1 },         // the first tick only counts
        { "bRTR", true, FALSE, 1 },         // then a request shows it
        { "oRTR", true, FALSE, 1 },         // ... wherever the cursor is
        { "bRTT", true, FALSE, 2 },         // or the second tick, the cursor on the bar
        { "gRTT", true, FALSE, 2 },         // anywhere on the bar
        { "oRTT", false, TRUE, 0 },         // not off the bar: disarmed
        { "bRTTT", true, FALSE, 2 },        // stays while the cursor is on a button
        { "bRTTgT", false, TRUE, 0 },       // goes on the bar's background
        { "bRTToT", false, TRUE, 0 },       // goes off the bar
        { "bRTTRT", true, FALSE, 2 },
        { "bRTTE", false, TRUE, 0 },        // an empty title hides and disarms
        { "bRTTN", false, TRUE, 0 },
        { "bRTTET", false, TRUE, 0 },       // ticks do nothing while disarmed
        { "bTT", false, TRUE, 0 },          // never armed
        { "bRTTERT", false, FALSE, 1 },     // armed again: the delay starts over
        { "bRTTERTT", true, FALSE, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        HideStatusBar();
        ASSERT_TRUE(IsStatusBarHidden());
        for (const char* p = c.steps; *p; p++) {
            switch (*p) {
            case 'b': SetCursorPos(ptButton.x, ptButton.y); break;
            case 'g': SetCursorPos(ptBackground.x, ptBackground.y); break;
            case 'o': SetCursorPos(ptOffBar.x, ptOffBar.y); break;
            case 'R': Request("Notepad"); break;
            case 'E': Request(""); break;
            case 'N': Request(NULL); break;
            case 'T': Tick(); break;
            }
        }
        EXPECT_EQ(c.visible, IsWindowVisible(hwnd) != FALSE);
        EXPECT_EQ(c.hidden, IsStatusBarHidden());
        EXPECT_EQ(c.step, StatusBar.wShowStep);
        if (c.visible) {
            POINT pt;
            GetCursorPos(&pt);
            EXPECT_EQ(pt.y + 12, WindowRect().top) << "placed by the last request";
        }
    }
}

// The real timer: nothing at the request, the window once two ticks have come, gone at the
// first tick after the cursor has left the bar.
TEST_F(StatusBarTest, RealTimerShowsAfterADelay)
{
    // A new window: its timer's first tick is a whole period away.
    DestroyStatusBar();
    ASSERT_TRUE(CreateStatusBar());
    hwnd = StatusBar.hwnd;
    SetCursorPos(ptButton.x, ptButton.y);
    DWORD start = GetTickCount();
    Request("Notepad");
    EXPECT_FALSE(IsWindowVisible(hwnd));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }, 4000));
    EXPECT_GE(GetTickCount() - start, 700u) << "shown without the delay";
    EXPECT_EQ(ptButton.y + 12, WindowRect().top);

    SetCursorPos(ptOffBar.x, ptOffBar.y);
    EXPECT_TRUE(PumpUntil([&] { return IsStatusBarHidden() && !IsWindowVisible(hwnd); }, 4000));
}

// A title of the same length as the one shown keeps the window's size, so nothing else
// repaints it: the request does, at once. The permuted titles measure the same.
TEST_F(StatusBarTest, SameLengthTitleRepaints)
{
    const char* a = "Mail";
    const char* b = "liaM";
    ASSERT_EQ(Measure(a).cx, Measure(b).cx);
    SetCursorPos(ptButton.x, ptButton.y);

    ShowNow(900, 300, b);
    std::vector<DWORD> pixelsB = ClientPixels();
    HideStatusBar();
    ShowNow(900, 300, a);
    std::vector<DWORD> pixelsA = ClientPixels();
    ASSERT_FALSE(pixelsA.empty());
    ASSERT_NE(pixelsA, pixelsB) << "the two titles must look different";
    RECT before = WindowRect();

    ShowStatusText(900, 300, b);    // no pumping: only the request itself paints
    RECT after = WindowRect();
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(pixelsB, ClientPixels());
}

// The text is drawn in the caption text colour on the caption background, from x = 10; the
// DC keeps its mode, colours and font.
TEST_F(StatusBarTest, DrawsTextTransparentlyAndRestoresTheDC)
{
    ShowStatusText(900, 300, "Notepad");
    SIZE size = Measure("Notepad");
    const int cx = size.cx + 40, cy = size.cy + 4;
    BITMAPINFO bmi;
    ZeroMemory(&bmi, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* lpBits = NULL;
    HDC hdc = CreateCompatibleDC(NULL);
    HBITMAP hbm = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &lpBits, NULL, 0);
    ASSERT_NE((HBITMAP)NULL, hbm);
    HGDIOBJ hbmOld = SelectObject(hdc, hbm);
    const DWORD kFill = 0x00010203;
    for (int i = 0; i < cx * cy; i++)
        ((DWORD*)lpBits)[i] = kFill;
    SetBkMode(hdc, OPAQUE);
    SetBkColor(hdc, RGB(200, 0, 0));
    SetTextColor(hdc, RGB(0, 200, 0));
    HGDIOBJ hFont = GetCurrentObject(hdc, OBJ_FONT);

    DrawStatusText(hdc);
    GdiFlush();

    EXPECT_EQ(OPAQUE, GetBkMode(hdc));
    EXPECT_EQ(RGB(200, 0, 0), GetBkColor(hdc));
    EXPECT_EQ(RGB(0, 200, 0), GetTextColor(hdc));
    EXPECT_EQ(hFont, GetCurrentObject(hdc, OBJ_FONT));
    COLORREF cr = GetSysColor(COLOR_CAPTIONTEXT);
    DWORD dwText = (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr);
    int nText = 0, nLeftOf10 = 0, nBk = 0;
    for (int y = 0; y < cy; y++) {
        for (int x = 0; x < cx; x++) {
            DWORD px = ((DWORD*)lpBits)[y * cx + x] & 0xFFFFFF;
            nText += px == dwText;
            nLeftOf10 += x < 10 && px != kFill;
            nBk += px == 0xC80000;
        }
    }
    EXPECT_GT(nText, 0) << "no text in the caption text colour";
    EXPECT_EQ(0, nLeftOf10) << "the text starts at x = 10";
    EXPECT_EQ(0, nBk) << "the background was painted behind the text";
    SelectObject(hdc, hbmOld);
    DeleteObject(hbm);
    DeleteDC(hdc);
}

// The cursor come onto the window: the window moves to 12 below it and keeps its title.
// The hit test answers for where the window was.
TEST_F(StatusBarTest, HitTestMovesItFromUnderTheCursor)
{
    SetCursorPos(ptButton.x, ptButton.y);
    ShowNow(900, 300, "Notepad");
    RECT rc = WindowRect();
    POINT pt = { (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 };
    SetCursorPos(pt.x, pt.y);
    LRESULT r = SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(HTCLIENT, r);
    rc = WindowRect();
    EXPECT_EQ(pt.y + 12, rc.top);
    EXPECT_EQ(pt.x + 8, rc.right);
    EXPECT_FALSE(PtInRect(&rc, pt));
    EXPECT_STREQ("Notepad", StatusBar.lpText);
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(StatusBarTest, LongTitleIsCut)
{
    std::string text;
    for (int i = 0; text.size() < 1500; i++)
        text += (char)('a' + i % 26);
    ShowStatusText(900, 300, text.c_str());
    ASSERT_EQ(1023, lstrlenA(StatusBar.lpText));
    EXPECT_EQ(text.substr(0, 1023), std::string(StatusBar.lpText));
    EXPECT_EQ(Measure(text.c_str(), 1023).cx + 20, StatusBar.cx) << "the shown part is measured";
    ShowStatusText(900, 300, text.substr(0, 1023).c_str());
    EXPECT_EQ(text.substr(0, 1023), std::string(StatusBar.lpText));
}

// After its end every entry point does nothing, whether the bar took the window first (the
// end of a run) or not.
TEST_F(StatusBarTest, EveryCallIsHarmlessAfterTheEnd)
{
    for (bool barFirst : { false, true }) {
        SCOPED_TRACE(barFirst);
        if (StatusBar.hwnd == NULL) {
            ASSERT_TRUE(CreateStatusBar());
        }
        hwnd = StatusBar.hwnd;
        SetCursorPos(ptButton.x, ptButton.y);
        ShowNow(900, 300, "Notepad");
        if (barFirst) {
            DestroyWindow(App.hwndBar);
            EXPECT_FALSE(IsWindow(hwnd)) << "owned by the bar";
        }
        DestroyStatusBar();
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ((HWND)NULL, StatusBar.hwnd);
        EXPECT_EQ((HGLOBAL)NULL, StatusBar.hText);
        EXPECT_EQ((LPSTR)NULL, StatusBar.lpText);
        EXPECT_EQ(0, CountStatusWindows());

        ShowStatusText(900, 300, "Notepad");
        EXPECT_TRUE(IsStatusBarHidden());
        HideStatusBar();
        DestroyStatusBar();
        HDC hdc = CreateCompatibleDC(NULL);
        DrawStatusText(hdc);
        DeleteDC(hdc);
        EXPECT_EQ(0, CountStatusWindows());
    }
}

// Without its class or its buffer there is no status bar, and nothing of it is left.
TEST_F(StatusBarTest, CreateFailsWhole)
{
    struct Case { const char* what; bool registered; GLOBALALLOCPROC lpfnAlloc; } cases[] = {
        { "no class", false, GlobalAlloc },
        { "no buffer", true, RefuseAlloc },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DestroyStatusBar();
        UnregisterStatusBarClass();
        if (c.registered) {
            ASSERT_TRUE(RegisterStatusBarClass());
        }
        g_lpfnBufferAlloc = c.lpfnAlloc;
        EXPECT_FALSE(CreateStatusBar());
        g_lpfnBufferAlloc = GlobalAlloc;
        EXPECT_EQ((HWND)NULL, StatusBar.hwnd);
        EXPECT_EQ((LPSTR)NULL, StatusBar.lpText);
        EXPECT_EQ(0, CountStatusWindows());
        ShowStatusText(900, 300, "Notepad");
        EXPECT_TRUE(IsStatusBarHidden());
    }
}

} // namespace

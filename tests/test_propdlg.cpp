// The item properties dialog, driven as the user drives it: the real modal dialog opened by
// the bar's commands, found when it shows, its fields typed into, its buttons pressed (and
// the file-open dialog it opens), then the items, the buttons and the INI file checked.
#include <gtest/gtest.h>
#include "app/app.h"
#include "views/dialogs/dialogs.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "resource.h"
#include "testutil.h"
#include "canvas.h"
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- Driving a modal dialog ------------------------------------------------------------

// Runs a script on a dialog of this thread once it shows, from a timer of the modal loop that
// open() enters. A dialog the script leaves open is cancelled a while later so that the test
// goes on (and fails on what it expected instead of hanging).
class DialogDriver {
public:
    using Finder = std::function<bool(HWND)>;
    using Script = std::function<void(HWND)>;

    // True when the script ran.
    static bool Run(const std::function<void()>& open, Finder find, Script script)
    {
        DialogDriver driver(std::move(find), std::move(script));
        s_drivers[driver.m_idTimer] = &driver;
        open();
        s_drivers.erase(driver.m_idTimer);
        return driver.m_fRan;
    }

private:
    DialogDriver(Finder find, Script script)
        : m_find(std::move(find)), m_script(std::move(script)),
          m_idTimer(SetTimer(NULL, 0, 30, OnTimer))
    {
    }
    ~DialogDriver() { KillTimer(NULL, m_idTimer); }

    struct SEARCH {
        const Finder* lpFind;
        HWND hwnd;
    };
    static BOOL CALLBACK FindOne(HWND hwnd, LPARAM lParam)
    {
        SEARCH* lpSearch = (SEARCH*)lParam;
        char szClass[16] = "";
        GetClassNameA(hwnd, szClass, sizeof(szClass));
        if (lstrcmpA(szClass, "#32770") != 0 || !IsWindowVisible(hwnd) || !(*lpSearch->lpFind)(hwnd))
            return TRUE;
        lpSearch->hwnd = hwnd;
        return FALSE;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR idTimer, DWORD)
    {
        auto it = s_drivers.find(idTimer);
        if (it == s_drivers.end())
            return;
        DialogDriver* p = it->second;
        if (p->m_fBusy)
            return;
        if (p->m_fRan) {
            // Left open by the script: cancelled after three seconds.
            if (IsWindow(p->m_hwnd) && IsWindowVisible(p->m_hwnd) &&
                GetTickCount() - p->m_dwDone > 3000)
                PostMessageA(p->m_hwnd, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        SEARCH search = { &p->m_find, NULL };
        EnumThreadWindows(GetCurrentThreadId(), FindOne, (LPARAM)&search);
        if (search.hwnd == NULL)
            return;
        p->m_fBusy = true;
        p->m_hwnd = search.hwnd;
        p->m_script(search.hwnd);
        p->m_fRan = true;
        p->m_dwDone = GetTickCount();
        p->m_fBusy = false;
    }

    Finder m_find;
    Script m_script;
    UINT_PTR m_idTimer;
    HWND m_hwnd = NULL;
    bool m_fBusy = false;
    bool m_fRan = false;
    DWORD m_dwDone = 0;
    static std::map<UINT_PTR, DialogDriver*> s_drivers;
};
std::map<UINT_PTR, DialogDriver*> DialogDriver::s_drivers;

bool IsPropertiesDialog(HWND hwnd)
{
    return GetDlgItem(hwnd, IDC_PROP_DESCRIPTION) != NULL && GetDlgItem(hwnd, IDOK) != NULL;
}

// The file-open dialog: its file name field is a combo box (cmb13) on Windows, an edit box
// (edt1) under Wine.
HWND FileNameField(HWND hwnd)
{
    HWND h = GetDlgItem(hwnd, 0x47c);
    return h != NULL ? h : GetDlgItem(hwnd, 0x480);
}
bool IsFileOpenDialog(HWND hwnd)
{
    return !IsPropertiesDialog(hwnd) && FileNameField(hwnd) != NULL;
}

std::string Text(HWND hDlg, int nId)
{
    char sz[2048] = "";
    GetDlgItemTextA(hDlg, nId, sz, sizeof(sz));
    return sz;
}

// Typed into a field and the field left, as a tab to the next control does.
void Type(HWND hDlg, int nId, const std::string& text)
{
    HWND hField = GetDlgItem(hDlg, nId);
    SetFocus(hField);
    SetWindowTextA(hField, text.c_str());
    SetFocus(GetDlgItem(hDlg, IDCANCEL));
}

// Typed into a field that keeps the focus (Enter is pressed next).
void TypeStay(HWND hDlg, int nId, const std::string& text)
{
    HWND hField = GetDlgItem(hDlg, nId);
    SetFocus(hField);
    SetWindowTextA(hField, text.c_str());
}

void Press(HWND hDlg, int nId)
{
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), (LPARAM)GetDlgItem(hDlg, nId));
}

int IconSelection(HWND hDlg)
{
    return (int)SendDlgItemMessageA(hDlg, IDC_PROP_ICONLIST, CB_GETCURSEL, 0, 0);
}
int IconCount(HWND hDlg)
{
    return (int)SendDlgItemMessageA(hDlg, IDC_PROP_ICONLIST, CB_GETCOUNT, 0, 0);
}

std::string ModuleString(UINT uId)
{
    char sz[512] = "";
    LoadStringA(App.hModule, uId, sz, sizeof(sz));
    return sz;
}

// An MZ stub leading to a 16-bit Windows (NE) header.
std::vector<BYTE> Win16Program()
{
    std::vector<BYTE> b(0x100, 0);
    b[0] = 'M';
    b[1] = 'Z';
    b[0x18] = 0x40;                 // e_lfarlc: a new-style header follows
    b[0x3c] = 0x40;                 // e_lfanew
    b[0x40] = 'N';
    b[0x41] = 'E';
    b[0x40 + 0x36] = 2;             // ne_exetyp: Windows
    return b;
}
const BYTE kTinyCom[] = {0xB8, 0x00, 0x4C, 0xCD, 0x21};     // mov ax, 4C00h; int 21h

class PropDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        DeleteIni();
        ASSERT_TRUE(OpenBarForTests());
        PlaceBar();
        ReopenIni();
        Settings.wCurrentSection = 1;
        Settings.nDxpIcon = 28;
        probe = BinDir() + "\\zvprobe.exe";
        plain = BinDir() + "\\zvplain.exe";
        ASSERT_GT(CountFileIcons(probe.c_str(), NULL), 0);
        ASSERT_EQ(0, CountFileIcons(plain.c_str(), NULL));
    }
    void TearDown() override
    {
        g_lpClassicIconFile = "PROGMAN.EXE";
        SetAltKeyState(false);
        CloseBarForTests();
        CloseAppForItems();
        DeleteIni();
    }
    static void NewItemCommand() { SendMessageA(App.hwndBar, WM_COMMAND, IDM_NEWITEM, 0); }
    // Runs the script on the properties dialog that open() shows; fails when none showed.
    static void Drive(const std::function<void()>& open, const DialogDriver::Script& script)
    {
        ASSERT_TRUE(DialogDriver::Run(open, IsPropertiesDialog, script)) << "no dialog showed";
    }
    ITEM* First() { return GetFirstItem(1); }

    std::string probe, plain;
    TempFolder tmp;
};

// ---- New items ---------------------------------------------------------------------------

// Each way of defining a new item opens the dialog titled 2201; one left without a
// description is described by its command, and its button is made at the chosen size.
TEST_F(PropDlgTest, NewItemTakesItsCommandAsDescription)
{
    struct Way { const char* lpName; std::function<void()> open; } ways[] = {
        { "command 2025", [] { NewItemCommand(); } },
        { "Alt+double click", [] {
              SetAltKeyState(true);
              SendMessageA(App.hwndBar, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 400));
              SetAltKeyState(false);
          } },
    };
    SetAltKeyState(true);
    if (!(GetKeyState(VK_MENU) & 0x8000))
        GTEST_SKIP() << "SetKeyboardState does not reach GetKeyState here";
    SetAltKeyState(false);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.lpName);
        ResetItemStore();
        std::string title;
        Drive(way.open, [&](HWND hDlg) {
            char sz[128] = "";
            GetWindowTextA(hDlg, sz, sizeof(sz));
            title = sz;
            EXPECT_TRUE(IsDlgButtonChecked(hDlg, IDC_PROP_SHOWNORMAL));
            EXPECT_EQ(28, GetPickerValue(GetDlgItem(hDlg, IDC_SIZE_PICKER)));
            EXPECT_EQ(33, (int)SendDlgItemMessageA(hDlg, IDC_SIZE_PICKER, LB_GETCOUNT, 0, 0));
            EXPECT_EQ("28" + ModuleString(IDS_SIZE_UNIT), Text(hDlg, IDC_SIZE_LABEL));
            EXPECT_LE(32, (int)SendDlgItemMessageA(hDlg, IDC_PROP_ICONLIST, CB_GETITEMHEIGHT, (WPARAM)-1, 0))
                << "the selection field holds a whole icon";
            EXPECT_EQ(32, (int)SendDlgItemMessageA(hDlg, IDC_PROP_ICONLIST, CB_GETITEMHEIGHT, 0, 0));
            RECT rcPicker;
            GetClientRect(GetDlgItem(hDlg, IDC_SIZE_PICKER), &rcPicker);
            EXPECT_EQ(32, rcPicker.bottom) << "the picker shows one entry";
            EXPECT_EQ(32, rcPicker.right) << "beside its scroll bar";
            Type(hDlg, IDC_PROP_COMMAND, probe);
            Type(hDlg, IDC_PROP_PARAMS, "one two");
            Type(hDlg, IDC_PROP_DIR, tmp.Path());
            CheckRadioButton(hDlg, IDC_PROP_SHOWNORMAL, IDC_PROP_SHOWHIDDEN, IDC_PROP_SHOWMINIMIZED);
            CheckDlgButton(hDlg, IDC_PROP_AUTOSTART, BST_CHECKED);
            Press(hDlg, IDOK);
        });
        EXPECT_EQ(ModuleString(IDS_PROP_TITLE_NEW), title);
        ASSERT_EQ(1, CountItems(1));
        ITEM* p = First();
        EXPECT_STREQ(probe.c_str(), p->texts.szCom) << "the command describes it";
        EXPECT_STREQ(probe.c_str(), p->texts.szFile);
        EXPECT_STREQ("one two", p->texts.szParam);
        EXPECT_STREQ(tmp.Path().c_str(), p->texts.szDir);
        EXPECT_STREQ("", ItemText(p->texts.szIconFile));
        EXPECT_EQ(0, p->nIconIndex);
        EXPECT_EQ(28, p->nIconSize);
        EXPECT_EQ(2, p->wShow);
        EXPECT_TRUE(p->dwFlags & IF_AUTOSTART);
        EXPECT_FALSE(IsAddInItem(p));
        const BUTTONVIEW* view = GetButtonView(GetItemIndex(p));
        ASSERT_NE(nullptr, view->hwnd) << "its button was made";
        RECT rc;
        GetWindowRect(view->hwnd, &rc);
        EXPECT_EQ(28 + 5, rc.right - rc.left) << "and laid out";
        EXPECT_NE(nullptr, p->face.hBits);
    }
}

// A document whose type has a program: the list shows the program's icons, OK takes it.
// The size picker shows the focus: its entry drawn with the focus has a frame the one drawn
// without lacks, and a focus change alone draws only that frame.
TEST_F(PropDlgTest, SizePickerShowsTheFocus)
{
    const int cx = 40, cy = 40;
    auto draw = [&](UINT uAction, UINT uState, bool fFirst) {
        HDC hdcScreen = GetDC(NULL);
        HDC hdc = CreateCompatibleDC(hdcScreen);
        HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, cx, cy);
        ReleaseDC(NULL, hdcScreen);
        HGDIOBJ hOld = SelectObject(hdc, hbm);
        RECT rcAll = { 0, 0, cx, cy };
        if (fFirst)
            FillRect(hdc, &rcAll, (HBRUSH)GetStockObject(WHITE_BRUSH));
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_LISTBOX;
        dis.itemID = 0;
        dis.itemAction = uAction;
        dis.itemState = uState;
        dis.hDC = hdc;
        dis.rcItem = { 2, 2, 34, 34 };
        dis.itemData = 0;
        DrawSizeEntry(NULL, &dis, NULL);
        std::vector<COLORREF> border;
        for (int x = 2; x < 34; x++)
            border.push_back(GetPixel(hdc, x, 2));
        SelectObject(hdc, hOld);
        DeleteObject(hbm);
        DeleteDC(hdc);
        return border;
    };
    std::vector<COLORREF> plain = draw(ODA_DRAWENTIRE, 0, true);
    std::vector<COLORREF> focused = draw(ODA_DRAWENTIRE, ODS_FOCUS, true);
    std::vector<COLORREF> focusOnly = draw(ODA_FOCUS, ODS_FOCUS, true);
    EXPECT_NE(plain, focused) << "the focus frame on the entry's top edge";
    EXPECT_NE(std::vector<COLORREF>(plain.size(), RGB(255, 255, 255)), focusOnly)
        << "a focus change draws the frame";
}

// The size picker is a spinner: its up arrow and the Up key raise the number, the down
// arrow and the Down key lower it, and the label follows.
TEST_F(PropDlgTest, SizePickerUpRaisesTheNumber)
{
    struct Step { const char* lpName; UINT msg; WPARAM wParam; int nExpected; } steps[] = {
        { "up arrow", WM_VSCROLL, SB_LINEUP, 29 },
        { "up arrow again", WM_VSCROLL, SB_LINEUP, 30 },
        { "down arrow", WM_VSCROLL, SB_LINEDOWN, 29 },
        { "Up key", WM_KEYDOWN, VK_UP, 30 },
        { "Down key", WM_KEYDOWN, VK_DOWN, 29 },
    };
    std::vector<int> seen;
    std::vector<std::string> labels;
    Drive(NewItemCommand, [&](HWND hDlg) {
        HWND hPicker = GetDlgItem(hDlg, IDC_SIZE_PICKER);
        SetFocus(hPicker);
        for (const Step& step : steps) {
            SendMessageA(hPicker, step.msg, step.wParam, 0);
            UpdateWindow(hPicker);
            seen.push_back(GetPickerValue(hPicker));
            labels.push_back(Text(hDlg, IDC_SIZE_LABEL));
        }
        Press(hDlg, IDCANCEL);
    });
    ASSERT_EQ(sizeof(steps) / sizeof(steps[0]), seen.size());
    for (size_t i = 0; i < seen.size(); i++) {
        SCOPED_TRACE(steps[i].lpName);
        EXPECT_EQ(steps[i].nExpected, seen[i]);
        EXPECT_EQ(std::to_string(steps[i].nExpected) + ModuleString(IDS_SIZE_UNIT), labels[i]);
    }
}

// The size picker's sample shows the chosen icon as soon as the command has icons, before
// the picker ever has the focus.
TEST_F(PropDlgTest, TheSizeSampleShowsWithoutTheFocus)
{
    int nInk = -1;
    Drive(NewItemCommand, [&](HWND hDlg) {
        HWND hPicker = GetDlgItem(hDlg, IDC_SIZE_PICKER);
        UpdateWindow(hDlg);
        UpdateWindow(hPicker);
        Type(hDlg, IDC_PROP_COMMAND, probe);
        EXPECT_NE(hPicker, GetFocus());
        ASSERT_GT(SendDlgItemMessageA(hDlg, IDC_PROP_ICONLIST, CB_GETCOUNT, 0, 0), 0);
        UpdateWindow(hPicker);
        Canvas sample(32, 32, 0);
        HDC hdc = GetDC(hPicker);
        BitBlt(sample.hdc, 0, 0, 32, 32, hdc, 0, 0, SRCCOPY);
        ReleaseDC(hPicker, hdc);
        COLORREF crWindow = GetSysColor(COLOR_WINDOW);
        DWORD dwWindow = (GetRValue(crWindow) << 16) | (GetGValue(crWindow) << 8) | GetBValue(crWindow);
        auto px = sample.Pixels();
        nInk = (int)std::count_if(px.begin(), px.end(), [&](DWORD p) { return p != dwWindow; });
        Press(hDlg, IDCANCEL);
    });
    EXPECT_GT(nInk, 100) << "the sample is empty";
}

TEST_F(PropDlgTest, DocumentListsItsProgramsIcons)
{
    std::string doc = tmp.Write("letter.zvpropdoc", "text");
    FileAssociation assoc("zvpropdoc", probe, doc);
    ASSERT_TRUE(assoc.Ok());
    ASSERT_TRUE(SamePath(assoc.Found(), probe)) << assoc.Found();
    int nIcons = -1;
    Drive(NewItemCommand, [&](HWND hDlg) {
        Type(hDlg, IDC_PROP_COMMAND, doc);
        nIcons = IconCount(hDlg);
        EXPECT_EQ(0, IconSelection(hDlg));
        Press(hDlg, IDOK);
    });
    EXPECT_EQ(CountFileIcons(probe.c_str(), NULL), nIcons);
    ASSERT_EQ(1, CountItems(1));
    EXPECT_STREQ(doc.c_str(), First()->texts.szFile);
    EXPECT_EQ(0, First()->nIconIndex);
}

// A command without icons borrows an icon file: the classic one and its program icon 9 (its
// first icon when it has fewer), or the shell's generic program icon when the classic file
// cannot be found or has no icons. OK pressed before the field was left beeps once and fills
// the icon file; the next OK takes the item with the borrowed icon.
TEST_F(PropDlgTest, CommandWithoutIconsBorrowsAnIconFile)
{
    char szSystem[MAX_PATH];
    GetSystemDirectoryA(szSystem, sizeof(szSystem));
    std::string manyIcons = tmp.Copy(std::string(szSystem) + "\\shell32.dll", "classic10.dll");
    std::string fewIcons = tmp.Copy(probe, "classic1.exe");
    ASSERT_GE(CountFileIcons(manyIcons.c_str(), NULL), 10);
    std::string realClassic = CountFileIcons("PROGMAN.EXE", NULL) > 0 ? "PROGMAN.EXE" : "SHELL32.DLL";
    struct Case { std::string classic, expectedFile; int nWanted; } cases[] = {
        { "PROGMAN.EXE", realClassic, realClassic == "PROGMAN.EXE" ? 9 : 2 },
        { "ZVNOPROGMAN.EXE", "SHELL32.DLL", 2 },
        { manyIcons, manyIcons, 9 },
        { fewIcons, fewIcons, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classic);
        ResetItemStore();
        g_lpClassicIconFile = c.classic.c_str();
        int nAvailable = CountFileIcons(c.expectedFile.c_str(), NULL);
        ASSERT_GT(nAvailable, 0) << c.expectedFile << " has icons";
        int nExpected = c.nWanted < nAvailable ? c.nWanted : 0;
        BeepCounter beeps;
        int nBeepsFirst = -1, nItemsFirst = -1, nSelected = -2;
        std::string iconFile;
        bool fStillOpen = false;
        Drive(NewItemCommand, [&](HWND hDlg) {
            TypeStay(hDlg, IDC_PROP_COMMAND, plain);
            Press(hDlg, IDOK);
            nBeepsFirst = beeps.Count();
            nItemsFirst = CountItems(1);
            fStillOpen = IsWindow(hDlg) && IsWindowVisible(hDlg);
            iconFile = Text(hDlg, IDC_PROP_ICONFILE);
            nSelected = IconSelection(hDlg);
            Press(hDlg, IDOK);
        });
        EXPECT_EQ(1, nBeepsFirst);
        EXPECT_EQ(0, nItemsFirst);
        EXPECT_TRUE(fStillOpen);
        EXPECT_EQ(c.expectedFile, iconFile);
        EXPECT_EQ(nExpected, nSelected);
        EXPECT_EQ(1, beeps.Count()) << "the second OK is accepted";
        ASSERT_EQ(1, CountItems(1));
        EXPECT_STREQ(c.expectedFile.c_str(), First()->texts.szIconFile);
        EXPECT_EQ(nExpected, First()->nIconIndex);
        EXPECT_NE(nullptr, First()->face.hBits);
    }
}

// An icon file with fewer icons than the number chosen moves the choice to icon 0; the list's
// entries carry their icon numbers.
TEST_F(PropDlgTest, FewerIconsMoveTheChoiceToTheFirst)
{
    int nMany = CountFileIcons("SHELL32.DLL", NULL);
    int nFew = CountFileIcons(probe.c_str(), NULL);
    ASSERT_GT(nMany, 5);
    ASSERT_LT(nFew, 5);
    int nManyListed = 0, nFewListed = 0, nAfter = -2;
    LRESULT lData = -1;
    Drive(NewItemCommand, [&](HWND hDlg) {
        Type(hDlg, IDC_PROP_COMMAND, probe);
        Type(hDlg, IDC_PROP_ICONFILE, "SHELL32.DLL");
        nManyListed = IconCount(hDlg);
        lData = SendDlgItemMessageA(hDlg, IDC_PROP_ICONLIST, CB_GETITEMDATA, 5, 0);
        SendDlgItemMessageA(hDlg, IDC_PROP_ICONLIST, CB_SETCURSEL, 5, 0);
        Type(hDlg, IDC_PROP_ICONFILE, probe);
        nFewListed = IconCount(hDlg);
        nAfter = IconSelection(hDlg);
        Press(hDlg, IDCANCEL);
    });
    EXPECT_EQ(nMany, nManyListed);
    EXPECT_EQ(5, lData);
    EXPECT_EQ(nFew, nFewListed);
    EXPECT_EQ(0, nAfter);
    EXPECT_EQ(0, CountItems(1)) << "cancelled";
}

// The separate-memory box follows the command: 16-bit Windows programs and files whose type
// cannot be told, not 32-bit or MS-DOS programs.
TEST_F(PropDlgTest, SeparateMemoryBoxFollowsTheProgramType)
{
    std::vector<BYTE> ne = Win16Program();
    std::string win16 = tmp.Write("old16.exe", ne.data(), (DWORD)ne.size());
    std::string com = tmp.Write("tiny.com", kTinyCom, sizeof(kTinyCom));
    std::string unknown = tmp.Write("data.zvnotype", "what is this");
    struct Case { std::string file; BOOL fEnabled; } cases[] = {
        { win16, TRUE }, { plain, FALSE }, { com, FALSE }, { unknown, TRUE }, { probe, FALSE },
    };
    std::vector<BOOL> seen;
    Drive(NewItemCommand, [&](HWND hDlg) {
        for (const Case& c : cases) {
            Type(hDlg, IDC_PROP_COMMAND, c.file);
            seen.push_back(IsWindowEnabled(GetDlgItem(hDlg, IDC_PROP_SEPARATE)));
        }
        Press(hDlg, IDCANCEL);
    });
    ASSERT_EQ(ARRAYSIZE(cases), seen.size());
    for (size_t i = 0; i < seen.size(); i++) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(cases[i].fEnabled, IsWin16Program(cases[i].file.c_str(), ""));
        EXPECT_EQ(cases[i].fEnabled, seen[i]);
    }
}

// Browsing for the command through the real file-open dialog (its four filters shown): the
// chosen file goes into the command, and an empty working folder becomes the file's folder;
// a folder already given stays.
TEST_F(PropDlgTest, BrowsingFillsAnEmptyWorkingFolder)
{
    std::string folder = tmp.MakeDir("browse here");
    std::string file = tmp.Copy(probe, "browse here\\picked.exe");
    struct Case { std::string dirBefore, dirAfter; } cases[] = {
        { "", folder }, { "C:\\windows", "C:\\windows" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dirBefore);
        std::string command, dir;
        std::vector<std::string> filters;
        bool fBrowsed = false;
        Drive(NewItemCommand, [&](HWND hDlg) {
            SetDlgItemTextA(hDlg, IDC_PROP_DIR, c.dirBefore.c_str());
            fBrowsed = DialogDriver::Run([&] { Press(hDlg, IDC_PROP_BROWSE); }, IsFileOpenDialog,
                [&](HWND hOpen) {
                    HWND hTypes = GetDlgItem(hOpen, 0x470);     // cmb1: the file types
                    int n = (int)SendMessageA(hTypes, CB_GETCOUNT, 0, 0);
                    for (int i = 0; i < n; i++) {
                        char sz[256] = "";
                        SendMessageA(hTypes, CB_GETLBTEXT, i, (LPARAM)sz);
                        filters.push_back(sz);
                    }
                    HWND hName = FileNameField(hOpen);
                    SetFocus(hName);
                    SetWindowTextA(hName, file.c_str());
                    HWND hFocus = GetFocus();
                    PostMessageA(hFocus, WM_KEYDOWN, VK_RETURN, 0x001C0001);
                    PostMessageA(hFocus, WM_KEYUP, VK_RETURN, 0xC01C0001);
                });
            command = Text(hDlg, IDC_PROP_COMMAND);
            dir = Text(hDlg, IDC_PROP_DIR);
            Press(hDlg, IDCANCEL);
        });
        EXPECT_TRUE(fBrowsed);
        EXPECT_TRUE(SamePath(file, command)) << command;
        EXPECT_TRUE(SamePath(c.dirAfter, dir)) << dir;
        EXPECT_EQ((std::vector<std::string>{ ModuleString(IDS_FILTER_PROGRAMS),
                                             ModuleString(IDS_FILTER_DOCUMENTS),
                                             ModuleString(IDS_FILTER_ICONS),
                                             ModuleString(IDS_FILTER_ALL) }), filters);
    }
}

// The other two browse buttons: the icon file's starts on the icon filter and refills the
// list from the file chosen; the add-in dialog's offers the add-in filter alone.
TEST_F(PropDlgTest, IconAndAddInBrowsingOfferTheirFilters)
{
    char szSystem[MAX_PATH];
    GetSystemDirectoryA(szSystem, sizeof(szSystem));
    std::string icons = tmp.Copy(std::string(szSystem) + "\\shell32.dll", "many icons.dll");
    struct Case {
        const char* lpName;
        std::function<void()> open;
        int nButton;
        std::vector<std::string> filters;
        int nFilter;
        int nField;
    } cases[] = {
        { "icon file", NewItemCommand, IDC_PROP_BROWSEICON,
          { ModuleString(IDS_FILTER_PROGRAMS), ModuleString(IDS_FILTER_DOCUMENTS),
            ModuleString(IDS_FILTER_ICONS), ModuleString(IDS_FILTER_ALL) }, 2, IDC_PROP_ICONFILE },
        { "add-in", [] { SendMessageA(App.hwndBar, WM_COMMAND, IDM_NEWADDIN, 0); }, IDC_PROP_BROWSE,
          { ModuleString(IDS_FILTER_ADDINS) }, 0, IDC_PROP_COMMAND },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpName);
        std::vector<std::string> filters;
        int nFilter = -1, nListed = -1;
        std::string chosen;
        Drive(c.open, [&](HWND hDlg) {
            if (c.nField == IDC_PROP_ICONFILE)
                Type(hDlg, IDC_PROP_COMMAND, probe);
            DialogDriver::Run([&] { Press(hDlg, c.nButton); }, IsFileOpenDialog, [&](HWND hOpen) {
                HWND hTypes = GetDlgItem(hOpen, 0x470);
                int n = (int)SendMessageA(hTypes, CB_GETCOUNT, 0, 0);
                for (int i = 0; i < n; i++) {
                    char sz[256] = "";
                    SendMessageA(hTypes, CB_GETLBTEXT, i, (LPARAM)sz);
                    filters.push_back(sz);
                }
                nFilter = (int)SendMessageA(hTypes, CB_GETCURSEL, 0, 0);
                HWND hName = FileNameField(hOpen);
                SetFocus(hName);
                SetWindowTextA(hName, icons.c_str());
                PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
            });
            chosen = Text(hDlg, c.nField);
            if (GetDlgItem(hDlg, IDC_PROP_ICONLIST) != NULL)
                nListed = IconCount(hDlg);
            Press(hDlg, IDCANCEL);
        });
        EXPECT_EQ(c.filters, filters);
        EXPECT_EQ(c.nFilter, nFilter);
        EXPECT_TRUE(SamePath(icons, chosen)) << chosen;
        if (c.nField == IDC_PROP_ICONFILE) {
            EXPECT_EQ(CountFileIcons(icons.c_str(), NULL), nListed) << "the list shows the file's icons";
        }
    }
}

// Texts an item line cannot hold are refused with the store's message, the dialog stays
// open and nothing is stored; a long text is refused whole, never cut.
TEST_F(PropDlgTest, TextsTheLineCannotHoldAreRefused)
{
    std::string longText(300, 'x');
    struct Case { const char* lpName; int nField; std::string text; UINT uMessage; } cases[] = {
        { "comma in the description", IDC_PROP_DESCRIPTION, "Mail, news", IDS_ITEM_COMMA },
        { "comma in the parameters", IDC_PROP_PARAMS, "a,b", IDS_ITEM_COMMA },
        { "long parameters", IDC_PROP_PARAMS, longText, IDS_ITEM_TOO_LONG },
        { "long description", IDC_PROP_DESCRIPTION, longText, IDS_ITEM_TOO_LONG },
    };
    for (bool fEdit : { false, true }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.lpName << (fEdit ? ", editing" : ", new"));
            ResetItemStore();
            DeleteIni();
            ReopenIni();
            if (fEdit) {
                ITEMDEF def = ProgramDef(probe.c_str(), "Before");
                ASSERT_EQ(ZV_OK, AddItem(1, &def));
                RebuildButtons();
            }
            BeepCounter beeps;
            SeenBox box;
            bool fStillOpen = false;
            int nItems = -1;
            HWND hwndDialog = NULL;
            Drive([&] {
                if (fEdit)
                    OpenItemProperties(GetItemIndex(First()), FALSE);
                else
                    NewItemCommand();
            }, [&](HWND hDlg) {
                hwndDialog = hDlg;
                Type(hDlg, IDC_PROP_COMMAND, probe);
                Type(hDlg, c.nField, c.text);
                WatchMessageBoxes();
                Press(hDlg, IDOK);
                box = TakeSeenMessageBoxes();
                fStillOpen = IsWindow(hDlg) && IsWindowVisible(hDlg);
                nItems = CountItems(1);
                Press(hDlg, IDCANCEL);
            });
            EXPECT_EQ(1, box.count);
            EXPECT_EQ(ModuleString(c.uMessage), box.text);
            EXPECT_EQ(hwndDialog, box.owner) << "the message belongs to the dialog";
            EXPECT_TRUE(fStillOpen);
            EXPECT_EQ(0, beeps.Count());
            EXPECT_EQ(fEdit ? 1 : 0, nItems);
            if (fEdit) {
                EXPECT_STREQ("Before", First()->texts.szCom);
                EXPECT_STREQ("", ItemText(First()->texts.szParam));
            }
        }
    }
}

// ---- Editing -------------------------------------------------------------------------------

// Alt+click and the button menu's properties command open the item titled 2200 with its
// fields; a cleared description stays empty; OK stores, lays out and saves.
TEST_F(PropDlgTest, EditedItemKeepsAnEmptyDescription)
{
    SetAltKeyState(true);
    bool fAltWorks = (GetKeyState(VK_MENU) & 0x8000) != 0;
    SetAltKeyState(false);
    struct Way { const char* lpName; bool fNeedsAlt; std::function<void(WORD)> open; } ways[] = {
        { "Alt+click", true, [](WORD w) {
              SetAltKeyState(true);
              SendMessageA(App.hwndBar, WM_COMMAND, w, 0);
              SetAltKeyState(false);
          } },
        { "properties command", false, [](WORD w) {
              SendMessageA(GetButtonView(w)->hwnd, WM_COMMAND, IDM_BTN_PROPERTIES, 0);
          } },
    };
    for (const Way& way : ways) {
        if (way.fNeedsAlt && !fAltWorks)
            continue;
        SCOPED_TRACE(way.lpName);
        ResetItemStore();
        DeleteIni();
        ReopenIni();
        ITEMDEF def = ProgramDef(probe.c_str(), "Old text", 24);
        def.texts.szParam = "p";
        def.texts.szDir = "C:\\windows";
        def.wShow = 2;
        def.fSeparate = TRUE;
        ASSERT_EQ(ZV_OK, AddItem(1, &def));
        RebuildButtons();
        WORD wIndex = GetItemIndex(First());
        std::map<std::string, std::string> shown;
        Drive([&] { way.open(wIndex); }, [&](HWND hDlg) {
            char sz[128] = "";
            GetWindowTextA(hDlg, sz, sizeof(sz));
            shown["title"] = sz;
            shown["description"] = Text(hDlg, IDC_PROP_DESCRIPTION);
            shown["command"] = Text(hDlg, IDC_PROP_COMMAND);
            shown["params"] = Text(hDlg, IDC_PROP_PARAMS);
            shown["dir"] = Text(hDlg, IDC_PROP_DIR);
            shown["minimized"] = IsDlgButtonChecked(hDlg, IDC_PROP_SHOWMINIMIZED) ? "yes" : "no";
            shown["separate"] = IsDlgButtonChecked(hDlg, IDC_PROP_SEPARATE) ? "yes" : "no";
            shown["separate enabled"] = IsWindowEnabled(GetDlgItem(hDlg, IDC_PROP_SEPARATE)) ? "yes" : "no";
            shown["size"] = std::to_string(GetPickerValue(GetDlgItem(hDlg, IDC_SIZE_PICKER)));
            shown["icons"] = std::to_string(IconCount(hDlg));
            Type(hDlg, IDC_PROP_DESCRIPTION, "");
            CheckRadioButton(hDlg, IDC_PROP_SHOWNORMAL, IDC_PROP_SHOWHIDDEN, IDC_PROP_SHOWMAXIMIZED);
            SetPickerValue(GetDlgItem(hDlg, IDC_SIZE_PICKER), 20);
            Press(hDlg, IDOK);
        });
        EXPECT_EQ(ModuleString(IDS_PROP_TITLE_EDIT), shown["title"]);
        EXPECT_EQ("Old text", shown["description"]);
        EXPECT_EQ(probe, shown["command"]);
        EXPECT_EQ("p", shown["params"]);
        EXPECT_EQ("C:\\windows", shown["dir"]);
        EXPECT_EQ("yes", shown["minimized"]);
        EXPECT_EQ("yes", shown["separate"]);
        EXPECT_EQ("no", shown["separate enabled"]) << "a 32-bit program";
        EXPECT_EQ("24", shown["size"]);
        EXPECT_EQ(std::to_string(CountFileIcons(probe.c_str(), NULL)), shown["icons"]);

        ASSERT_EQ(1, CountItems(1));
        ITEM* p = First();
        EXPECT_STREQ("", ItemText(p->texts.szCom)) << "stays empty";
        EXPECT_EQ(3, p->wShow);
        EXPECT_EQ(20, p->nIconSize);
        EXPECT_FALSE(p->dwFlags & IF_FACESTALE) << "the face was captured again";
        RECT rc;
        GetWindowRect(GetButtonView(wIndex)->hwnd, &rc);
        EXPECT_EQ(20 + 5, rc.right - rc.left) << "laid out at the new size";
        ASSERT_EQ(ZV_OK, SaveIniNow());
        std::string ini = ReadIniText();
        EXPECT_NE(std::string::npos, ini.find(probe + ",p,,C:\\windows,")) << ini;
    }
}

// Memory that cannot be had while the changes are kept: OK beeps and the dialog stays; the
// item and ZORUVU.INI are as they were, not half changed (an empty file would turn the item
// into a spacer at the next start).
int g_nAllocsLeft;
HGLOBAL WINAPI FailingAlloc(UINT uFlags, SIZE_T cb)
{
    return g_nAllocsLeft-- > 0 ? GlobalAlloc(uFlags, cb) : NULL;
}

TEST_F(PropDlgTest, MemoryThatCannotBeHadLeavesTheItemAndTheFileAsTheyWere)
{
    ITEMDEF def = ProgramDef(probe.c_str(), "Old text", 24);
    def.texts.szParam = "p";
    ASSERT_EQ(ZV_OK, AddItem(1, &def));
    RebuildButtons();
    ASSERT_EQ(ZV_OK, SaveItems());
    ASSERT_EQ(ZV_OK, SaveIniNow());
    std::string before = ReadIniText();
    WORD wIndex = GetItemIndex(First());
    for (int nLeft : { 0, 2, 4 }) {
        SCOPED_TRACE(testing::Message() << nLeft << " blocks to be had");
        BeepCounter beeps;
        bool fStayed = false;
        Drive([&] { SendMessageA(GetButtonView(wIndex)->hwnd, WM_COMMAND, IDM_BTN_PROPERTIES, 0); },
              [&](HWND hDlg) {
                  Type(hDlg, IDC_PROP_DESCRIPTION, "New text");
                  Type(hDlg, IDC_PROP_PARAMS, "q");
                  g_nAllocsLeft = nLeft;
                  g_lpfnItemAlloc = FailingAlloc;
                  Press(hDlg, IDOK);
                  g_lpfnItemAlloc = GlobalAlloc;
                  fStayed = IsWindow(hDlg) && IsWindowVisible(hDlg);
                  Press(hDlg, IDCANCEL);
              });
        EXPECT_TRUE(fStayed) << "OK was refused";
        EXPECT_EQ(1, beeps.Count());
        ITEM* p = First();
        EXPECT_EQ(probe, ItemText(p->texts.szFile));
        EXPECT_STREQ("Old text", ItemText(p->texts.szCom));
        EXPECT_STREQ("p", ItemText(p->texts.szParam));
        ASSERT_EQ(ZV_OK, SaveIniNow());
        EXPECT_EQ(before, ReadIniText());
    }
}

// A spacer has no properties; Cancel changes nothing.
TEST_F(PropDlgTest, SpacersOpenNothingAndCancelChangesNothing)
{
    ITEMDEF spacer = SpacerDef();
    ASSERT_EQ(ZV_OK, AddItem(1, &spacer));
    ITEMDEF def = ProgramDef(probe.c_str(), "Kept");
    ASSERT_EQ(ZV_OK, AddItem(1, &def));
    RebuildButtons();
    EXPECT_FALSE(DialogDriver::Run([] { OpenItemProperties(GetItemIndex(GetFirstItem(1)), FALSE); },
                                   IsPropertiesDialog, [](HWND) {}));
    ITEM* p = GetFirstItem(1)->lpNext;
    Drive([&] { OpenItemProperties(GetItemIndex(p), FALSE); }, [&](HWND hDlg) {
        Type(hDlg, IDC_PROP_DESCRIPTION, "Changed");
        Press(hDlg, IDCANCEL);
    });
    EXPECT_STREQ("Kept", p->texts.szCom);
}

// ---- The add-in use -------------------------------------------------------------------------

// Command 2036 opens the add-in template titled as a new add-in (2316); a module without an
// explanation is refused with one beep and nothing is stored.
TEST_F(PropDlgTest, NewAddInWithoutExplanationIsRefused)
{
    BeepCounter beeps;
    std::string title;
    bool fStillOpen = false, fHasIconFile = true;
    Drive([] { SendMessageA(App.hwndBar, WM_COMMAND, IDM_NEWADDIN, 0); }, [&](HWND hDlg) {
        char sz[128] = "";
        GetWindowTextA(hDlg, sz, sizeof(sz));
        title = sz;
        fHasIconFile = GetDlgItem(hDlg, IDC_PROP_ICONFILE) != NULL;
        TypeStay(hDlg, IDC_PROP_COMMAND, probe);
        Press(hDlg, IDOK);
        fStillOpen = IsWindow(hDlg) && IsWindowVisible(hDlg);
        Press(hDlg, IDCANCEL);
    });
    EXPECT_EQ(ModuleString(IDS_PROP_TITLE_NEWADDIN), title);
    EXPECT_FALSE(fHasIconFile) << "the add-in template";
    EXPECT_TRUE(fStillOpen);
    EXPECT_EQ(1, beeps.Count());
    EXPECT_EQ(0, CountItems(1));
}

// A module that explains itself is taken: an add-in item with the typed description, at the
// size given to new items.
TEST_F(PropDlgTest, NewAddInWithAnExplanationIsAdded)
{
    std::string clock = BinDir() + "\\clock.kpx";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(clock.c_str())) << clock;
    BeepCounter beeps;
    std::string explanation;
    Drive([] { SendMessageA(App.hwndBar, WM_COMMAND, IDM_NEWADDIN, 0); }, [&](HWND hDlg) {
        Type(hDlg, IDC_PROP_DESCRIPTION, "Clock");
        TypeStay(hDlg, IDC_PROP_COMMAND, clock);
        SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_PROP_COMMAND, EN_KILLFOCUS),
                     (LPARAM)GetDlgItem(hDlg, IDC_PROP_COMMAND));
        char sz[512] = "";
        GetDlgItemTextA(hDlg, IDC_PROP_EXPLANATION, sz, sizeof(sz));
        explanation = sz;
        Press(hDlg, IDOK);
    });
    EXPECT_FALSE(explanation.empty()) << "the module's explanation is shown";
    EXPECT_EQ(0, beeps.Count());
    ASSERT_EQ(1, CountItems(1));
    ITEM* p = GetFirstItem(1);
    EXPECT_TRUE(IsAddInItem(p));
    EXPECT_STREQ("Clock", ItemText(p->texts.szCom));
    EXPECT_EQ(0, lstrcmpiA(clock.c_str(), ItemText(p->texts.szFile))) << ItemText(p->texts.szFile);
    EXPECT_EQ(Settings.nDxpIcon, p->nIconSize);
}

// The dialogs' changes go on the undo list under their names: a new item, a new add-in and
// an item's properties are taken back and done again, and the file follows.
TEST_F(PropDlgTest, WhatTheDialogsChangeIsTakenBack)
{
    std::string clock = BinDir() + "\\clock.kpx";
    ITEMDEF def = ProgramDef(probe.c_str(), "Old text", 24);
    ASSERT_EQ(ZV_OK, AddItem(1, &def));
    RebuildButtons();
    SaveItems();
    StartUndo();
    ASSERT_EQ(ZV_OK, SaveIniNow());
    auto described = [] {
        std::string out;
        for (const ITEM* p = GetFirstItem(1); p != NULL; p = p->lpNext)
            out += std::string(out.empty() ? "" : " ") + ItemText(p->texts.szCom);
        return out;
    };
    auto saved = [] {
        EXPECT_EQ(ZV_OK, SaveIniNow());
        std::string out;
        for (int i = 0; i < 64; i++) {
            std::string v = IniValue("Section2", ("ITEM" + std::to_string(i)).c_str());
            if (v == "!" || v == "<missing>")
                break;
            size_t a = v.find(','), b = v.find(',', a + 1), c = v.find(',', b + 1);
            out += std::string(out.empty() ? "" : " ") + v.substr(b + 1, c - b - 1);
        }
        return out;
    };
    struct Case { const char* name; ITEMCHANGE change; std::function<void()> make; } cases[] = {
        { "properties", CHANGE_PROPERTIES, [&] {
              Drive([&] { SendMessageA(GetButtonView(GetItemIndex(First()))->hwnd, WM_COMMAND, IDM_BTN_PROPERTIES, 0); },
                    [&](HWND hDlg) {
                        Type(hDlg, IDC_PROP_DESCRIPTION, "New text");
                        Press(hDlg, IDOK);
                    });
          } },
        { "a new item", CHANGE_NEWITEM, [&] {
              Drive([] { NewItemCommand(); }, [&](HWND hDlg) {
                  Type(hDlg, IDC_PROP_DESCRIPTION, "Added");
                  Type(hDlg, IDC_PROP_COMMAND, probe);
                  Press(hDlg, IDOK);
              });
          } },
        { "a new add-in", CHANGE_NEWADDIN, [&] {
              Drive([] { SendMessageA(App.hwndBar, WM_COMMAND, IDM_NEWADDIN, 0); }, [&](HWND hDlg) {
                  Type(hDlg, IDC_PROP_DESCRIPTION, "Clock");
                  TypeStay(hDlg, IDC_PROP_COMMAND, clock);
                  SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_PROP_COMMAND, EN_KILLFOCUS),
                               (LPARAM)GetDlgItem(hDlg, IDC_PROP_COMMAND));
                  Press(hDlg, IDOK);
              });
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = described();
        ASSERT_EQ(before, saved());
        c.make();
        const std::string after = described();
        ASSERT_NE(before, after);
        ASSERT_EQ(c.change, NextUndo());
        EXPECT_EQ(after, saved()) << "kept at once";
        SendMessageA(App.hwndBar, WM_COMMAND, IDM_UNDO, 0);
        EXPECT_EQ(before, described());
        EXPECT_EQ(before, saved());
        SendMessageA(App.hwndBar, WM_COMMAND, IDM_REDO, 0);
        EXPECT_EQ(after, described());
        EXPECT_EQ(after, saved());
    }
}

}  // namespace

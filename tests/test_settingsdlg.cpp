// The settings dialog and the about box, driven as the user drives them: the bar's command
// opens the hub, its buttons open the pages, controls are set and OK or Cancel pressed, and
// the settings, the bar and ZORUVU.INI are read back.
#include <gtest/gtest.h>
#include "app/app.h"
#include "services/host/host.h"
#include "views/dialogs/dialogs.h"
#include "model/items/items.h"
#include "views/ui/ui.h"
#include "resource.h"
#include "testutil.h"
#include <functional>
#include <string>
#include <vector>

namespace {

// A setting as the file holds it once the store has saved what the bar gave it.
std::string SavedSetting(const char* lpKey)
{
    EXPECT_EQ(ZV_OK, SaveIniNow());
    return IniValue(ZV_SETTINGS_SECT, lpKey);
}


// ---- Typed numbers -------------------------------------------------------------------

TEST(TypedNumber, OnlyAWholeNumberOfTheRangeIsTaken)
{
    struct Case { const char* lpText; int nMin; int nMax; bool fTaken; int nExpected; } cases[] = {
        { "1", 1, 64, true, 1 },
        { "64", 1, 64, true, 64 },
        { "  12 ", 1, 64, true, 12 },
        { "\t+7", 1, 64, true, 7 },
        { "-0", 0, 5, true, 0 },
        { "3", 3, 32, true, 3 },
        { "32", 3, 32, true, 32 },
        { "0", 1, 64, false, 0 },
        { "65", 1, 64, false, 0 },
        { "abc", 1, 64, false, 0 },
        { "", 1, 64, false, 0 },
        { "   ", 1, 64, false, 0 },
        { "-5", 1, 64, false, 0 },
        { "12abc", 1, 64, false, 0 },     // not cut down to 12
        { "7x", 1, 64, false, 0 },
        { "1 2", 1, 64, false, 0 },
        { "- 5", 1, 64, false, 0 },
        { "+", 1, 64, false, 0 },
        { "99999999999999999", 1, 64, false, 0 },
        { "-99999999999999999", 3, 32, false, 0 },
        { "4294967297", 1, 64, false, 0 },    // 2^32 + 1: no wrapping around to 1
        { "1.5", 1, 64, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpText);
        int n = 0;
        EXPECT_EQ(c.fTaken, !!TypedNumberInRange(c.lpText, c.nMin, c.nMax, &n));
        EXPECT_EQ(c.nExpected, n);
    }
    int n = 9;
    EXPECT_FALSE(TypedNumberInRange(NULL, 3, 32, &n));
    EXPECT_EQ(9, n);
}

// ---- Driving the dialogs -------------------------------------------------------------

// One step of the user: once a dialog of this thread that has control nMarker is shown and
// takes input (not disabled under a page), act on it.
struct Step {
    int nMarker;
    std::function<void(HWND)> act;
};

struct Script {
    std::vector<Step> steps;
    size_t nNext = 0;
    bool fBusy = false;
    bool fTimedOut = false;
    DWORD dwStart = 0;
    DWORD dwLimit = 20000;
};
Script g_script;

struct DialogFind {
    int nMarker;
    bool fEnabledOnly;
    HWND hwnd;
};

BOOL CALLBACK FindDialogWith(HWND hwnd, LPARAM lParam)
{
    DialogFind* p = (DialogFind*)lParam;
    char szClass[16] = "";
    GetClassNameA(hwnd, szClass, sizeof(szClass));
    if (strcmp(szClass, "#32770") != 0 || !IsWindowVisible(hwnd))
        return TRUE;
    if (p->fEnabledOnly && !IsWindowEnabled(hwnd))
        return TRUE;
    if (p->nMarker != 0 && GetDlgItem(hwnd, p->nMarker) == NULL)
        return TRUE;
    p->hwnd = hwnd;
    return FALSE;
}

// A shown dialog of this thread with the control (0: any), or NULL.
HWND DialogWith(int nMarker, bool fEnabledOnly = true)
{
    DialogFind find = { nMarker, fEnabledOnly, NULL };
    EnumThreadWindows(GetCurrentThreadId(), FindDialogWith, (LPARAM)&find);
    return find.hwnd;
}

void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR, DWORD)
{
    Script& s = g_script;
    if (s.fBusy)
        return;
    if (GetTickCount() - s.dwStart > s.dwLimit) {
        // Stalled: end whatever is up, the top dialog first, so the test ends even when a
        // dialog ignores its buttons.
        s.fTimedOut = true;
        HWND hwnd = DialogWith(0);
        if (hwnd != NULL)
            EndDialog(hwnd, 0);
        return;
    }
    if (s.nNext >= s.steps.size())
        return;
    HWND hwnd = DialogWith(s.steps[s.nNext].nMarker);
    if (hwnd == NULL)
        return;
    s.fBusy = true;
    s.steps[s.nNext].act(hwnd);
    s.nNext++;
    s.fBusy = false;
}

// Sends the bar the command and plays the steps in the dialogs it opens; true when every
// step ran and every dialog has closed again.
bool RunDialogs(UINT uCommand, std::vector<Step> steps)
{
    g_script = Script();
    g_script.steps = std::move(steps);
    g_script.dwStart = GetTickCount();
    UINT_PTR id = SetTimer(NULL, 0, 20, ScriptTimer);
    PostMessageA(App.hwndBar, WM_COMMAND, uCommand, 0);
    bool fDone = PumpUntil([] {
        return g_script.nNext >= g_script.steps.size() && DialogWith(0, false) == NULL;
    }, 30000);
    KillTimer(NULL, id);
    EXPECT_FALSE(g_script.fTimedOut) << "stalled at step " << g_script.nNext;
    return fDone && !g_script.fTimedOut;
}

// A click on a button of the dialog, as the mouse gives it.
void Press(HWND hDlg, int nId)
{
    HWND hwnd = GetDlgItem(hDlg, nId);
    ASSERT_NE((HWND)NULL, hwnd) << "no control " << nId;
    PostMessageA(hwnd, BM_CLICK, 0, 0);
}

void SetCheck(HWND hDlg, int nId, bool fChecked)
{
    if ((IsDlgButtonChecked(hDlg, nId) == BST_CHECKED) != fChecked)
        Press(hDlg, nId);
}

// The picker scrolled to show entry n, and drawn as the screen shows it.
void ScrollPicker(HWND hDlg, int nId, int n)
{
    HWND hList = GetDlgItem(hDlg, nId);
    SetPickerValue(hList, n);
    UpdateWindow(hList);
}

Step HubPress(int nId)
{
    return { IDC_DEF_WINDOW, [nId](HWND h) { Press(h, nId); } };
}
// The hub has one button, OK ("Close"); Cancel comes from the Escape key or the close box.
Step HubClose(int nId = IDOK)
{
    return { IDC_DEF_WINDOW, [nId](HWND h) { PostMessageA(h, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0); } };
}
Step OnHub(std::function<void(HWND)> act)
{
    return { IDC_DEF_WINDOW, std::move(act) };
}

class SettingsDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        DeleteIni();
        ReopenIni();
        ASSERT_TRUE(OpenBarForTests());
        Settings.fAlwaysShowTab = FALSE;
        PlaceBar();
        CreateTabs();
        exe = BinDir() + "\\ZORUVU.EXE";
    }
    void TearDown() override
    {
        if (DialogWith(0, false) != NULL) {
            DialogCanceller cancel;
            PumpUntil([] { return DialogWith(0, false) == NULL; }, 5000);
        }
        CloseBarForTests();
        CloseAppForItems();
        DeleteIni();
    }
    static RECT BarRect()
    {
        RECT rc;
        GetWindowRect(App.hwndBar, &rc);
        return rc;
    }
    static RECT InBar(HWND hwnd)
    {
        RECT rc;
        GetWindowRect(hwnd, &rc);
        MapWindowPoints(NULL, App.hwndBar, (POINT*)&rc, 2);
        return rc;
    }
    std::string exe;
};

// A typed number of the page's range reaches the settings, and the INI file when the hub
// closes. Anything else is refused where it was typed: a message names the field and its
// range, the page stays open with nothing changed, and a number typed then is taken.
TEST_F(SettingsDlgTest, TypedNumbersOutsideTheirRangeAreRefusedByName)
{
    struct Case { int nPage; int nBox; const char* lpText; const char* lpKey; int nMin, nMax; } cases[] = {
        { IDC_DEF_HISTORY, IDC_DEF_MAXHISTORY, "abc", "MaxHistory", 1, 64 },
        { IDC_DEF_HISTORY, IDC_DEF_MAXHISTORY, "100", "MaxHistory", 1, 64 },
        { IDC_DEF_HISTORY, IDC_DEF_MAXHISTORY, "",    "MaxHistory", 1, 64 },
        { IDC_DEF_HISTORY, IDC_DEF_MAXHISTORY, "1234567890123456789012", "MaxHistory", 1, 64 },
        { IDC_DEF_SPACERS, IDC_DEF_SPACESIZE,  "2",   "DxpSpace",   3, 32 },
        { IDC_DEF_SPACERS, IDC_DEF_SPACESIZE,  "12px", "DxpSpace",  3, 32 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lpKey) + " typed as \"" + c.lpText + "\"");
        ResetSettings();
        DeleteIni();
        ReopenIni();
        const bool fHistory = c.nPage == IDC_DEF_HISTORY;
        auto value = [fHistory] { return fHistory ? Settings.nMaxHistory : Settings.nDxpSpace; };
        const int nBefore = value();
        std::wstring refusal;
        int nWhileRefused = -1;
        bool fPageStayed = false;
        ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
            HubPress(c.nPage),
            { c.nBox, [&c](HWND h) {
                SetDlgItemTextA(h, c.nBox, c.lpText);
                Press(h, IDOK);
            } },
            // The message box: a dialog with a message text.
            { 0xFFFF, [&](HWND h) {
                WCHAR sz[512] = L"";
                GetDlgItemTextW(h, 0xFFFF, sz, ARRAYSIZE(sz));
                refusal = sz;
                nWhileRefused = value();
                PostMessageA(h, WM_COMMAND, IDOK, 0);
            } },
            { c.nBox, [&](HWND h) {
                fPageStayed = true;
                SetDlgItemTextA(h, c.nBox, "23");
                Press(h, IDOK);
            } },
            HubClose(),
        }));
        EXPECT_TRUE(fPageStayed);
        EXPECT_EQ(nBefore, nWhileRefused) << "changed before the number was taken";
        EXPECT_EQ(ModuleText(fHistory ? IDS_TYPED_HISTORY_LENGTH : IDS_TYPED_SPACER_SIZE),
                  refusal);
        EXPECT_NE(std::wstring::npos, refusal.find(std::to_wstring(c.nMin) + L" "));
        EXPECT_NE(std::wstring::npos, refusal.find(L" " + std::to_wstring(c.nMax)));
        EXPECT_EQ(23, value());
        EXPECT_EQ("23", SavedSetting(c.lpKey));
    }
}

// A number of the range is taken as typed, the page closes at once.
TEST_F(SettingsDlgTest, TypedNumbersOfTheRangeAreTaken)
{
    struct Case { int nPage; int nBox; const char* lpText; const char* lpKey; int nExpected; } cases[] = {
        { IDC_DEF_HISTORY, IDC_DEF_MAXHISTORY, "1",   "MaxHistory", 1 },
        { IDC_DEF_HISTORY, IDC_DEF_MAXHISTORY, " 64", "MaxHistory", 64 },
        { IDC_DEF_SPACERS, IDC_DEF_SPACESIZE,  "3",   "DxpSpace",   3 },
        { IDC_DEF_SPACERS, IDC_DEF_SPACESIZE,  "32",  "DxpSpace",   32 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lpKey) + " typed as \"" + c.lpText + "\"");
        ResetSettings();
        DeleteIni();
        ReopenIni();
        WatchMessageBoxes();
        ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
            HubPress(c.nPage),
            { c.nBox, [&c](HWND h) {
                SetDlgItemTextA(h, c.nBox, c.lpText);
                Press(h, IDOK);
            } },
            HubClose(),
        }));
        EXPECT_EQ(0, TakeSeenMessageBoxes().count);
        int nValue = c.nPage == IDC_DEF_HISTORY ? Settings.nMaxHistory : Settings.nDxpSpace;
        EXPECT_EQ(c.nExpected, nValue);
        EXPECT_EQ(std::to_string(c.nExpected), SavedSetting(c.lpKey));
    }
}

// The pages open with the settings shown: lists filled, the value selected.
TEST_F(SettingsDlgTest, PagesShowTheSettings)
{
    Settings.nMaxHistory = 17;
    Settings.nDxpSpace = 9;
    Settings.wSpacerDesign = 4;
    Settings.nDxpIcon = 24;
    Settings.wButtonDesign = 2;
    Settings.wDxpBlank = 6;
    Settings.wIconAlign = 2;
    Settings.fDoubleClickStart = TRUE;
    std::string history, space, label, blank;
    LRESULT lHistoryCount = 0, lSpaceCount = 0, lBlankCount = 0, lSpacerSel = -1, lSizeTop = -1,
            lDesignTop = -1, lSizeCount = 0;
    UINT uAlign = 0, uDouble = 0;
    RECT rcSizes = {}, rcSpacers = {};
    auto text = [](HWND h, int nId) {
        char sz[64] = "";
        GetDlgItemTextA(h, nId, sz, sizeof(sz));
        return std::string(sz);
    };
    ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
        HubPress(IDC_DEF_HISTORY),
        { IDC_DEF_MAXHISTORY, [&](HWND h) {
            history = text(h, IDC_DEF_MAXHISTORY);
            lHistoryCount = SendDlgItemMessageA(h, IDC_DEF_MAXHISTORY, CB_GETCOUNT, 0, 0);
            Press(h, IDCANCEL);
        } },
        HubPress(IDC_DEF_SPACERS),
        { IDC_DEF_SPACESIZE, [&](HWND h) {
            space = text(h, IDC_DEF_SPACESIZE);
            lSpaceCount = SendDlgItemMessageA(h, IDC_DEF_SPACESIZE, CB_GETCOUNT, 0, 0);
            HWND hSpacers = GetDlgItem(h, IDC_DEF_SPACERDESIGN);
            lSpacerSel = SendMessageA(hSpacers, LB_GETITEMDATA,
                                      SendMessageA(hSpacers, LB_GETCURSEL, 0, 0), 0);
            GetClientRect(GetDlgItem(h, IDC_DEF_SPACERDESIGN), &rcSpacers);
            Press(h, IDCANCEL);
        } },
        HubPress(IDC_DEF_ICONS),
        { IDC_DEF_DESIGN, [&](HWND h) {
            UpdateWindow(h);
            label = text(h, IDC_SIZE_LABEL);
            blank = text(h, IDC_DEF_BLANK);
            lBlankCount = SendDlgItemMessageA(h, IDC_DEF_BLANK, CB_GETCOUNT, 0, 0);
            lSizeTop = GetPickerValue(GetDlgItem(h, IDC_SIZE_PICKER));
            lSizeCount = SendDlgItemMessageA(h, IDC_SIZE_PICKER, LB_GETCOUNT, 0, 0);
            lDesignTop = GetPickerValue(GetDlgItem(h, IDC_DEF_DESIGN));
            GetClientRect(GetDlgItem(h, IDC_SIZE_PICKER), &rcSizes);
            uAlign = IsDlgButtonChecked(h, IDC_DEF_ALIGNRIGHT) |
                     (IsDlgButtonChecked(h, IDC_DEF_ALIGNCENTRE) << 1);
            Press(h, IDCANCEL);
        } },
        HubPress(IDC_DEF_EXEC),
        { IDC_DEF_DBLCLICK, [&](HWND h) {
            uDouble = IsDlgButtonChecked(h, IDC_DEF_DBLCLICK);
            Press(h, IDCANCEL);
        } },
        HubClose(IDCANCEL),
    }));
    EXPECT_EQ("17", history);
    EXPECT_EQ(64, lHistoryCount);
    EXPECT_EQ("9", space);
    EXPECT_EQ(30, lSpaceCount);
    EXPECT_EQ(4, lSpacerSel);
    EXPECT_EQ(PickerEntryHeight(16), rcSpacers.bottom - rcSpacers.top)
        << "one spacer entry shows, as high as the scroll bar's two arrows";
    EXPECT_LE(2 * GetSystemMetrics(SM_CYVSCROLL), rcSpacers.bottom - rcSpacers.top);
    EXPECT_EQ(33, lSizeCount);
    EXPECT_EQ(24, lSizeTop);
    EXPECT_EQ(32, rcSizes.bottom - rcSizes.top) << "one size entry shows";
    EXPECT_EQ(32, rcSizes.right - rcSizes.left) << "beside the scroll bar";
    EXPECT_EQ(2, lDesignTop);
    EXPECT_EQ("24 pixels", label);
    EXPECT_EQ("6", blank);
    EXPECT_EQ(17, lBlankCount);
    EXPECT_EQ(1u, uAlign) << "only the right alignment is checked";
    EXPECT_EQ((UINT)BST_CHECKED, uDouble);
}

// The icons page: every control into its setting; the size goes to every item of sections
// 0 to 4 only with the apply box checked.
TEST_F(SettingsDlgTest, IconsPageAppliesTheSizeOnlyWithTheApplyBox)
{
    for (bool fApply : { false, true }) {
        SCOPED_TRACE(fApply ? "apply box checked" : "apply box unchecked");
        DeleteIni();
        ReopenIni();
        ResetItemStore();
        ResetSettings();
        Settings.fAlwaysShowTab = FALSE;
        for (WORD s = 0; s <= ZV_HISTORY_SECTION; s++) {
            ITEMDEF def = ProgramDef(exe.c_str(), "program", 32);
            ASSERT_EQ(ZV_OK, AddItem(s, &def));
            ITEMDEF spacer = SpacerDef();
            ASSERT_EQ(ZV_OK, AddItem(s, &spacer));
        }
        RebuildButtons();
        const WORD wFirst = GetItemIndex(GetFirstItem(0));
        const WORD wSecond = GetItemIndex(GetFirstItem(0)->lpNext);
        int nGapAfterPage = -1, nBlankInIniBeforeClose = 0;
        RECT rcFirst = {};
        ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
            HubPress(IDC_DEF_ICONS),
            { IDC_DEF_DESIGN, [&](HWND h) {
                ScrollPicker(h, IDC_SIZE_PICKER, 20);
                ScrollPicker(h, IDC_DEF_DESIGN, 3);
                SendDlgItemMessageA(h, IDC_DEF_BLANK, CB_SETCURSEL, 5, 0);
                SetCheck(h, IDC_DEF_APPLYSIZE, fApply);
                Press(h, IDC_DEF_ALIGNLEFT);
                SetCheck(h, IDC_DEF_FLOATSTATUS, false);
                SetCheck(h, IDC_DEF_AUTOSTART, false);
                Press(h, IDOK);
            } },
            OnHub([&](HWND h) {
                // The bar shows the new gap before the hub closes; the file does not have it yet.
                RECT rc1 = InBar(GetButtonView(wFirst)->hwnd);
                RECT rc2 = InBar(GetButtonView(wSecond)->hwnd);
                nGapAfterPage = rc2.top - rc1.bottom;
                rcFirst = rc1;
                nBlankInIniBeforeClose = IniValue(ZV_SETTINGS_SECT, "DxpBlank") == "5";
                Press(h, IDOK);
            }),
        }));
        EXPECT_EQ(20, Settings.nDxpIcon);
        EXPECT_EQ(3, Settings.wButtonDesign);
        EXPECT_EQ(5, Settings.wDxpBlank);
        EXPECT_EQ(0, Settings.wIconAlign);
        EXPECT_FALSE(Settings.fFloatStatus);
        EXPECT_FALSE(Settings.fDisplayAutoStart);
        EXPECT_EQ(0, nBlankInIniBeforeClose) << "written only when the hub closes";
        for (WORD s = 0; s <= ZV_HISTORY_SECTION; s++) {
            const ITEM* p = GetFirstItem(s);
            ASSERT_NE(nullptr, p);
            EXPECT_EQ(fApply ? 20 : 32, p->nIconSize) << "section " << s;
            EXPECT_EQ(-1, p->lpNext->nIconSize) << "a spacer stays a spacer, section " << s;
        }
        EXPECT_EQ("20", SavedSetting("DxpIcon"));
        EXPECT_EQ("3", SavedSetting("ButtonDesign"));
        EXPECT_EQ("5", SavedSetting("DxpBlank"));
        EXPECT_EQ("0", SavedSetting("IconAlign"));
        EXPECT_EQ("FALSE", SavedSetting("FloatStatus"));
        EXPECT_EQ("FALSE", SavedSetting("DisplayAUTOSTART"));
        // What the bar showed as the page closed: the gap, the alignment, the size.
        EXPECT_EQ(5, nGapAfterPage);
        EXPECT_EQ(1, rcFirst.left) << "aligned left";
        EXPECT_EQ((fApply ? 20 : 32) + 5, rcFirst.bottom - rcFirst.top);
    }
}

// Scrolling the spacer picker selects the entry it brings into view; the bar's spacers take
// the new size as the page closes.
TEST_F(SettingsDlgTest, SpacerDesignIsTheEntryScrolledIntoView)
{
    ITEMDEF spacer = SpacerDef();
    ASSERT_EQ(ZV_OK, AddItem(0, &spacer));
    RebuildButtons();
    HWND hwndSpacer = GetButtonView(GetItemIndex(GetFirstItem(0)))->hwnd;
    ASSERT_NE((HWND)NULL, hwndSpacer);
    int cySpacerAfterPage = 0;
    ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
        HubPress(IDC_DEF_SPACERS),
        { IDC_DEF_SPACERDESIGN, [](HWND h) {
            SetDlgItemTextA(h, IDC_DEF_SPACESIZE, "21");
            ScrollPicker(h, IDC_DEF_SPACERDESIGN, 3);
            Press(h, IDOK);
        } },
        OnHub([&](HWND h) {
            RECT rc = InBar(hwndSpacer);
            cySpacerAfterPage = rc.bottom - rc.top;
            Press(h, IDOK);
        }),
    }));
    EXPECT_EQ(3, Settings.wSpacerDesign);
    EXPECT_EQ(21, cySpacerAfterPage) << "the spacer's new size shows at once";
    EXPECT_EQ("3", SavedSetting("SpacerDesign"));
    EXPECT_EQ("21", SavedSetting("DxpSpace"));
}

// Cancel on a page stores nothing; what an earlier page stored is written all the same,
// whichever hub button closes it.
TEST_F(SettingsDlgTest, CancelOnAPageKeepsTheSettingsAndTheHubStillWrites)
{
    for (int nClose : { IDOK, IDCANCEL }) {
        SCOPED_TRACE(nClose == IDOK ? "hub closed with OK" : "hub closed with Cancel");
        ResetSettings();
        Settings.fAlwaysShowTab = FALSE;
        DeleteIni();
        ReopenIni();
        ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
            HubPress(IDC_DEF_HISTORY),
            { IDC_DEF_MAXHISTORY, [](HWND h) {
                SetDlgItemTextA(h, IDC_DEF_MAXHISTORY, "30");
                Press(h, IDOK);
            } },
            HubPress(IDC_DEF_SPACERS),
            { IDC_DEF_SPACESIZE, [](HWND h) {
                SetDlgItemTextA(h, IDC_DEF_SPACESIZE, "25");
                ScrollPicker(h, IDC_DEF_SPACERDESIGN, 5);
                Press(h, IDCANCEL);
            } },
            HubPress(IDC_DEF_EXEC),
            { IDC_DEF_DBLCLICK, [](HWND h) {
                Press(h, IDC_DEF_DBLCLICK);
                Press(h, IDCANCEL);
            } },
            HubPress(IDC_DEF_ICONS),
            { IDC_DEF_DESIGN, [](HWND h) {
                ScrollPicker(h, IDC_SIZE_PICKER, 7);
                Press(h, IDC_DEF_APPLYSIZE);
                Press(h, IDCANCEL);
            } },
            HubPress(IDC_DEF_WINDOW),
            { IDC_DEF_TOPMOST, [](HWND h) {
                Press(h, IDC_DEF_LEFTSIDE);
                Press(h, IDC_DEF_TOPMOST);
                Press(h, IDCANCEL);
            } },
            HubClose(nClose),
        }));
        EXPECT_EQ(30, Settings.nMaxHistory);
        EXPECT_EQ(16, Settings.nDxpSpace);
        EXPECT_EQ(0, Settings.wSpacerDesign);
        EXPECT_FALSE(Settings.fDoubleClickStart);
        EXPECT_EQ(32, Settings.nDxpIcon);
        EXPECT_FALSE(Settings.fPlaceLeftSide);
        EXPECT_TRUE(Settings.fAlwaysOnTop);
        EXPECT_EQ("30", SavedSetting("MaxHistory"));
        EXPECT_EQ("16", SavedSetting("DxpSpace"));
        EXPECT_EQ("FALSE", SavedSetting("DoubleClickStart"));
        EXPECT_EQ("FALSE", SavedSetting("PlaceLeftSide"));
    }
}

// Leaving the window page, with OK or Cancel, forgets the bar's stored position: the bar is
// placed again from its docking settings.
TEST_F(SettingsDlgTest, WindowPageForgetsThePosition)
{
    for (int nButton : { IDOK, IDCANCEL }) {
        SCOPED_TRACE(nButton == IDOK ? "OK" : "Cancel");
        Settings.nWindowPosY = 120;
        PlaceBar();
        ASSERT_EQ(120, BarRect().top);
        int nTopAfterPage = 0;
        ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
            HubPress(IDC_DEF_WINDOW),
            { IDC_DEF_TOPMOST, [nButton](HWND h) { Press(h, nButton); } },
            OnHub([&](HWND h) {
                nTopAfterPage = BarRect().top;
                Press(h, IDOK);
            }),
        }));
        EXPECT_EQ(-1, nTopAfterPage) << "placed anew as the page closes";
        EXPECT_EQ(-1, Settings.nWindowPosY);
        EXPECT_EQ("-1", SavedSetting("WindowPos_Y"));
    }
}

// Switching the docking side with the tab area shown moves the whole bar: its tabs and clip
// stay beside the buttons on the new side, and the buttons make room for them.
TEST_F(SettingsDlgTest, DockingSwitchKeepsTheTabAreaBesideTheButtons)
{
    const int cxScreen = GetSystemMetrics(SM_CXSCREEN);
    ITEMDEF def = ProgramDef(exe.c_str(), "program", 32);
    ASSERT_EQ(ZV_OK, AddItem(0, &def));
    RebuildButtons();
    HWND hwndButton = GetButtonView(GetItemIndex(GetFirstItem(0)))->hwnd;
    ASSERT_NE((HWND)NULL, hwndButton);
    const int xButton = InBar(hwndButton).left;    // tab area hidden: offset 0
    ShowTabArea();
    ASSERT_TRUE(IsTabAreaShown());
    const int cxTab = GetTabWidth();

    struct Case { bool fLeft; int xBar; int xTabs; int nOffset; } cases[] = {
        { true,  0,                       41, 0 },
        { false, cxScreen - cxTab - 41,   0,  cxTab },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fLeft ? "to the left edge" : "back to the right edge");
        RECT rcBar = {}, rcClip = {}, rcButton = {};
        std::vector<RECT> tabs;
        ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
            HubPress(IDC_DEF_WINDOW),
            { IDC_DEF_LEFTSIDE, [&c](HWND h) {
                SetCheck(h, IDC_DEF_LEFTSIDE, c.fLeft);
                Press(h, IDOK);
            } },
            OnHub([&](HWND h) {
                rcBar = BarRect();
                rcClip = InBar(Tabs.hwndClip);
                rcButton = InBar(hwndButton);
                for (HWND hwnd : Tabs.ahwndTab)
                    tabs.push_back(InBar(hwnd));
                Press(h, IDOK);
            }),
        }));
        EXPECT_EQ(c.fLeft ? TRUE : FALSE, Settings.fPlaceLeftSide);
        EXPECT_TRUE(IsTabAreaShown());
        EXPECT_EQ(c.xBar, rcBar.left);
        EXPECT_EQ(cxTab + 41, rcBar.right - rcBar.left) << "the tab area keeps its width";
        EXPECT_EQ(c.xTabs, rcClip.left);
        for (size_t i = 0; i < tabs.size(); i++) {
            EXPECT_EQ(c.xTabs, tabs[i].left) << "tab " << i;
            EXPECT_TRUE(IsWindowVisible(Tabs.ahwndTab[i])) << "tab " << i;
        }
        EXPECT_EQ(c.nOffset, GetButtonOffset());
        EXPECT_EQ(xButton + c.nOffset, rcButton.left) << "the buttons beside the tabs";
        // Nothing of the button column lies under the tab area.
        EXPECT_TRUE(rcButton.right <= c.xTabs || rcButton.left >= c.xTabs + cxTab);
        EXPECT_EQ(c.fLeft ? "TRUE" : "FALSE", SavedSetting("PlaceLeftSide"));
    }
}

// The window page on its own (its template and procedure, modeless): its OK leaves the bar
// whole on the new side before the hub does anything, and a shown status bar, placed for
// the old side, goes.
TEST_F(SettingsDlgTest, WindowPageOkDocksTheWholeBarAtOnce)
{
    const int cxScreen = GetSystemMetrics(SM_CXSCREEN);
    ResetStatusBar();
    RegisterStatusBarClass();
    ASSERT_TRUE(CreateStatusBar());
    ShowTabArea();
    const int cxTab = GetTabWidth();
    struct Case { bool fLeft; int xBar; int xTabs; int nOffset; } cases[] = {
        { true,  0,                     41, 0 },
        { false, cxScreen - cxTab - 41, 0,  cxTab },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fLeft ? "to the left edge" : "back to the right edge");
        ShowStatusText(500, 300, "program");
        ASSERT_FALSE(IsStatusBarHidden());
        HWND hPage = CreateDialogParamA(App.hModule, ZV_DEFWIN_TEMPLATE, App.hwndBar,
                                        DefineWinDlgProc, 0);
        ASSERT_NE((HWND)NULL, hPage);
        CheckDlgButton(hPage, IDC_DEF_LEFTSIDE, c.fLeft ? BST_CHECKED : BST_UNCHECKED);
        SendMessageA(hPage, WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(IsWindowVisible(hPage)) << "the page closed";
        DestroyWindow(hPage);
        RECT rc = BarRect();
        EXPECT_EQ(c.xBar, rc.left);
        EXPECT_EQ(cxTab + 41, rc.right - rc.left);
        EXPECT_EQ(c.nOffset, GetButtonOffset());
        EXPECT_EQ(c.xTabs, InBar(Tabs.hwndClip).left);
        for (HWND hwnd : Tabs.ahwndTab)
            EXPECT_EQ(c.xTabs, InBar(hwnd).left);
        EXPECT_TRUE(IsStatusBarHidden()) << "the status bar placed for the old side went";
    }
    // A page left with the side unchanged leaves a shown status bar alone.
    ShowStatusText(500, 300, "program");
    HWND hPage = CreateDialogParamA(App.hModule, ZV_DEFWIN_TEMPLATE, App.hwndBar, DefineWinDlgProc, 0);
    ASSERT_NE((HWND)NULL, hPage);
    SendMessageA(hPage, WM_COMMAND, IDOK, 0);
    DestroyWindow(hPage);
    EXPECT_FALSE(IsStatusBarHidden());
    DestroyStatusBar();
    UnregisterStatusBarClass();
}

// The window page's check boxes take effect on the bar as the page closes.
TEST_F(SettingsDlgTest, WindowPageChangesShowAtOnce)
{
    bool fTopmostAfterPage = true;
    ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
        HubPress(IDC_DEF_WINDOW),
        { IDC_DEF_TOPMOST, [](HWND h) {
            SetCheck(h, IDC_DEF_TOPMOST, false);
            SetCheck(h, IDC_DEF_KEEPIME, false);
            SetCheck(h, IDC_DEF_MINMAX, false);
            Press(h, IDOK);
        } },
        OnHub([&](HWND h) {
            fTopmostAfterPage = (GetWindowLongA(App.hwndBar, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            Press(h, IDOK);
        }),
    }));
    EXPECT_FALSE(fTopmostAfterPage) << "out of the topmost band at once";
    EXPECT_FALSE(Settings.fAlwaysOnTop);
    EXPECT_FALSE(Settings.fKeepIMELine);
    EXPECT_FALSE(Settings.fAdjustMinMax);
    RECT rc = BarRect();
    HDC hdc = GetDC(NULL);
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES) + 2, rc.bottom - rc.top) << "full height without the IME line";
    ReleaseDC(NULL, hdc);
    EXPECT_EQ("FALSE", SavedSetting("AlwaysOnTop"));
    EXPECT_EQ("FALSE", SavedSetting("KeepIMELine"));
    EXPECT_EQ("FALSE", SavedSetting("AdjustMinMax"));
}

// One input method button always shows the setting, and the keep-line box is usable exactly
// when "used" is chosen; "none" keeps no line free.
TEST_F(SettingsDlgTest, InputMethodChoiceShowsTheSetting)
{
    for (BOOL fKeep : { TRUE, FALSE }) {
        SCOPED_TRACE(fKeep);
        Settings.fKeepIMELine = fKeep;
        UINT uUsed = 0, uNone = 0;
        BOOL fEnabled = FALSE;
        ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
            HubPress(IDC_DEF_WINDOW),
            { IDC_DEF_TOPMOST, [&](HWND h) {
                uUsed = IsDlgButtonChecked(h, IDC_DEF_IMEUSED);
                uNone = IsDlgButtonChecked(h, IDC_DEF_IMENONE);
                fEnabled = IsWindowEnabled(GetDlgItem(h, IDC_DEF_KEEPIME));
                Press(h, IDC_DEF_IMENONE);
                Press(h, IDOK);
            } },
            HubClose(),
        }));
        EXPECT_EQ(fKeep ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED, uUsed);
        EXPECT_EQ(fKeep ? (UINT)BST_UNCHECKED : (UINT)BST_CHECKED, uNone);
        EXPECT_EQ(fKeep, fEnabled);
        EXPECT_FALSE(Settings.fKeepIMELine) << "no input method: no line kept free";
    }
}

// The input method buttons enable the keep-line box exactly when "used" is chosen.
TEST_F(SettingsDlgTest, InputMethodButtonsEnableTheKeepLineBox)
{
    Settings.fKeepIMELine = TRUE;
    std::vector<BOOL> states;
    auto state = [&states](HWND h) { states.push_back(IsWindowEnabled(GetDlgItem(h, IDC_DEF_KEEPIME))); };
    ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
        HubPress(IDC_DEF_WINDOW),
        { IDC_DEF_TOPMOST, [&](HWND h) { state(h); Press(h, IDC_DEF_IMENONE); } },
        { IDC_DEF_TOPMOST, [&](HWND h) { state(h); Press(h, IDC_DEF_IMEUSED); } },
        { IDC_DEF_TOPMOST, [&](HWND h) { state(h); Press(h, IDC_DEF_IMENONE); } },
        { IDC_DEF_TOPMOST, [&](HWND h) { state(h); Press(h, IDCANCEL); } },
        HubClose(),
    }));
    EXPECT_EQ((std::vector<BOOL>{ TRUE, FALSE, TRUE, FALSE }), states);
}

// The starting page and a shorter history show on the bar at once.
TEST_F(SettingsDlgTest, StartingAndHistoryPagesTakeEffect)
{
    Settings.nMaxHistory = 10;
    const std::string probe = BinDir() + "\\zvprobe.exe";
    for (int i = 0; i < 6; i++)    // the same program twice in a row is one entry
        ASSERT_EQ(ZV_OK, AddHistoryItem((i % 2 ? exe : probe).c_str(), ""));
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_HISTORY, 0);
    ASSERT_EQ(ZV_HISTORY_SECTION, Settings.wCurrentSection);
    int nButtonsAfterPage = -1;
    ASSERT_TRUE(RunDialogs(IDM_SETTINGS, {
        HubPress(IDC_DEF_EXEC),
        { IDC_DEF_DBLCLICK, [](HWND h) { SetCheck(h, IDC_DEF_DBLCLICK, true); Press(h, IDOK); } },
        HubPress(IDC_DEF_HISTORY),
        { IDC_DEF_MAXHISTORY, [](HWND h) {
            SetDlgItemTextA(h, IDC_DEF_MAXHISTORY, "4");
            Press(h, IDOK);
        } },
        OnHub([&](HWND h) {
            nButtonsAfterPage = 0;
            for (WORD w = 0; w < ZV_SECTION_ITEMS; w++)
                if (GetButtonView(w)->hwnd != NULL && IsWindow(GetButtonView(w)->hwnd))
                    nButtonsAfterPage++;
            Press(h, IDOK);
        }),
    }));
    EXPECT_TRUE(Settings.fDoubleClickStart);
    EXPECT_EQ(4, Settings.nMaxHistory);
    EXPECT_EQ(4, CountHistory()) << "the oldest entries beyond the new length went";
    EXPECT_EQ(4, nButtonsAfterPage);
    EXPECT_EQ("TRUE", SavedSetting("DoubleClickStart"));
    EXPECT_EQ("4", SavedSetting("MaxHistory"));
}

// The about box: name, version and logo; OK and Cancel both close it.
TEST_F(SettingsDlgTest, AboutBoxShowsNameVersionAndLogo)
{
    for (int nButton : { IDOK, IDCANCEL }) {
        SCOPED_TRACE(nButton == IDOK ? "OK" : "Cancel");
        std::string name, version;
        BITMAP bm = {};
        HWND hOwner = NULL;
        ASSERT_TRUE(RunDialogs(IDM_ABOUT, {
            { IDC_ABOUT_LOGO, [&](HWND h) {
                hOwner = GetWindow(h, GW_OWNER);
                char sz[128] = "";
                GetDlgItemTextA(h, IDC_ABOUT_NAME, sz, sizeof(sz));
                name = sz;
                GetDlgItemTextA(h, IDC_ABOUT_VERSION, sz, sizeof(sz));
                version = sz;
                HBITMAP hbm = (HBITMAP)SendDlgItemMessageA(h, IDC_ABOUT_LOGO, STM_GETIMAGE, IMAGE_BITMAP, 0);
                if (hbm != NULL)
                    GetObjectA(hbm, sizeof(bm), &bm);
                PostMessageA(h, WM_COMMAND, nButton, 0);
            } },
        }));
        EXPECT_EQ(App.hwndBar, hOwner) << "owned by the bar";
        EXPECT_EQ("KOV Pellik for Windows", name);
        EXPECT_NE(std::string::npos, version.find("1.7")) << version;
        EXPECT_EQ(280, bm.bmWidth);
        EXPECT_EQ(96, bm.bmHeight);
    }
}

}  // namespace

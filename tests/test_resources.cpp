// Resources of both language modules: every string, menu, bitmap, icon and dialog the
// program loads by name or id is there, with the right ids, sizes and texts, and every text
// shows whole, with real glyphs, in the font it is drawn in.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "views/dialogs/dialogs.h"
#include "pure/itemdef.h"
#include "services/host/host.h"
#include "model/settings/settings.h"
#include "views/ui/ui.h"
#include "resource.h"
#include "canvas.h"

namespace {

struct ModuleCase {
    const char* lpFile;
    bool fJapanese;
};

const ModuleCase kModules[] = {
    {"ZORUVUSB.001", false},
    {"ZORUVUSB.081", true},
};

void PrintTo(const ModuleCase& mc, std::ostream* os)
{
    *os << mc.lpFile;
}

// Loads the module as data only: its hook code must not run for these checks.
class ModuleResources : public ::testing::TestWithParam<ModuleCase> {
protected:
    void SetUp() override
    {
        hModule = LoadLibraryExA(GetParam().lpFile, NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(hModule, nullptr) << GetParam().lpFile << ": error " << GetLastError();
    }
    void TearDown() override
    {
        if (hModule != NULL)
            FreeLibrary(hModule);
    }

    std::wstring LoadText(UINT id) const
    {
        WCHAR sz[512];
        int cch = LoadStringW(hModule, id, sz, ARRAYSIZE(sz));
        return std::wstring(sz, cch > 0 ? cch : 0);
    }

    HMODULE hModule = NULL;
};

bool IsJapaneseChar(wchar_t ch)
{
    return (ch >= 0x3040 && ch <= 0x30FF)      // hiragana, katakana
        || (ch >= 0x4E00 && ch <= 0x9FFF)      // kanji
        || (ch >= 0xFF01 && ch <= 0xFF9F);     // full-width forms
}

// The program is ANSI: each text must reach it through its module's code page unchanged,
// and a Japanese module must really be Japanese.
void ExpectTextFitsModule(const std::wstring& text, bool fJapanese, bool fMayBeAscii)
{
    if (!fJapanese) {
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](wchar_t ch) { return ch < 0x80; }))
            << "not plain ASCII";
        return;
    }
    if (!fMayBeAscii) {
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), IsJapaneseChar)) << "no Japanese text";
    }
    char sz[1024];
    BOOL fDefaultUsed = TRUE;
    int cb = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text.c_str(), (int)text.size(),
                                 sz, sizeof(sz), NULL, &fDefaultUsed);
    EXPECT_GT(cb, 0) << "error " << GetLastError();
    EXPECT_FALSE(fDefaultUsed) << "not representable in code page 932";
    WCHAR wsz[1024];
    int cch = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, sz, cb, wsz, ARRAYSIZE(wsz));
    EXPECT_EQ(std::wstring(wsz, cch > 0 ? cch : 0), text) << "changed by a round trip";
}

INSTANTIATE_TEST_SUITE_P(Languages, ModuleResources, ::testing::ValuesIn(kModules),
    [](const ::testing::TestParamInfo<ModuleCase>& info) {
        return std::string(info.param.fJapanese ? "Japanese" : "English");
    });

// ---- Strings -------------------------------------------------------------------------

struct StringCase {
    UINT id;
    const wchar_t* lpExact;   // the same in every language, or null
};

const StringCase kStrings[] = {
    {IDS_FILTER_PROGRAMS, nullptr},
    {IDS_FILTER_PROGRAMS_PAT, L"*.exe;*.com;*.bat;*.cmd;*.pif;*.lnk"},
    {IDS_FILTER_DOCUMENTS, nullptr},
    {IDS_FILTER_DOCUMENTS_PAT, L"*.txt;*.doc;*.wri;*.htm;*.html"},
    {IDS_FILTER_ICONS, nullptr},
    {IDS_FILTER_ICONS_PAT, L"*.ico;*.exe;*.dll"},
    {IDS_FILTER_ALL, nullptr},
    {IDS_FILTER_ALL_PAT, L"*.*"},
    {IDS_FILTER_ADDINS, nullptr},
    {IDS_FILTER_ADDINS_PAT, L"*.kpx"},
    {IDS_PROP_TITLE_EDIT, nullptr},
    {IDS_PROP_TITLE_NEW, nullptr},
    {IDS_SIZE_UNIT, nullptr},
    {IDS_LAUNCH_FAILED, nullptr},
    {IDS_LAUNCH_FAILED_CAPTION, nullptr},
    {IDS_DROP_REFUSED, nullptr},
    {IDS_ADDIN_DUPLICATE, nullptr},
    {IDS_TAB_SECTION1, nullptr},
    {IDS_TAB_SECTION2, nullptr},
    {IDS_TAB_SECTION3, nullptr},
    {IDS_TAB_SECTION4, nullptr},
    {IDS_TAB_HISTORY, nullptr},
    {IDS_TAB_TASKS, nullptr},
    {IDS_TAB_FONT, nullptr},
    {IDS_ITEM_COMMA, nullptr},
    {IDS_ITEM_TOO_LONG, nullptr},
    {IDS_NO_MEMORY, nullptr},
    {IDS_INI_BUSY, nullptr},
    {IDS_INI_NOT_SAVED, nullptr},
    {IDS_INI_NOT_SAVED_EXIT, nullptr},
    {IDS_ADDIN_FAULTED, nullptr},
    {IDS_ADDIN_FAULTED_CAPTION, nullptr},
    {IDS_ADDIN_BUSY, nullptr},
    {IDS_ADDIN_LEAKING, nullptr},
    {IDS_NAME_NOT_IN_CODEPAGE, nullptr},
    {IDS_TYPED_SPACER_SIZE, nullptr},
    {IDS_TYPED_HISTORY_LENGTH, nullptr},
};

TEST_P(ModuleResources, EveryStringLoadsInTheModulesLanguage)
{
    const bool fJapanese = GetParam().fJapanese;
    for (const StringCase& sc : kStrings) {
        SCOPED_TRACE(::testing::Message() << "string " << sc.id);
        std::wstring text = LoadText(sc.id);
        ASSERT_FALSE(text.empty());
        if (sc.lpExact != nullptr) {
            EXPECT_EQ(text, sc.lpExact);
        }
        ExpectTextFitsModule(text, fJapanese, sc.lpExact != nullptr);
    }
    // Shown as "%d%s": the unit brings its own blank.
    EXPECT_EQ(LoadText(IDS_SIZE_UNIT)[0], L' ');
    if (!fJapanese) {
        EXPECT_EQ(LoadText(IDS_TAB_FONT), L"Arial");
    }
    // The name goes where the one "%s" is.
    std::wstring name = LoadText(IDS_NAME_NOT_IN_CODEPAGE);
    EXPECT_NE(std::wstring::npos, name.find(L"%s"));
    EXPECT_EQ(name.find(L"%s"), name.rfind(L"%s"));
}

// Strings the program reads as ANSI text fit the buffer it reads them into, whole, in the code
// page of a system of the module's language and in UTF-8, where a Japanese character takes
// three bytes rather than two. (Message texts are read wide, ZV_MESSAGE_TEXT characters.)
TEST_P(ModuleResources, EveryStringFitsItsBufferInUtf8)
{
    struct Case { UINT idFirst, idLast; int cbBuffer; } cases[] = {
        { IDS_TAB_SECTION1, IDS_TAB_TASKS, ZV_TAB_NAME_SIZE },
        { IDS_TAB_FONT, IDS_TAB_FONT, ZV_TAB_FACE_SIZE },
        { IDS_FILTER_PROGRAMS, IDS_FILTER_ADDINS_PAT, ZV_FILTER_TEXT },
        { IDS_PROP_TITLE_EDIT, IDS_PROP_TITLE_NEW, 128 },         // propdlg.cpp's title
        { IDS_SIZE_UNIT, IDS_SIZE_UNIT, 64 },                     // picker.cpp's unit
        { IDS_LAUNCH_FAILED_CAPTION, IDS_LAUNCH_FAILED_CAPTION, 256 },   // launcher.cpp's
        { IDS_ADDIN_FAULTED_CAPTION, IDS_ADDIN_FAULTED_CAPTION, 256 },
    };
    for (const Case& c : cases) {
        for (UINT id = c.idFirst; id <= c.idLast; id++) {
            SCOPED_TRACE(::testing::Message() << "string " << id);
            std::wstring text = LoadText(id);
            ASSERT_FALSE(text.empty());
            for (UINT uCodePage : { (UINT)CP_UTF8, GetParam().fJapanese ? 932u : 1252u }) {
                int cb = WideCharToMultiByte(uCodePage, 0, text.c_str(), (int)text.size(), NULL,
                                             0, NULL, NULL);
                EXPECT_LT(cb, c.cbBuffer) << "code page " << uCodePage;
            }
        }
    }
    for (const StringCase& sc : kStrings) {
        EXPECT_LT(LoadText(sc.id).size(), (size_t)ZV_MESSAGE_TEXT - 1) << "string " << sc.id;
    }
}

// ---- Menus ---------------------------------------------------------------------------

struct MenuCase {
    const char* lpName;
    std::vector<UINT> commands;   // every command anywhere in submenu 0
};

const MenuCase kMenus[] = {
    {"ParentPopupMNU",
     {IDM_UNDO, IDM_REDO, IDM_NEWITEM, IDM_NEWSPACER, IDM_NEWADDIN, IDM_RUN, IDM_SECTION1,
      IDM_SECTION2, IDM_SECTION3, IDM_SECTION4, IDM_HISTORY, IDM_TASKS, IDM_SETTINGS,
      IDM_RESTORE_NONE, IDM_ABOUT, IDM_EXIT}},
    {"OtherParentPopupMNU",
     {IDM_UNDO, IDM_REDO, IDM_RUN, IDM_SECTION1, IDM_SECTION2, IDM_SECTION3, IDM_SECTION4,
      IDM_HISTORY, IDM_TASKS, IDM_RELOADMASKS, IDM_REFRESHTASKS, IDM_SETTINGS,
      IDM_RESTORE_NONE, IDM_ABOUT, IDM_EXIT}},
    {"IconPopupMNU",
     {IDM_BTN_RUN, IDM_BTN_RUNPARAM, IDM_BTN_MOVE, IDM_BTN_COPY, IDM_BTN_MOVETO1,
      IDM_BTN_MOVETO2, IDM_BTN_MOVETO3, IDM_BTN_MOVETO4, IDM_BTN_COPYTO1, IDM_BTN_COPYTO2,
      IDM_BTN_COPYTO3, IDM_BTN_COPYTO4, IDM_BTN_DELETE, IDM_BTN_PROPERTIES}},
    {"AddInPopupMNU",
     {IDM_BTN_MOVE, IDM_BTN_MOVETO1, IDM_BTN_MOVETO2, IDM_BTN_MOVETO3, IDM_BTN_MOVETO4,
      IDM_BTN_DELETE, IDM_ADDIN_PROPERTIES}},
    {"HistIconPopupMNU",
     {IDM_BTN_RUN, IDM_BTN_RUNPARAM, IDM_BTN_COPYTO1, IDM_BTN_COPYTO2, IDM_BTN_COPYTO3,
      IDM_BTN_COPYTO4, IDM_BTN_DELETE}},
    {"TaskIconPopupMNU",
     {IDM_TASK_ACTIVATE, IDM_TASK_CLOSE, IDM_BTN_COPYTO1, IDM_BTN_COPYTO2, IDM_BTN_COPYTO3,
      IDM_BTN_COPYTO4}},
};

// Collects the command ids of a menu and its submenus, checking each label on the way:
// it fits the module's language and its access key is not used twice on one level.
void WalkMenu(HMENU hMenu, bool fJapanese, std::vector<UINT>& commands)
{
    std::wstring keys;
    int count = GetMenuItemCount(hMenu);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; i++) {
        WCHAR sz[256] = L"";
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        mii.dwTypeData = sz;
        mii.cch = ARRAYSIZE(sz);
        ASSERT_TRUE(GetMenuItemInfoW(hMenu, i, TRUE, &mii)) << "item " << i;
        if (mii.fType & MFT_SEPARATOR)
            continue;
        std::wstring label(sz);
        SCOPED_TRACE(::testing::Message() << "item " << i << " (" << mii.wID << ")");
        EXPECT_FALSE(label.empty());
        ExpectTextFitsModule(label, fJapanese, false);
        size_t amp = label.find(L'&');
        if (amp != std::wstring::npos && amp + 1 < label.size()) {
            wchar_t key = (wchar_t)towlower(label[amp + 1]);
            EXPECT_EQ(keys.find(key), std::wstring::npos) << "access key used twice";
            keys += key;
        }
        if (mii.hSubMenu != NULL)
            WalkMenu(mii.hSubMenu, fJapanese, commands);
        else
            commands.push_back(mii.wID);
    }
}

TEST_P(ModuleResources, EveryMenuHasItsCommandsInSubmenuZero)
{
    for (const MenuCase& mc : kMenus) {
        SCOPED_TRACE(mc.lpName);
        HMENU hMenu = LoadMenuA(hModule, mc.lpName);
        ASSERT_NE(hMenu, nullptr);
        HMENU hPopup = GetSubMenu(hMenu, 0);
        ASSERT_NE(hPopup, nullptr);
        std::vector<UINT> commands;
        WalkMenu(hPopup, GetParam().fJapanese, commands);
        std::vector<UINT> expected = mc.commands;
        std::sort(commands.begin(), commands.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(commands, expected);
        DestroyMenu(hMenu);
    }
}

TEST_P(ModuleResources, AddInPropertiesIsADirectItemOfTheAddInMenu)
{
    // The program inserts the add-in's own commands before this entry, by command.
    HMENU hMenu = LoadMenuA(hModule, "AddInPopupMNU");
    ASSERT_NE(hMenu, nullptr);
    HMENU hPopup = GetSubMenu(hMenu, 0);
    ASSERT_NE(hPopup, nullptr);
    bool fFound = false;
    for (int i = 0; i < GetMenuItemCount(hPopup); i++)
        fFound = fFound || GetMenuItemID(hPopup, i) == IDM_ADDIN_PROPERTIES;
    EXPECT_TRUE(fFound);
    DestroyMenu(hMenu);
}

// ---- Pictures ------------------------------------------------------------------------

const COLORREF kAnyCorner = CLR_INVALID;
const COLORREF kButtonGrey = RGB(192, 192, 192);

struct BitmapCase {
    const char* lpName;
    int cx, cy;
    bool fMono;           // used as a pattern brush: must stay monochrome
    COLORREF crCorner;    // top-left pixel, where the picture sits on a grey button
};

const BitmapCase kBitmaps[] = {
    {"ICONFACE", 32, 32, false, kButtonGrey},
    {"LOGOSMLBMP", 39, 33, false, kAnyCorner},
    {"LOGOBMP", 280, 96, false, kAnyCorner},
    {"CLIPBMP", 18, 33, false, kButtonGrey},
    {"CLIPPEDBMP", 18, 33, false, kButtonGrey},
    {"CLIPPEDLBMP", 18, 33, false, kButtonGrey},
    {"FILLBMP", 8, 8, true, kAnyCorner},
    {"DOTBMP", 8, 8, true, kAnyCorner},
};

TEST_P(ModuleResources, EveryBitmapLoadsWithItsSize)
{
    HDC hdcMem = CreateCompatibleDC(NULL);
    ASSERT_NE(hdcMem, nullptr);
    for (const BitmapCase& bc : kBitmaps) {
        SCOPED_TRACE(bc.lpName);
        HBITMAP hbm = LoadBitmapA(hModule, bc.lpName);
        ASSERT_NE(hbm, nullptr);
        BITMAP bm = {};
        ASSERT_EQ(GetObjectA(hbm, sizeof(bm), &bm), (int)sizeof(bm));
        EXPECT_EQ(bm.bmWidth, bc.cx);
        EXPECT_EQ(bm.bmHeight, bc.cy);
        EXPECT_EQ(bm.bmBitsPixel == 1, bc.fMono) << bm.bmBitsPixel << " bits per pixel";
        if (bc.crCorner != kAnyCorner) {
            HGDIOBJ hbmOld = SelectObject(hdcMem, hbm);
            EXPECT_EQ(GetPixel(hdcMem, 0, 0), bc.crCorner);
            SelectObject(hdcMem, hbmOld);
        }
        DeleteObject(hbm);
    }
    DeleteDC(hdcMem);
}

// The selected tab's chip is painted solid in the text colour with FILLBMP, the others
// dotted with DOTBMP: zero bits take the text colour, one bits the background colour.
TEST_P(ModuleResources, PatternBitmapsPaintSolidAndDotted)
{
    const COLORREF crText = RGB(200, 0, 0), crBack = RGB(0, 0, 200);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = 8;
    bmi.bmiHeader.biHeight = -8;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pvBits = nullptr;
    HBITMAP hbmDib = CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pvBits, NULL, 0);
    ASSERT_NE(hbmDib, nullptr);
    HDC hdc = CreateCompatibleDC(NULL);
    HGDIOBJ hbmOld = SelectObject(hdc, hbmDib);
    SetTextColor(hdc, crText);
    SetBkColor(hdc, crBack);

    struct { const char* lpName; bool fDotted; } cases[] = {{"FILLBMP", false}, {"DOTBMP", true}};
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.lpName);
        HBITMAP hbm = LoadBitmapA(hModule, pc.lpName);
        ASSERT_NE(hbm, nullptr);
        HBRUSH hbr = CreatePatternBrush(hbm);
        RECT rc = {0, 0, 8, 8};
        FillRect(hdc, &rc, hbr);
        GdiFlush();
        int cText = 0, cBack = 0;
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 8; x++) {
                COLORREF cr = GetPixel(hdc, x, y);
                cText += cr == crText;
                cBack += cr == crBack;
                if (pc.fDotted) {
                    EXPECT_NE(cr, GetPixel(hdc, (x + 1) % 8, y)) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(cText, pc.fDotted ? 32 : 64);
        EXPECT_EQ(cBack, pc.fDotted ? 32 : 0);
        DeleteObject(hbr);
        DeleteObject(hbm);
    }
    SelectObject(hdc, hbmOld);
    DeleteDC(hdc);
    DeleteObject(hbmDib);
}

TEST_P(ModuleResources, BothIconsLoadAtFullSize)
{
    for (const char* lpName : {"ZORUvuIcon", "DOSAPPICON"}) {
        SCOPED_TRACE(lpName);
        HICON hIcon = LoadIconA(hModule, lpName);
        ASSERT_NE(hIcon, nullptr);
        ICONINFO ii = {};
        ASSERT_TRUE(GetIconInfo(hIcon, &ii));
        BITMAP bm = {};
        GetObjectA(ii.hbmColor != NULL ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, GetSystemMetrics(SM_CXICON));
        if (ii.hbmColor != NULL)
            DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
        // A 16 x 16 image of its own, not the large one shrunk.
        HRSRC hrsrc = FindResourceA(hModule, lpName, RT_GROUP_ICON);
        ASSERT_NE(hrsrc, nullptr);
        BYTE* pDir = (BYTE*)LockResource(LoadResource(hModule, hrsrc));
        ASSERT_NE(pDir, nullptr);
        int id = LookupIconIdFromDirectoryEx(pDir, TRUE, 16, 16, LR_DEFAULTCOLOR);
        hrsrc = FindResourceA(hModule, MAKEINTRESOURCEA(id), RT_ICON);
        ASSERT_NE(hrsrc, nullptr);
        const BITMAPINFOHEADER* pbih =
            (const BITMAPINFOHEADER*)LockResource(LoadResource(hModule, hrsrc));
        ASSERT_NE(pbih, nullptr);
        EXPECT_EQ(pbih->biWidth, 16);
    }
}

// ---- Dialog --------------------------------------------------------------------------

INT_PTR CALLBACK PlainDlgProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG;
}

TEST_P(ModuleResources, LogoDialogHoldsThePictureAndTheStatusLine)
{
    HWND hDlg = CreateDialogParamA(hModule, "IDD_LOGODLG", NULL, PlainDlgProc, 0);
    ASSERT_NE(hDlg, nullptr) << "error " << GetLastError();
    LONG style = GetWindowLongA(hDlg, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_NE(style & WS_CAPTION, (LONG)WS_CAPTION) << "the logo has no caption";

    HWND hStatus = GetDlgItem(hDlg, IDC_LOGO_STATUS);
    ASSERT_NE(hStatus, nullptr);
    RECT rcClient, rcStatus;
    GetClientRect(hDlg, &rcClient);
    GetWindowRect(hStatus, &rcStatus);
    MapWindowPoints(NULL, hDlg, (POINT*)&rcStatus, 2);
    // The program paints the 280 x 96 logo at (5, 5); the status line must clear it.
    EXPECT_GE(rcClient.right, 5 + 280 + 5);
    EXPECT_GE(rcStatus.top, 5 + 96);
    EXPECT_LE(rcStatus.bottom, rcClient.bottom);
    EXPECT_LE(rcStatus.right, rcClient.right);
    EXPECT_GE(rcStatus.right - rcStatus.left, 280 * 9 / 10) << "the status line spans the width";
    DestroyWindow(hDlg);
}

// ---- Item properties templates -----------------------------------------------------

struct TemplateCase {
    const char* lpName;
    std::vector<int> controls;     // every control the program reads, fills or presses
};

const TemplateCase kTemplates[] = {
    {"IDD_PREFDLG",
     {IDC_PROP_DESCRIPTION, IDC_PROP_COMMAND, IDC_PROP_PARAMS, IDC_PROP_DIR, IDC_PROP_ICONFILE,
      IDC_PROP_ICONLIST, IDC_PROP_BROWSE, IDC_PROP_BROWSEICON, IDC_SIZE_PICKER, IDC_SIZE_LABEL,
      IDC_PROP_SHOWNORMAL, IDC_PROP_SHOWHIDDEN, IDC_PROP_SHOWMINIMIZED, IDC_PROP_SHOWMAXIMIZED,
      IDC_PROP_AUTOSTART, IDC_PROP_SEPARATE, IDOK, IDCANCEL}},
    {"IDD_PREFADDINDLG",
     {IDC_PROP_DESCRIPTION, IDC_PROP_COMMAND, IDC_PROP_PARAMS, IDC_PROP_BROWSE,
      IDC_PROP_EXPLANATION, IDOK, IDCANCEL}},
};

std::string ClassOf(HWND hwnd)
{
    char sz[32] = "";
    GetClassNameA(hwnd, sz, sizeof(sz));
    return sz;
}

// The letter after a single '&', lower case; 0 when there is none.
wchar_t MnemonicOf(const std::wstring& text)
{
    for (size_t i = 0; i + 1 < text.size(); i++) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] == L'&') {
            i++;
            continue;
        }
        return (wchar_t)std::towlower(text[i + 1]);
    }
    return 0;
}

// Both item properties templates: every control the program uses; OK the default button;
// each field has a tab stop and a label before it in the tab order with its own mnemonic,
// no mnemonic twice; everything inside a dialog that fits a 640 x 480 screen; the texts in
// the module's language.
BOOL CALLBACK CollectDialogName(HMODULE, LPCWSTR, LPWSTR lpName, LONG_PTR lParam)
{
    std::vector<std::wstring>* pNames = (std::vector<std::wstring>*)lParam;
    if (!IS_INTRESOURCE(lpName))
        pNames->push_back(lpName);
    return TRUE;
}

// Each group of option buttons in every dialog is one tab stop: Tab reaches the group, the
// arrow keys move within it.
TEST_P(ModuleResources, EveryOptionGroupIsOneTabStop)
{
    std::vector<std::wstring> names;
    EnumResourceNamesW(hModule, (LPCWSTR)RT_DIALOG, CollectDialogName, (LONG_PTR)&names);
    ASSERT_FALSE(names.empty());
    int nGroups = 0;
    for (const std::wstring& name : names) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        HWND hDlg = CreateDialogParamW(hModule, name.c_str(), NULL, PlainDlgProc, 0);
        if (hDlg == NULL)
            continue;      // a dialog of classes only the program registers
        int nStops = -1;   // in the group of option buttons being walked; -1: none
        auto endGroup = [&] {
            if (nStops >= 0) {
                EXPECT_EQ(1, nStops) << "tab stops in a group of option buttons";
            }
            nStops = -1;
        };
        for (HWND h = GetWindow(hDlg, GW_CHILD); h != NULL; h = GetWindow(h, GW_HWNDNEXT)) {
            LONG lStyle = GetWindowLongA(h, GWL_STYLE);
            bool fRadio = ClassOf(h) == "Button" &&
                          ((lStyle & BS_TYPEMASK) == BS_AUTORADIOBUTTON ||
                           (lStyle & BS_TYPEMASK) == BS_RADIOBUTTON);
            if (!fRadio || (lStyle & WS_GROUP))
                endGroup();
            if (!fRadio)
                continue;
            if (nStops < 0) {
                nStops = 0;
                nGroups++;
            }
            nStops += (lStyle & WS_TABSTOP) ? 1 : 0;
        }
        endGroup();
        DestroyWindow(hDlg);
    }
    EXPECT_LE(3, nGroups) << "show state, input method, icon alignment";
}

TEST_P(ModuleResources, ItemPropertiesTemplatesHoldEveryControl)
{
    for (const TemplateCase& tc : kTemplates) {
        SCOPED_TRACE(tc.lpName);
        // Made as a Unicode dialog: the texts are read back as the template holds them, not
        // through this process's code page.
        std::wstring name(tc.lpName, tc.lpName + strlen(tc.lpName));
        HWND hDlg = CreateDialogParamW(hModule, name.c_str(), NULL, PlainDlgProc, 0);
        ASSERT_NE(hDlg, nullptr) << "error " << GetLastError();
        for (int id : tc.controls)
            EXPECT_NE(GetDlgItem(hDlg, id), nullptr) << "control " << id;
        EXPECT_EQ(MAKELONG(IDOK, DC_HASDEFID), (LONG)SendMessageA(hDlg, DM_GETDEFID, 0, 0));

        RECT rcWindow, rcClient;
        GetWindowRect(hDlg, &rcWindow);
        GetClientRect(hDlg, &rcClient);
        EXPECT_LE(rcWindow.right - rcWindow.left, 640);
        EXPECT_LE(rcWindow.bottom - rcWindow.top, 480);
        EXPECT_GE(rcClient.right, 300) << "room for a full path";

        std::vector<wchar_t> mnemonics;
        HWND hPrev = NULL;
        for (HWND h = GetWindow(hDlg, GW_CHILD); h != NULL; h = GetWindow(h, GW_HWNDNEXT)) {
            int id = GetDlgCtrlID(h);
            SCOPED_TRACE(testing::Message() << "control " << id);
            RECT rc;
            GetWindowRect(h, &rc);
            MapWindowPoints(NULL, hDlg, (POINT*)&rc, 2);
            EXPECT_GE(rc.left, 0);
            EXPECT_GE(rc.top, 0);
            EXPECT_LE(rc.right, rcClient.right);
            if (ClassOf(h) != "ComboBox") {     // the template height holds the drop-down
                EXPECT_LE(rc.bottom, rcClient.bottom);
            }

            WCHAR wsz[256] = L"";
            GetWindowTextW(h, wsz, ARRAYSIZE(wsz));
            std::wstring text = wsz;
            std::string cls = ClassOf(h);
            bool fField = cls == "Edit" || cls == "ComboBox" || cls == "ListBox";
            if (fField) {
                EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_TABSTOP) << "reached by Tab";
                ASSERT_NE(hPrev, nullptr);
                WCHAR wszLabel[256] = L"";
                GetWindowTextW(hPrev, wszLabel, ARRAYSIZE(wszLabel));
                EXPECT_EQ("Static", ClassOf(hPrev)) << "a label comes before it";
                EXPECT_NE(0, MnemonicOf(wszLabel)) << "its label has a mnemonic";
            } else if (wchar_t ch = MnemonicOf(text)) {
                EXPECT_EQ(std::count(mnemonics.begin(), mnemonics.end(), ch), 0)
                    << "mnemonic used twice: " << (char)ch;
                mnemonics.push_back(ch);
            }
            if (!text.empty() && id != IDOK && !fField) {
                ExpectTextFitsModule(text, GetParam().fJapanese, false);
            }
            hPrev = h;
        }
        DestroyWindow(hDlg);
    }
}

// ---- Settings and about dialogs -------------------------------------------------------

struct SettingsTemplateCase {
    const char* lpName;
    std::vector<int> controls;    // every id the program uses in it
};

const SettingsTemplateCase kSettingsTemplates[] = {
    {"IDD_DEFDLG", {IDC_DEF_WINDOW, IDC_DEF_ICONS, IDC_DEF_SPACERS, IDC_DEF_EXEC, IDC_DEF_HISTORY, IDOK}},
    {"IDD_DEFWIN", {IDC_DEF_TOPMOST, IDC_DEF_LEFTSIDE, IDC_DEF_MINMAX, IDC_DEF_KEEPIME,
                    IDC_DEF_IMEUSED, IDC_DEF_IMENONE, IDOK, IDCANCEL}},
    {"IDD_DEFICON", {IDC_SIZE_PICKER, IDC_SIZE_LABEL, IDC_DEF_DESIGN, IDC_DEF_ALIGNLEFT,
                     IDC_DEF_ALIGNCENTRE, IDC_DEF_ALIGNRIGHT, IDC_DEF_BLANK, IDC_DEF_FLOATSTATUS,
                     IDC_DEF_AUTOSTART, IDC_DEF_APPLYSIZE, IDOK, IDCANCEL}},
    {"IDD_DEFSPACER", {IDC_DEF_SPACESIZE, IDC_DEF_SPACERDESIGN, IDOK, IDCANCEL}},
    {"IDD_DEFEXEC", {IDC_DEF_DBLCLICK, IDOK, IDCANCEL}},
    {"IDD_DEFHISTEXEC", {IDC_DEF_MAXHISTORY, IDOK, IDCANCEL}},
    {"IDD_ABOUTDLG", {IDC_ABOUT_LOGO, IDC_ABOUT_NAME, IDC_ABOUT_VERSION, IDOK}},
};

struct SettingsControlKind {
    int nId;
    const char* lpClass;
    LONG lStyleMask;
    LONG lStyle;
};

// What the pages do with a control needs it to be of its kind.
const SettingsControlKind kSettingsKinds[] = {
    {IDC_SIZE_PICKER, "ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_DISABLENOSCROLL, LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL},
    {IDC_DEF_DESIGN, "ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_DISABLENOSCROLL, LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL},
    {IDC_DEF_SPACERDESIGN, "ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_DISABLENOSCROLL, LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL},
    {IDC_DEF_BLANK, "ComboBox", 3, CBS_DROPDOWNLIST},
    {IDC_DEF_SPACESIZE, "ComboBox", 3, CBS_DROPDOWN},
    {IDC_DEF_MAXHISTORY, "ComboBox", 3, CBS_DROPDOWN},
    {IDC_DEF_TOPMOST, "Button", BS_TYPEMASK, BS_AUTOCHECKBOX},
    {IDC_DEF_LEFTSIDE, "Button", BS_TYPEMASK, BS_AUTOCHECKBOX},
    {IDC_DEF_MINMAX, "Button", BS_TYPEMASK, BS_AUTOCHECKBOX},
    {IDC_DEF_KEEPIME, "Button", BS_TYPEMASK, BS_AUTOCHECKBOX},
    {IDC_DEF_IMEUSED, "Button", BS_TYPEMASK, BS_AUTORADIOBUTTON},
    {IDC_DEF_IMENONE, "Button", BS_TYPEMASK, BS_AUTORADIOBUTTON},
    {IDC_DEF_APPLYSIZE, "Button", BS_TYPEMASK, BS_AUTOCHECKBOX},
    {IDC_DEF_FLOATSTATUS, "Button", BS_TYPEMASK, BS_AUTOCHECKBOX},
    {IDC_DEF_AUTOSTART, "Button", BS_TYPEMASK, BS_AUTOCHECKBOX},
    {IDC_DEF_ALIGNLEFT, "Button", BS_TYPEMASK, BS_AUTORADIOBUTTON},
    {IDC_DEF_ALIGNCENTRE, "Button", BS_TYPEMASK, BS_AUTORADIOBUTTON},
    {IDC_DEF_ALIGNRIGHT, "Button", BS_TYPEMASK, BS_AUTORADIOBUTTON},
    {IDC_DEF_DBLCLICK, "Button", BS_TYPEMASK, BS_AUTOCHECKBOX},
    {IDC_ABOUT_LOGO, "Static", SS_TYPEMASK, SS_BITMAP},
};

INT_PTR CALLBACK SettingsMeasuringDlgProc(HWND, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_MEASUREITEM) {
        ((MEASUREITEMSTRUCT*)lParam)->itemHeight = 32;
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

// Every template loads, holds each control the program uses, of its kind, inside the
// dialog; mnemonics are not shared; there is a default button; the texts suit the module.
TEST_P(ModuleResources, SettingsAndAboutTemplatesHoldTheirControls)
{
    for (const SettingsTemplateCase& tc : kSettingsTemplates) {
        SCOPED_TRACE(tc.lpName);
        // A Unicode dialog: its texts reach the test without the thread's code page.
        std::wstring name(tc.lpName, tc.lpName + strlen(tc.lpName));
        HWND hDlg = CreateDialogParamW(hModule, name.c_str(), NULL, SettingsMeasuringDlgProc, 0);
        ASSERT_NE(hDlg, nullptr) << "error " << GetLastError();
        RECT rcClient;
        GetClientRect(hDlg, &rcClient);
        for (int nId : tc.controls) {
            HWND hwnd = GetDlgItem(hDlg, nId);
            ASSERT_NE(hwnd, nullptr) << "no control " << nId;
            RECT rc;
            GetWindowRect(hwnd, &rc);
            MapWindowPoints(NULL, hDlg, (POINT*)&rc, 2);
            EXPECT_TRUE(rc.left >= 0 && rc.top >= 0 && rc.right <= rcClient.right &&
                        rc.bottom <= rcClient.bottom) << "control " << nId << " outside the dialog";
            for (const SettingsControlKind& k : kSettingsKinds) {
                if (k.nId != nId)
                    continue;
                char szClass[32] = "";
                GetClassNameA(hwnd, szClass, sizeof(szClass));
                EXPECT_EQ(0, lstrcmpiA(k.lpClass, szClass)) << "control " << nId;
                EXPECT_EQ(k.lStyle, GetWindowLongA(hwnd, GWL_STYLE) & k.lStyleMask) << "control " << nId;
            }
        }
        EXPECT_EQ(MAKELONG(IDOK, DC_HASDEFID), SendMessageA(hDlg, DM_GETDEFID, 0, 0))
            << "OK is the default button";

        std::vector<wchar_t> mnemonics;
        WCHAR sz[256];
        GetWindowTextW(hDlg, sz, ARRAYSIZE(sz));
        {
            SCOPED_TRACE("caption");
            ExpectTextFitsModule(sz, GetParam().fJapanese, false);
        }
        for (HWND hwnd = GetWindow(hDlg, GW_CHILD); hwnd != NULL; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
            char szClass[32] = "";
            GetClassNameA(hwnd, szClass, sizeof(szClass));
            if (lstrcmpiA(szClass, "ComboBox") == 0 || lstrcmpiA(szClass, "ListBox") == 0 ||
                (GetWindowLongA(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
                continue;
            GetWindowTextW(hwnd, sz, ARRAYSIZE(sz));
            std::wstring text = sz;
            SCOPED_TRACE(GetDlgCtrlID(hwnd));
            if (!text.empty())
                ExpectTextFitsModule(text, GetParam().fJapanese, true);
            wchar_t ch = MnemonicOf(text);
            if (ch == 0)
                continue;
            EXPECT_EQ(mnemonics.end(), std::find(mnemonics.begin(), mnemonics.end(), ch))
                << "mnemonic used twice";
            mnemonics.push_back(ch);
        }
        if (std::string(tc.lpName) == "IDD_ABOUTDLG") {
            HBITMAP hbm = (HBITMAP)SendDlgItemMessageA(hDlg, IDC_ABOUT_LOGO, STM_GETIMAGE, IMAGE_BITMAP, 0);
            BITMAP bm = {};
            ASSERT_NE(hbm, nullptr) << "the logo is shown";
            GetObjectA(hbm, sizeof(bm), &bm);
            EXPECT_EQ(280, bm.bmWidth);
            EXPECT_EQ(96, bm.bmHeight);
            RECT rc;
            GetWindowRect(GetDlgItem(hDlg, IDC_ABOUT_LOGO), &rc);
            MapWindowPoints(NULL, hDlg, (POINT*)&rc, 2);
            RECT rcName;
            GetWindowRect(GetDlgItem(hDlg, IDC_ABOUT_NAME), &rcName);
            MapWindowPoints(NULL, hDlg, (POINT*)&rcName, 2);
            EXPECT_LE(rc.left + 280, rcClient.right) << "the whole logo shows";
            EXPECT_LE(rc.top + 96, rcName.top) << "the name below the logo";
            WCHAR wsz[64] = L"";
            GetDlgItemTextW(hDlg, IDC_ABOUT_VERSION, wsz, ARRAYSIZE(wsz));
            EXPECT_NE(std::wstring::npos, std::wstring(wsz).find(L"1.7"));
        }
        DestroyWindow(hDlg);
    }
}


// ---- Run and parameter dialogs -------------------------------------------------------

struct ControlCase {
    UINT id;
    const char* lpClass;
    DWORD dwType;        // the control's kind in the low style bits
    DWORD dwTypeMask;
};

struct RunTemplateCase {
    const char* lpName;
    std::vector<ControlCase> controls;
    UINT idFirstFocus;   // where the keyboard starts
    bool fFace;          // the program paints a 32 x 32 face at client (3, 3)
};

const RunTemplateCase kRunTemplates[] = {
    {"IDD_RUNDLG",
     {{IDC_RUN_COMMAND, "ComboBox", CBS_DROPDOWN, 0x3},
      {IDC_RUN_BROWSE, "Button", BS_PUSHBUTTON, 0xF},
      {IDC_RUN_SEPARATE, "Button", BS_AUTOCHECKBOX, 0xF},
      {IDOK, "Button", BS_DEFPUSHBUTTON, 0xF},
      {IDCANCEL, "Button", BS_PUSHBUTTON, 0xF}},
     IDC_RUN_COMMAND, false},
    {"IDD_PARAMDLG",
     {{IDC_PARAM_COMMAND, "Static", SS_LEFT, SS_TYPEMASK},
      {IDC_PARAM_TEXT, "Edit", 0, 0},
      {IDOK, "Button", BS_DEFPUSHBUTTON, 0xF},
      {IDCANCEL, "Button", BS_PUSHBUTTON, 0xF}},
     IDC_PARAM_TEXT, true},
};

std::wstring WindowTextW(HWND hwnd)
{
    WCHAR sz[512] = L"";
    GetWindowTextW(hwnd, sz, ARRAYSIZE(sz));
    return sz;
}

RECT ClientRectOf(HWND hDlg, HWND hwnd)
{
    RECT rc;
    GetWindowRect(hwnd, &rc);
    MapWindowPoints(NULL, hDlg, (POINT*)&rc, 2);
    return rc;
}

// Each template loads with every control the program uses, of the right kind, laid out as a
// user expects: labels and captions in the module's language, one use per access key, a
// label's key reaching the control after it, OK the default, the keyboard starting in the
// text the user types, nothing outside the dialog or on top of another control or the face.
TEST_P(ModuleResources, RunAndParameterDialogsHaveTheirControls)
{
    const bool fJapanese = GetParam().fJapanese;
    for (const RunTemplateCase& tc : kRunTemplates) {
        SCOPED_TRACE(tc.lpName);
        // A wide dialog: an ANSI one would bring its texts through this prefix's code page.
        std::wstring name(tc.lpName, tc.lpName + strlen(tc.lpName));
        HWND hDlg = CreateDialogParamW(hModule, name.c_str(), NULL, PlainDlgProc, 0);
        ASSERT_NE(hDlg, nullptr) << "error " << GetLastError();
        LONG style = GetWindowLongA(hDlg, GWL_STYLE);
        EXPECT_EQ(style & WS_CAPTION, (LONG)WS_CAPTION);
        EXPECT_TRUE(style & WS_SYSMENU) << "a close box";
        ExpectTextFitsModule(WindowTextW(hDlg), fJapanese, false);

        for (const ControlCase& cc : tc.controls) {
            SCOPED_TRACE(::testing::Message() << "control " << cc.id);
            HWND hwnd = GetDlgItem(hDlg, cc.id);
            ASSERT_NE(hwnd, nullptr);
            char szClass[32] = "";
            GetClassNameA(hwnd, szClass, sizeof(szClass));
            EXPECT_EQ(0, lstrcmpiA(szClass, cc.lpClass)) << szClass;
            EXPECT_EQ((DWORD)GetWindowLongA(hwnd, GWL_STYLE) & cc.dwTypeMask, cc.dwType);
        }
        EXPECT_FALSE(GetWindowLongA(GetDlgItem(hDlg, IDC_RUN_COMMAND), GWL_STYLE) & CBS_SORT)
            << "the history stays oldest first";
        if (tc.fFace) {
            EXPECT_TRUE(GetWindowLongA(GetDlgItem(hDlg, IDC_PARAM_COMMAND), GWL_STYLE) & SS_NOPREFIX)
                << "a command with '&' is shown as it is";
        }
        EXPECT_EQ(MAKELONG(IDOK, DC_HASDEFID), (LONG)SendMessageA(hDlg, DM_GETDEFID, 0, 0));
        HWND hwndFirst = GetNextDlgTabItem(hDlg, NULL, FALSE);
        ASSERT_NE(hwndFirst, nullptr);
        EXPECT_EQ(tc.idFirstFocus, (UINT)GetDlgCtrlID(hwndFirst));

        RECT rcClient, rcFace = {3, 3, 35, 35};
        GetClientRect(hDlg, &rcClient);
        std::wstring keys;
        std::vector<RECT> placed;
        for (HWND hwnd = GetWindow(hDlg, GW_CHILD); hwnd != NULL; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
            SCOPED_TRACE(::testing::Message() << "control " << GetDlgCtrlID(hwnd));
            std::wstring text = WindowTextW(hwnd);
            if (!text.empty() && GetDlgCtrlID(hwnd) != IDC_RUN_COMMAND) {
                ExpectTextFitsModule(text, fJapanese, text == L"OK");
            }
            size_t amp = text.find(L'&');
            if (amp != std::wstring::npos && amp + 1 < text.size()) {
                wchar_t key = (wchar_t)towlower(text[amp + 1]);
                EXPECT_EQ(keys.find(key), std::wstring::npos) << "access key used twice";
                keys += key;
                char szClass[32] = "";
                GetClassNameA(hwnd, szClass, sizeof(szClass));
                if (lstrcmpiA(szClass, "Static") == 0) {
                    HWND hwndNext = GetWindow(hwnd, GW_HWNDNEXT);
                    ASSERT_NE(hwndNext, nullptr) << "a label's key needs a control after it";
                    EXPECT_TRUE(GetWindowLongA(hwndNext, GWL_STYLE) & WS_TABSTOP);
                }
            }
            RECT rc = ClientRectOf(hDlg, hwnd), rcCut;
            EXPECT_TRUE(rc.left >= 0 && rc.top >= 0 && rc.right <= rcClient.right &&
                        rc.bottom <= rcClient.bottom) << "inside the dialog";
            for (const RECT& other : placed) {
                EXPECT_FALSE(IntersectRect(&rcCut, &rc, &other)) << "on top of another control";
            }
            if (tc.fFace) {
                EXPECT_FALSE(IntersectRect(&rcCut, &rc, &rcFace)) << "on the face";
            }
            placed.push_back(rc);
        }
        DestroyWindow(hDlg);
    }
}

TEST_P(ModuleResources, RunDialogMessagesLoadInTheModulesLanguage)
{
    for (UINT id : {IDS_RUN_PROGRAM_TOO_LONG, IDS_RUN_PARAM_TOO_LONG}) {
        SCOPED_TRACE(::testing::Message() << "string " << id);
        std::wstring text = LoadText(id);
        ASSERT_FALSE(text.empty());
        ExpectTextFitsModule(text, GetParam().fJapanese, false);
        EXPECT_NE(text.find(std::to_wstring(ZV_FIELD_MAX)), std::wstring::npos)
            << "says how long a part may be";
    }
}

// ---- Texts in their fonts ---------------------------------------------------------------
// Measured in the fonts the controls really get. The test prefix resolves the Japanese
// module's "MS UI Gothic" and "ＭＳ Ｐゴシック" to IPA Gothic (tools/common.sh, zv_prefix).

std::string Utf8Of(const std::wstring& text)
{
    char sz[1024] = "";
    int cb = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), sz, sizeof(sz) - 1,
                                 NULL, NULL);
    return std::string(sz, cb > 0 ? cb : 0);
}

// The text as it is shown: a single '&' marks the access key and is not drawn, "&&" is one.
std::wstring ShownText(const std::wstring& text)
{
    std::wstring shown;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == L'&' && i + 1 < text.size())
            i++;
        shown += text[i];
    }
    return shown;
}

// A text the program holds in its ANSI code page, as it draws it.
std::wstring WideOfAnsi(const char* lpText)
{
    WCHAR wsz[256] = L"";
    int cch = MultiByteToWideChar(CP_ACP, 0, lpText, -1, wsz, ARRAYSIZE(wsz));
    return std::wstring(wsz, cch > 0 ? cch - 1 : 0);
}

HFONT FontOf(HWND hwnd)
{
    HFONT hfont = (HFONT)SendMessageW(hwnd, WM_GETFONT, 0, 0);
    return hfont != NULL ? hfont : (HFONT)GetStockObject(SYSTEM_FONT);
}

// The characters of the text the font has no glyph for; line breaks and tabs are laid out,
// not drawn.
std::wstring MissingGlyphs(HFONT hfont, const std::wstring& textWithBreaks)
{
    std::wstring missing, text;
    std::copy_if(textWithBreaks.begin(), textWithBreaks.end(), std::back_inserter(text),
                 [](wchar_t ch) { return ch >= L' '; });
    if (text.empty())
        return missing;
    HDC hdc = CreateCompatibleDC(NULL);
    HGDIOBJ hfontOld = SelectObject(hdc, hfont);
    std::vector<WORD> glyphs(text.size(), 0);
    if (GetGlyphIndicesW(hdc, text.c_str(), (int)text.size(), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
        missing = text;
    } else {
        for (size_t i = 0; i < text.size(); i++)
            if (glyphs[i] == 0xFFFF)
                missing += text[i];
    }
    SelectObject(hdc, hfontOld);
    DeleteDC(hdc);
    return missing;
}

// How a control lays out its text: what its frame, check box or circle takes from the client
// width, and DrawText's prefix flag. fText false: no label of its own (fields, lists, pictures).
struct LabelLayout {
    bool fText;
    int cxTaken;
    UINT uPrefix;
};

LabelLayout LayoutOf(HWND hwnd)
{
    LONG lStyle = GetWindowLongA(hwnd, GWL_STYLE);
    std::string cls = ClassOf(hwnd);
    if (cls == "Static") {
        switch (lStyle & SS_TYPEMASK) {
        case SS_LEFT: case SS_CENTER: case SS_RIGHT: case SS_LEFTNOWORDWRAP: case SS_SIMPLE:
            return {true, 0, (lStyle & SS_NOPREFIX) ? (UINT)DT_NOPREFIX : 0u};
        }
    } else if (cls == "Button") {
        switch (lStyle & BS_TYPEMASK) {
        case BS_PUSHBUTTON: case BS_DEFPUSHBUTTON:
            return {true, 6, 0};    // the default button's border and the raised frame
        case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE:
        case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
            // The box or circle, the gap after it and a pixel each side for the focus frame.
            return {true, GetSystemMetrics(SM_CXMENUCHECK) + 4 + 2, 0};
        case BS_GROUPBOX:
            return {true, 2 * 8, 0};    // 7 pixels of frame each side, a pixel of gap
        }
    }
    return {false, 0, 0};
}

struct Shown {
    int nNeeded, nRoom;     // pixels
    const char* lpUnit;
};

// What a label needs in its own font, against what its control gives: the width of one line
// when the control is one line high, else the height of the lines the text breaks into at
// the control's width (and the width of its longest unbreakable run).
std::vector<Shown> MeasureLabel(HWND hwnd, const LabelLayout& layout, const std::wstring& text)
{
    RECT rcClient;
    GetClientRect(hwnd, &rcClient);
    HDC hdc = GetDC(hwnd);
    HGDIOBJ hfontOld = SelectObject(hdc, FontOf(hwnd));
    TEXTMETRICW tm;
    GetTextMetricsW(hdc, &tm);
    int cxRoom = rcClient.right - layout.cxTaken;
    bool fLines = ClassOf(hwnd) == "Static" && rcClient.bottom >= 2 * tm.tmHeight;
    RECT rc = {0, 0, fLines ? cxRoom : 0, 0};
    UINT uFormat = DT_CALCRECT | DT_EXPANDTABS | layout.uPrefix |
                   (fLines ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(hdc, text.c_str(), (int)text.size(), &rc, uFormat);
    SelectObject(hdc, hfontOld);
    ReleaseDC(hwnd, hdc);
    std::vector<Shown> shown = {{rc.right, cxRoom, "wide"}};
    if (fLines)
        shown.push_back({rc.bottom, rcClient.bottom, "high"});
    return shown;
}

std::vector<std::wstring> DialogNames(HMODULE hModule)
{
    std::vector<std::wstring> names;
    EnumResourceNamesW(hModule, (LPCWSTR)RT_DIALOG, CollectDialogName, (LONG_PTR)&names);
    return names;
}

bool IsShown(HWND hwnd)
{
    return (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Every static text and every button's text of every dialog shows whole in the font its
// control gets.
TEST_P(ModuleResources, EveryLabelShowsWholeInItsFont)
{
    std::vector<std::wstring> names = DialogNames(hModule);
    ASSERT_FALSE(names.empty());
    int nLabels = 0;
    for (const std::wstring& name : names) {
        HWND hDlg = CreateDialogParamW(hModule, name.c_str(), NULL, PlainDlgProc, 0);
        ASSERT_NE(hDlg, nullptr) << Utf8Of(name) << ": error " << GetLastError();
        for (HWND h = GetWindow(hDlg, GW_CHILD); h != NULL; h = GetWindow(h, GW_HWNDNEXT)) {
            LabelLayout layout = LayoutOf(h);
            std::wstring text = WindowTextW(h);
            if (!layout.fText || text.empty() || !IsShown(h))
                continue;
            nLabels++;
            for (const Shown& s : MeasureLabel(h, layout, text)) {
                EXPECT_LE(s.nNeeded, s.nRoom)
                    << GetParam().lpFile << ", " << Utf8Of(name) << ", control "
                    << GetDlgCtrlID(h) << " \"" << Utf8Of(text) << "\": needs " << s.nNeeded
                    << " pixels " << s.lpUnit << ", has " << s.nRoom;
            }
        }
        DestroyWindow(hDlg);
    }
    EXPECT_GE(nLabels, 60) << "labels measured";
}

// A control the user works with: a field, a list, a button or box, a hotkey box; not a label,
// a group box or a picture.
bool IsWorkedWith(HWND hwnd)
{
    std::string cls = ClassOf(hwnd);
    LONG lStyle = GetWindowLongA(hwnd, GWL_STYLE);
    if (cls == "Button")
        return (lStyle & BS_TYPEMASK) != BS_GROUPBOX;
    return cls == "Edit" || cls == "ComboBox" || cls == "ListBox" || cls == "msctls_hotkey32";
}

bool IsOptionButton(HWND hwnd)
{
    LONG lType = GetWindowLongA(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return ClassOf(hwnd) == "Button" && (lType == BS_AUTORADIOBUTTON || lType == BS_RADIOBUTTON);
}

// Every dialog of both modules from the keyboard: Tab reaches every control the user works
// with (an option button through its group's stop), in reading order, top to bottom and left
// to right (the buttons closing the dialog last); no access key is used twice in a dialog;
// every field and list has a label with an access key before it.
TEST_P(ModuleResources, EveryDialogWorksFromTheKeyboard)
{
    int nDialogs = 0;
    for (const std::wstring& name : DialogNames(hModule)) {
        SCOPED_TRACE(Utf8Of(name));
        HWND hDlg = CreateDialogParamW(hModule, name.c_str(), NULL, PlainDlgProc, 0);
        ASSERT_NE(hDlg, nullptr) << "error " << GetLastError();
        nDialogs++;
        // Access keys: one control each.
        std::map<wchar_t, std::wstring> keys;
        for (HWND h = GetWindow(hDlg, GW_CHILD); h != NULL; h = GetWindow(h, GW_HWNDNEXT)) {
            LabelLayout layout = LayoutOf(h);
            if (!layout.fText || (layout.uPrefix & DT_NOPREFIX) || !IsShown(h))
                continue;
            std::wstring text = WindowTextW(h);
            wchar_t ch = MnemonicOf(text);
            if (ch == 0)
                continue;
            auto seen = keys.find(ch);
            EXPECT_TRUE(seen == keys.end())
                << "access key '" << Utf8Of(std::wstring(1, ch)) << "' of \"" << Utf8Of(text)
                << "\" is also \"" << (seen != keys.end() ? Utf8Of(seen->second) : "") << "\"";
            keys[ch] = text;
        }
        // The tab order from the first stop round to it again.
        std::vector<HWND> order;
        HWND hFirst = GetNextDlgTabItem(hDlg, NULL, FALSE);
        for (HWND h = hFirst; h != NULL && order.size() < 200;) {
            order.push_back(h);
            h = GetNextDlgTabItem(hDlg, h, FALSE);
            if (h == hFirst)
                break;
        }
        std::set<HWND> reached(order.begin(), order.end());
        HWND hGroupStop = NULL;     // the stop of the option group being walked
        for (HWND h = GetWindow(hDlg, GW_CHILD); h != NULL; h = GetWindow(h, GW_HWNDNEXT)) {
            LONG lStyle = GetWindowLongA(h, GWL_STYLE);
            if (!IsOptionButton(h) || (lStyle & WS_GROUP))
                hGroupStop = NULL;
            if (IsOptionButton(h) && reached.count(h))
                hGroupStop = h;
            if (!IsShown(h) || !IsWindowEnabled(h) || !IsWorkedWith(h))
                continue;
            bool fByGroup = IsOptionButton(h) && hGroupStop != NULL;
            EXPECT_TRUE(reached.count(h) || fByGroup)
                << "control " << GetDlgCtrlID(h) << " \"" << Utf8Of(WindowTextW(h))
                << "\" is not reached with Tab";
            // A field or list is named by the label before it, with an access key.
            std::string cls = ClassOf(h);
            if (cls == "Edit" || cls == "ComboBox" || cls == "ListBox" || cls == "msctls_hotkey32") {
                HWND hLabel = GetWindow(h, GW_HWNDPREV);
                while (hLabel != NULL && ClassOf(hLabel) != "Static")
                    hLabel = GetWindow(hLabel, GW_HWNDPREV);
                bool fNamed = hLabel != NULL && MnemonicOf(WindowTextW(hLabel)) != 0;
                EXPECT_TRUE(fNamed) << "control " << GetDlgCtrlID(h) << " (" << cls
                                    << ") has no label with an access key before it";
            }
        }
        // Reading order: each stop below the one before, or beside it to the right; the
        // buttons that close the dialog (OK, Cancel, Close, Help) may come last.
        RECT rcPrev = {};
        bool fFirst = true;
        for (HWND h : order) {
            int nId = GetDlgCtrlID(h);
            if (nId == IDOK || nId == IDCANCEL)
                break;
            RECT rc = ClientRectOf(hDlg, h);
            if (!fFirst) {
                bool fBelow = rc.top >= rcPrev.top + 2;
                bool fRight = rc.left >= rcPrev.right - 2 && rc.top < rcPrev.bottom;
                EXPECT_TRUE(fBelow || fRight)
                    << "control " << nId << " \"" << Utf8Of(WindowTextW(h)) << "\" at ("
                    << rc.left << "," << rc.top << ") comes after one at (" << rcPrev.left << ","
                    << rcPrev.top << ")";
            }
            rcPrev = rc;
            fFirst = false;
        }
        DestroyWindow(hDlg);
    }
    EXPECT_GE(nDialogs, 10);
}

// No two shown controls of a dialog overlap, but a group box holds the controls inside it.
TEST_P(ModuleResources, NoControlsOverlap)
{
    for (const std::wstring& name : DialogNames(hModule)) {
        HWND hDlg = CreateDialogParamW(hModule, name.c_str(), NULL, PlainDlgProc, 0);
        ASSERT_NE(hDlg, nullptr) << Utf8Of(name) << ": error " << GetLastError();
        struct Placed { HWND hwnd; RECT rc; bool fGroup; };
        std::vector<Placed> placed;
        for (HWND h = GetWindow(hDlg, GW_CHILD); h != NULL; h = GetWindow(h, GW_HWNDNEXT)) {
            if (!IsShown(h))
                continue;
            bool fGroup = ClassOf(h) == "Button" &&
                          (GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
            placed.push_back({h, ClientRectOf(hDlg, h), fGroup});
        }
        for (size_t i = 0; i < placed.size(); i++) {
            for (size_t j = i + 1; j < placed.size(); j++) {
                const Placed& a = placed[i];
                const Placed& b = placed[j];
                RECT rcBoth, rcUnion;
                if (!IntersectRect(&rcBoth, &a.rc, &b.rc))
                    continue;
                UnionRect(&rcUnion, &a.rc, &b.rc);
                bool fHeld = (a.fGroup && EqualRect(&rcUnion, &a.rc)) ||
                             (b.fGroup && EqualRect(&rcUnion, &b.rc));
                EXPECT_TRUE(fHeld) << GetParam().lpFile << ", " << Utf8Of(name) << ": control "
                    << GetDlgCtrlID(a.hwnd) << " \"" << Utf8Of(WindowTextW(a.hwnd))
                    << "\" overlaps control " << GetDlgCtrlID(b.hwnd) << " \""
                    << Utf8Of(WindowTextW(b.hwnd)) << "\"";
            }
        }
        DestroyWindow(hDlg);
    }
}

// The module's tab names, fonts and pictures, loaded as the bar loads them; undone after.
class TabObjectsOf {
public:
    explicit TabObjectsOf(HMODULE hModule, int nDpi = 0)
    {
        ResetAppState();
        ResetSettings();
        ResetTabs();
        App.hModule = hModule;
        SetBarDpi(nDpi);
        LoadTabObjects();
    }
    ~TabObjectsOf()
    {
        DeleteTabObjects();
        ResetTabs();
        ResetSettings();
        ResetAppState();
    }
};

BOOL CALLBACK CollectStringBlock(HMODULE, LPCWSTR, LPWSTR lpName, LONG_PTR lParam)
{
    if (IS_INTRESOURCE(lpName))
        ((std::vector<UINT>*)lParam)->push_back((UINT)(UINT_PTR)lpName);
    return TRUE;
}

// Every text of the module has a glyph for each character in the font it is drawn in: the
// controls in their own, the captions, menus and messages in the system's, the tab names in
// the tab fonts.
TEST_P(ModuleResources, EveryTextHasItsGlyphs)
{
    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = sizeof(ncm);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
    HFONT hfontCaption = CreateFontIndirectW(&ncm.lfCaptionFont);
    HFONT hfontMenu = CreateFontIndirectW(&ncm.lfMenuFont);
    HFONT hfontMessage = CreateFontIndirectW(&ncm.lfMessageFont);
    int nTexts = 0;
    auto expectGlyphs = [&](HFONT hfont, const std::wstring& text, const std::string& lpWhere) {
        nTexts++;
        std::wstring missing = MissingGlyphs(hfont, ShownText(text));
        EXPECT_TRUE(missing.empty()) << GetParam().lpFile << ", " << lpWhere << " \""
            << Utf8Of(text) << "\": no glyph for \"" << Utf8Of(missing) << "\"";
    };

    for (const std::wstring& name : DialogNames(hModule)) {
        HWND hDlg = CreateDialogParamW(hModule, name.c_str(), NULL, PlainDlgProc, 0);
        ASSERT_NE(hDlg, nullptr) << Utf8Of(name);
        expectGlyphs(hfontCaption, WindowTextW(hDlg), Utf8Of(name) + " caption");
        for (HWND h = GetWindow(hDlg, GW_CHILD); h != NULL; h = GetWindow(h, GW_HWNDNEXT)) {
            if (LayoutOf(h).fText && !WindowTextW(h).empty())
                expectGlyphs(FontOf(h), WindowTextW(h),
                             Utf8Of(name) + " control " + std::to_string(GetDlgCtrlID(h)));
        }
        DestroyWindow(hDlg);
    }

    for (const MenuCase& mc : kMenus) {
        HMENU hMenu = LoadMenuA(hModule, mc.lpName);
        ASSERT_NE(hMenu, nullptr) << mc.lpName;
        std::vector<HMENU> pending = {hMenu};
        while (!pending.empty()) {
            HMENU h = pending.back();
            pending.pop_back();
            for (int i = 0; i < GetMenuItemCount(h); i++) {
                WCHAR sz[256] = L"";
                GetMenuStringW(h, i, sz, ARRAYSIZE(sz), MF_BYPOSITION);
                if (sz[0] != L'\0')
                    expectGlyphs(hfontMenu, sz, std::string(mc.lpName) + " menu");
                if (GetSubMenu(h, i) != NULL)
                    pending.push_back(GetSubMenu(h, i));
            }
        }
        DestroyMenu(hMenu);
    }

    // The string table in 16-string blocks: each string as a message shows it.
    std::vector<UINT> blocks;
    EnumResourceNamesW(hModule, (LPCWSTR)RT_STRING, CollectStringBlock, (LONG_PTR)&blocks);
    ASSERT_FALSE(blocks.empty());
    for (UINT block : blocks)
        for (UINT id = (block - 1) * 16; id < block * 16; id++)
            if (!LoadText(id).empty())
                expectGlyphs(hfontMessage, LoadText(id), "string " + std::to_string(id));

    {
        TabObjectsOf tabs(hModule);
        for (WORD w = 0; w < ZV_TABS; w++)
            for (HFONT hfont : {Tabs.hfontNormal, Tabs.hfontBold})
                expectGlyphs(hfont, WideOfAnsi(Tabs.aszNames[w]), "tab " + std::to_string(w));
    }
    EXPECT_GE(nTexts, 150) << "texts checked";
    DeleteObject(hfontCaption);
    DeleteObject(hfontMenu);
    DeleteObject(hfontMessage);
}

// Each tab's name, plain and bold, keeps at least 2 pixels clear of the tab's sides, with
// the bar at either edge of the screen, at 96, 144 and 192 DPI. The name's ink is what
// drawing it adds to its tab drawn without it; a side is the outline's line, or the window's
// edge where the tab is open towards the buttons. The ink never lies on anything the bare
// tab draws (the colour chip, the outline), and ends inside the tab.
TEST_P(ModuleResources, TabNamesKeepClearOfTheTabsSides)
{
  for (int nDpi : {96, 144, 192}) {
    TabObjectsOf tabs(hModule, nDpi);
    const int cx = GetTabWidth() + 1;                // as wide as PlaceTabs makes a tab
    const int cy = 200 * nDpi / 96;
    const DWORD kBack = 0xC0C0C0;                   // the tab window's background
    for (BOOL fLeftSide : {FALSE, TRUE}) {
        for (WORD w = 0; w < ZV_TABS; w++) {
            for (bool fSelected : {false, true}) {
                SCOPED_TRACE(::testing::Message() << nDpi << " DPI, " << (fLeftSide ? "left" : "right")
                             << " side, tab " << w << (fSelected ? ", selected" : ""));
                Settings.fPlaceLeftSide = fLeftSide;
                Settings.wCurrentSection = fSelected ? w : (WORD)((w + 1) % ZV_TABS);
                RECT rc = {0, 0, cx, cy};
                Canvas named(cx, cy, kBack), bare(cx, cy, kBack);
                ASSERT_TRUE(named.Ok() && bare.Ok());
                DrawTab(named.hdc, w, &rc);
                char szName[ZV_TAB_NAME_SIZE];
                lstrcpynA(szName, Tabs.aszNames[w], sizeof(szName));
                Tabs.aszNames[w][0] = '\0';
                DrawTab(bare.hdc, w, &rc);
                lstrcpynA(Tabs.aszNames[w], szName, ZV_TAB_NAME_SIZE);

                int xInkLeft = cx, xInkRight = -1, yInkTop = cy, yInkBottom = -1, nOver = 0;
                for (int y = 0; y < cy; y++)
                    for (int x = 0; x < cx; x++)
                        if (named.Pixel(x, y) != bare.Pixel(x, y)) {
                            xInkLeft = std::min(xInkLeft, x);
                            xInkRight = std::max(xInkRight, x);
                            yInkTop = std::min(yInkTop, y);
                            yInkBottom = std::max(yInkBottom, y);
                            nOver += bare.Pixel(x, y) != kBack;
                        }
                ASSERT_LE(xInkLeft, xInkRight) << "the name is drawn";
                EXPECT_EQ(0, nOver) << "the name drawn over the colour chip or the outline";
                EXPECT_LT(yInkBottom, cy - 3) << "the name runs out of its tab";
                // A side: a column the bare tab draws on in every row the name takes.
                auto isSide = [&](int x) {
                    for (int y = yInkTop; y <= yInkBottom; y++)
                        if (bare.Pixel(x, y) == kBack)
                            return false;
                    return true;
                };
                int xLeft = -1, xRight = cx;
                for (int x = 0; x < xInkLeft; x++)
                    if (isSide(x))
                        xLeft = x;
                for (int x = cx - 1; x > xInkRight; x--)
                    if (isSide(x))
                        xRight = x;
                std::string name = Utf8Of(WideOfAnsi(szName));
                EXPECT_GE(xInkLeft - xLeft - 1, 2) << GetParam().lpFile << " \"" << name
                    << "\": ink from x " << xInkLeft << ", left side at " << xLeft;
                EXPECT_GE(xRight - xInkRight - 1, 2) << GetParam().lpFile << " \"" << name
                    << "\": ink to x " << xInkRight << ", right side at " << xRight;
            }
        }
    }
  }
}

}  // namespace

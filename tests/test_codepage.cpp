// Names the process's ANSI code page cannot hold, where it is not UTF-8 (this test program
// carries no manifest: its code page is 1252): dropped, typed into the run dialog or into the
// properties dialog, such a name is told with its name in full and not taken with '?' in it,
// while names the code page holds go on as before.
#include <gtest/gtest.h>
#include "app/app.h"
#include "views/dialogs/dialogs.h"
#include "model/items/items.h"
#include "resource.h"
#include "testutil.h"
#include <shlobj.h>
#include <string>
#include <vector>

namespace {

const wchar_t kJapanese[] = L"C:\\\x65E5\x672C\x8A9E\x30E1\x30E2.txt";   // 日本語メモ.txt

// A drop block as the shell makes one today: wide names.
HDROP MakeWideDrop(POINT pt, const std::vector<std::wstring>& files)
{
    size_t cch = 1;
    for (const std::wstring& f : files)
        cch += f.size() + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + cch * sizeof(WCHAR));
    DROPFILES* lpDrop = h != NULL ? (DROPFILES*)GlobalLock(h) : NULL;
    if (lpDrop == NULL)
        return NULL;
    lpDrop->pFiles = sizeof(DROPFILES);
    lpDrop->pt = pt;
    lpDrop->fWide = TRUE;
    WCHAR* p = (WCHAR*)(lpDrop + 1);
    for (const std::wstring& f : files) {
        memcpy(p, f.c_str(), (f.size() + 1) * sizeof(WCHAR));
        p += f.size() + 1;
    }
    GlobalUnlock(h);
    return (HDROP)h;
}

class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(CP_UTF8, GetACP()) << "this test is about a system without UTF-8";
        ASSERT_TRUE(OpenAppForItems());
        DeleteIni();
        ASSERT_TRUE(OpenBarForTests());
        PlaceBar();
        ReopenIni();
    }
    void TearDown() override
    {
        TakeSeenMessageBoxes();
        CloseBarForTests();
        CloseAppForItems();
        DeleteIni();
    }
};

TEST_F(CodePageTest, ADroppedNameTheCodePageCannotHoldIsToldAndLeftOut)
{
    // Only the name decides: Café holds in 1252, the Japanese name does not.
    TempFolder tmp;
    std::string cafe = tmp.Copy(BinDir() + "\\ZORUVU.EXE", "Caf\xE9.exe");
    WCHAR szCafe[MAX_PATH];
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, cafe.c_str(), -1, szCafe, MAX_PATH), 0);
    std::wstring cafeWide = szCafe;
    WatchMessageBoxes();
    DropFilesOnBar(App.hwndBar, MakeWideDrop({ 20, 600 }, { kJapanese, cafeWide, kJapanese }), FALSE);
    SeenBox seen = TakeSeenMessageBoxes();
    EXPECT_EQ(1, seen.count) << "told once for the drop";
    EXPECT_NE(std::wstring::npos, seen.wtext.find(kJapanese)) << "the name in full";
    ASSERT_EQ(1, CountItems(0)) << "the name the code page holds is added";
    EXPECT_EQ(cafe, ItemText(GetFirstItem(0)->texts.szFile));
}

// The run dialog and the properties dialog read what was typed wide: a name the code page
// cannot hold is told and the dialog stays, starting or storing nothing.
TEST_F(CodePageTest, ATypedNameTheCodePageCannotHoldIsTold)
{
    struct Case {
        const char* lpTemplate;
        DLGPROC lpfnProc;
        int nField;
        std::wstring text;
        std::wstring told;
    } cases[] = {
        { ZV_RUN_TEMPLATE, RunNewDlgProc, IDC_RUN_COMMAND, std::wstring(kJapanese) + L" /x",
          kJapanese },
        { ZV_RUN_TEMPLATE, RunNewDlgProc, IDC_RUN_COMMAND,
          L"notepad.exe \"" + std::wstring(kJapanese) + L"\"", L"\"" + std::wstring(kJapanese) + L"\"" },
        { ZV_PROP_TEMPLATE, PropDlgProc, IDC_PROP_COMMAND, kJapanese, kJapanese },
        { ZV_PROP_TEMPLATE, PropDlgProc, IDC_PROP_DIR, L"C:\\\x65E5\x672C", L"C:\\\x65E5\x672C" },
    };
    CreateCounter creates;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lpTemplate << " " << c.nField);
        PROPCONTEXT context = { 0, TRUE, FALSE };    // a new item (the run dialog takes none)
        HWND hDlg = CreateDialogParamA(App.hModule, c.lpTemplate, App.hwndBar, c.lpfnProc,
                                       c.lpfnProc == PropDlgProc ? (LPARAM)&context : 0);
        ASSERT_NE((HWND)NULL, hDlg);
        if (c.nField != IDC_PROP_COMMAND && c.lpfnProc == PropDlgProc)
            SetDlgItemTextA(hDlg, IDC_PROP_COMMAND, "C:\\windows\\notepad.exe");
        SetDlgItemTextW(hDlg, c.nField, c.text.c_str());
        ShowWindow(hDlg, SW_SHOW);
        WatchMessageBoxes();
        SendMessageA(hDlg, WM_COMMAND, IDOK, 0);
        SeenBox seen = TakeSeenMessageBoxes();
        EXPECT_EQ(1, seen.count);
        EXPECT_TRUE(seen.wtext.find(c.told) != std::wstring::npos) << "the text in full";
        HWND hField = GetDlgItem(hDlg, c.nField), hFocus = GetFocus();
        EXPECT_TRUE(hFocus == hField || IsChild(hField, hFocus)) << "the field to mend";
        EXPECT_EQ(0, creates.Count());
        EXPECT_EQ(0, CountItems(0));
        DestroyWindow(hDlg);
    }
}

} // namespace

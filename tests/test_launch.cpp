// The launcher: the command line, directory, show state and title a started program gets (read
// back from zvprobe.exe's start record), documents, refusals and their message, items in each
// mode, and files dropped on the bar.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "views/dialogs/dialogs.h"
#include "resource.h"
#include "testutil.h"
#include "helpers/zvprobe.h"

#include <shellapi.h>
#include <shlobj.h>
#include <string.h>
#include <map>
#include <string>
#include <vector>

namespace {

typedef std::map<std::string, std::string> Record;

const BYTE kTinyCom[] = {0xB8, 0x00, 0x4C, 0xCD, 0x21};     // mov ax, 4C00h; int 21h

std::string ModuleString(UINT uId, int cch = 256)
{
    std::string s(cch, '\0');
    s.resize(LoadStringA(App.hModule, uId, &s[0], cch));
    return s;
}

// Records the start the DDE server would answer from as the process-creation call sees it.
std::string g_startDuringCreate;
BOOL WINAPI RecordingCreateProcess(LPCSTR a, LPSTR b, LPSECURITY_ATTRIBUTES c,
                                   LPSECURITY_ATTRIBUTES d, BOOL e, DWORD f, LPVOID g, LPCSTR h,
                                   LPSTARTUPINFOA i, LPPROCESS_INFORMATION j)
{
    const STARTRECORD* lpStart = FindStartFor(0);
    g_startDuringCreate = lpStart != NULL && lpStart->fKept ? lpStart->szDescription : "(none kept)";
    return CreateProcessA(a, b, c, d, e, f, g, h, i, j);
}

// Module, settings and store as at start-up, a scratch buffer, and zvprobe.exe told where to
// write its start record.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        m_hScratch = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ZV_BUFFER_SIZE);
        ASSERT_NE((HGLOBAL)NULL, m_hScratch);
        App.lpScratch = (LPSTR)GlobalLock(m_hScratch);
        probe = BinDir() + "\\zvprobe.exe";
        icons = BinDir() + "\\ZORUVU.EXE";
        out = tmp.Path() + "\\probe.txt";
        DeleteFileA(out.c_str());
        SetEnvironmentVariableA(ZVPROBE_ENV_OUT, out.c_str());
        SetEnvironmentVariableA(ZVPROBE_ENV_MS, "3000");   // a backstop: TakeRecord closes it
        ResetStarts();
    }
    void TearDown() override
    {
        ResetStarts();
        SetEnvironmentVariableA(ZVPROBE_ENV_OUT, NULL);
        SetEnvironmentVariableA(ZVPROBE_ENV_MS, NULL);
        DeleteFileA(out.c_str());
        if (m_hScratch != NULL) {
            GlobalUnlock(m_hScratch);
            GlobalFree(m_hScratch);
        }
        CloseAppForItems();
    }

    bool RecordExists() { return GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // The start record of the probe just launched; the probe is then closed and waited for.
    Record TakeRecord() { return TakeProbeRecord(out); }

    // Nothing was started: no record turns up.
    bool NothingStarted() { return !PumpUntil([this] { return RecordExists(); }, 300); }

    // The command line the probe should see: the program quoted, and a blank and the
    // parameters when there are any.
    std::string Expected(const std::string& params)
    {
        return "\"" + AssociatedProgram(probe) + "\"" + (params.empty() ? "" : " " + params);
    }

    ZVSTATUS AddProbeItem(const char* lpParam, const char* lpDir, WORD wShow)
    {
        ITEMDEF def = ProgramDef(probe.c_str(), "Probe item");
        def.texts.szParam = lpParam;
        def.texts.szDir = lpDir;
        def.texts.szIconFile = icons.c_str();
        def.wShow = wShow;
        return AddItem(0, &def);
    }

    TempFolder tmp;
    std::string probe, icons, out;

private:
    HGLOBAL m_hScratch = NULL;
};

// ---- Pure parts -------------------------------------------------------------------------

TEST(LaunchRules, CreationFlagsFollowTheBinaryType)
{
    const DWORD kBase = CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS;
    ASSERT_EQ(0x04000020u, kBase);
    struct Case { DWORD dwType; BOOL fSeparate; DWORD dwExpected; } cases[] = {
        { SCS_DOS_BINARY, FALSE, kBase | CREATE_NEW_CONSOLE },
        { SCS_PIF_BINARY, TRUE, kBase | CREATE_NEW_CONSOLE },
        { SCS_WOW_BINARY, FALSE, kBase },
        { SCS_WOW_BINARY, TRUE, kBase | CREATE_SEPARATE_WOW_VDM },
        { SCS_32BIT_BINARY, TRUE, kBase },
        { SCS_64BIT_BINARY, TRUE, kBase },        // Wine: a 64-bit program, no extra flags
        { SCS_POSIX_BINARY, FALSE, kBase },
        { SCS_OS216_BINARY, TRUE, kBase },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.dwType << " separate " << c.fSeparate);
        EXPECT_EQ(c.dwExpected, CreationFlagsFor(c.dwType, c.fSeparate));
    }
}

TEST(LaunchRules, CommandLineIsRefusedRatherThanCut)
{
    char sz[ZV_CMDLINE_MAX + 1];
    const std::string prog = "C:\\p.exe";                    // "\"C:\\p.exe\" " is 11 characters
    std::string fits(ZV_CMDLINE_MAX - 11, 'x');
    ASSERT_TRUE(BuildCommandLine(sz, sizeof(sz), prog.c_str(), fits.c_str()));
    EXPECT_TRUE("\"C:\\p.exe\" " + fits == sz) << "the whole line, uncut";
    EXPECT_FALSE(BuildCommandLine(sz, sizeof(sz), prog.c_str(), (fits + "y").c_str()));
    EXPECT_STREQ("", sz);
    ASSERT_TRUE(BuildCommandLine(sz, sizeof(sz), prog.c_str(), ""));
    EXPECT_STREQ("\"C:\\p.exe\"", sz) << "no blank after the program without parameters";
    ASSERT_TRUE(BuildCommandLine(sz, sizeof(sz), prog.c_str(), NULL));
    EXPECT_STREQ("\"C:\\p.exe\"", sz);
}

// ---- LaunchProgram ---------------------------------------------------------------------

TEST_F(LaunchTest, CommandLineIsQuotedProgramBlankParameters)
{
    ASSERT_TRUE(SamePath(AssociatedProgram(probe), probe));
    for (const char* lpParam : {"", "a b", "\"quoted arg\" /x"}) {
        SCOPED_TRACE(lpParam);
        ASSERT_EQ(ZV_OK, LaunchProgram("probe", probe.c_str(), lpParam, "", 0, FALSE));
        Record rec = TakeRecord();
        EXPECT_EQ(Expected(lpParam), rec[ZVPROBE_KEY_CMDLINE]);
    }
}

TEST_F(LaunchTest, WorkingDirectoryGivenOrInherited)
{
    char szOwn[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, szOwn);
    ASSERT_NE(0, lstrcmpiA(szOwn, tmp.Path().c_str()));
    struct Case { std::string dir, expected; } cases[] = {
        { tmp.Path(), tmp.Path() },
        { "", szOwn },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        ASSERT_EQ(ZV_OK, LaunchProgram("probe", probe.c_str(), "", c.dir.c_str(), 0, FALSE));
        Record rec = TakeRecord();
        EXPECT_TRUE(SamePath(c.expected, rec[ZVPROBE_KEY_CWD])) << rec[ZVPROBE_KEY_CWD];
    }
}

TEST_F(LaunchTest, ShowStateBecomesWShowWindow)
{
    struct Case { WORD wShow; int nExpected; } cases[] = {
        { 0, SW_SHOWNORMAL }, { 1, SW_HIDE }, { 2, SW_SHOWMINNOACTIVE },
        { 3, SW_SHOWMAXIMIZED }, { 5, SW_SHOWNORMAL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show state " << c.wShow);
        ASSERT_EQ(ZV_OK, LaunchProgram("probe", probe.c_str(), "", "", c.wShow, FALSE));
        Record rec = TakeRecord();
        EXPECT_EQ("1", rec[ZVPROBE_KEY_USESHOW]);
        EXPECT_EQ(std::to_string(c.nExpected), rec[ZVPROBE_KEY_SHOW]);
    }
}

TEST_F(LaunchTest, DescriptionIsTitleAndTheStartIsRecorded)
{
    g_startDuringCreate.clear();
    g_lpfnLaunchCreateProcess = RecordingCreateProcess;
    std::string longText(100, 'd');
    int nResult = LaunchProgram(longText.c_str(), probe.c_str(), "", tmp.Path().c_str(), 0,
                                FALSE);
    g_lpfnLaunchCreateProcess = CreateProcessA;
    ASSERT_EQ(0, nResult);
    // The bar does not wait for the program: the start is kept while it comes up.
    const STARTRECORD* lpStart = FindStartFor(0);
    ASSERT_NE(nullptr, lpStart);
    EXPECT_TRUE(lpStart->fKept);
    Record rec = TakeRecord();
    EXPECT_EQ(longText, rec["title"]) << "the launch gets the whole description";
    EXPECT_EQ(longText.substr(0, 79), lpStart->szDescription) << "the record keeps 79";
    EXPECT_EQ(tmp.Path(), lpStart->szDir);
    EXPECT_EQ(rec[ZVPROBE_KEY_PID], std::to_string(lpStart->dwProcessId));
    EXPECT_EQ(longText.substr(0, 79), g_startDuringCreate) << "noted before the process runs";
    // Ended, it is let go at the next check.
    CheckStarts();
    EXPECT_FALSE(lpStart->fKept);
    EXPECT_EQ(nullptr, lpStart->hProcess);
}

// Unquoted, "<tmp>\zv probe dir\zvprobe.exe" would start the decoy "<tmp>\zv.exe" on Windows.
TEST_F(LaunchTest, ProgramInFolderWithBlankStarts)
{
    tmp.MakeDir("zv probe dir");
    std::string copy = tmp.Copy(probe, "zv probe dir\\zvprobe.exe");
    tmp.Copy(probe, "zv.exe");
    ASSERT_EQ(ZV_OK, LaunchProgram("probe", copy.c_str(), "x", "", 0, FALSE));
    Record rec = TakeRecord();
    EXPECT_TRUE(SamePath(copy, rec[ZVPROBE_KEY_MODULE])) << rec[ZVPROBE_KEY_MODULE];
    EXPECT_EQ("\"" + AssociatedProgram(copy) + "\" x", rec[ZVPROBE_KEY_CMDLINE]);
}

// A document opens through its type's registered command ("program" "%1"), exactly: no
// blank after it, the item's parameters only when there are any.
TEST_F(LaunchTest, DocumentOpensThroughItsRegisteredCommand)
{
    std::string doc = tmp.Write("letter.zvlaunch", "a document\r\n");
    FileAssociation assoc("zvlaunch", probe, doc);
    ASSERT_TRUE(assoc.Ok()) << "FindExecutableA did not name the probe for " << doc;
    // A type whose command takes parameters too (%*): the item's come after the document.
    std::string report = tmp.Write("report.zvlaunchargs", "another document\r\n");
    FileAssociation assocArgs("zvlaunchargs", probe, report, " %*");
    ASSERT_TRUE(assocArgs.Ok());
    struct Case { std::string file, dir, params, expected; } cases[] = {
        { doc, "", "", Expected("\"" + doc + "\"") },
        { "letter.zvlaunch", tmp.Path(), "", Expected("\"" + doc + "\"") },  // in the working directory
        { doc, tmp.Path(), "p1", Expected("\"" + doc + "\"") },     // "%1" alone takes none
        { report, tmp.Path(), "p1 \"p 2\"", Expected("\"" + report + "\" p1 \"p 2\"") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.params);
        ASSERT_EQ(ZV_OK, LaunchProgram("doc", c.file.c_str(), c.params.c_str(), c.dir.c_str(), 3,
                                       FALSE));
        Record rec = TakeRecord();
        EXPECT_EQ(c.expected, rec[ZVPROBE_KEY_CMDLINE]);
        EXPECT_EQ(std::to_string(SW_SHOWMAXIMIZED), rec[ZVPROBE_KEY_CMDSHOW]);
        if (!c.dir.empty()) {
            EXPECT_TRUE(SamePath(c.dir, rec[ZVPROBE_KEY_CWD])) << rec[ZVPROBE_KEY_CWD];
        }
        const STARTRECORD* lpStart = FindStartFor(0);
        ASSERT_NE(nullptr, lpStart);
        EXPECT_STREQ("doc", lpStart->szDescription);
        EXPECT_EQ(rec[ZVPROBE_KEY_PID], std::to_string(lpStart->dwProcessId))
            << "the shell's process is kept for the start";
    }
}

// A file no program is registered for is told as such, naming it, at a start, a drop and in
// the item properties alike (ClassifyFile decides for all three).
TEST_F(LaunchTest, FilesAreClassifiedOneWay)
{
    std::string doc = tmp.Write("letter.zvlaunch", "a document\r\n");
    FileAssociation assoc("zvlaunch", probe, doc);
    ASSERT_TRUE(assoc.Ok());
    std::string unknown = tmp.Write("notes.zvnoassoc", "nothing opens this");
    tmp.MakeDir("a folder");
    struct Case { std::string file, dir; FILEKIND kind; std::string path; } cases[] = {
        { probe, "", ZV_FILE_PROGRAM, AssociatedProgram(probe) },
        { "notepad.exe", "", ZV_FILE_PROGRAM, AssociatedProgram("notepad.exe") },
        { doc, "", ZV_FILE_DOCUMENT, doc },
        { unknown, "", ZV_FILE_NO_PROGRAM, unknown },
        { "notes.zvnoassoc", tmp.Path(), ZV_FILE_NO_PROGRAM, unknown },
        { tmp.Path() + "\\a folder", "", ZV_FILE_FOLDER, tmp.Path() + "\\a folder" },
        { "a folder", tmp.Path(), ZV_FILE_FOLDER, tmp.Path() + "\\a folder" },
        { tmp.Path() + "\\gone.zvnoassoc", "", ZV_FILE_MISSING, "" },
        { "C:\\nowhere\\zvmissing.exe", "", ZV_FILE_MISSING, "" },
        { "", "", ZV_FILE_MISSING, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " in " + c.dir);
        char szPath[ZV_PATH_BYTES] = "x";
        EXPECT_EQ(c.kind, ClassifyFile(c.file.c_str(), c.dir.c_str(), szPath));
        EXPECT_TRUE(c.path.empty() ? szPath[0] == '\0' : SamePath(c.path, szPath)) << szPath;
    }

    WatchMessageBoxes();
    EXPECT_EQ(ZV_LAUNCH_FAILED, LaunchProgram("notes", unknown.c_str(), "", "", 0, FALSE));
    SeenBox box = TakeSeenMessageBoxes();
    EXPECT_EQ(1, box.count);
    std::string text = ModuleString(IDS_NO_PROGRAM, 1024);
    ASSERT_NE(std::string::npos, text.find("%s"));
    EXPECT_EQ(text.replace(text.find("%s"), 2, unknown), box.text) << "names the file";
    EXPECT_TRUE(NothingStarted());
    EXPECT_EQ(nullptr, FindStartFor(0)) << "a start that made nothing leaves no record";
}

TEST_F(LaunchTest, RefusalsShowTheLaunchersMessage)
{
    std::string longDir(90, 'q');
    std::string longParams(ZV_CMDLINE_MAX, 'p');
    struct Case { std::string file, params; } cases[] = {
        { "C:\\nowhere\\zvmissing.exe", "" },
        { probe, longParams },                 // too long a command line: refused, not cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WatchMessageBoxes();
        int nResult = LaunchProgram("desc", c.file.c_str(), c.params.c_str(), longDir.c_str(), 0,
                                    FALSE);
        SeenBox box = TakeSeenMessageBoxes();
        EXPECT_EQ(ZV_LAUNCH_FAILED, nResult);
        EXPECT_EQ(1, box.count);
        std::string caption = ModuleString(IDS_LAUNCH_FAILED_CAPTION) + " (" + c.file + ")";
        EXPECT_EQ(caption, box.caption);
        EXPECT_EQ(ModuleString(IDS_LAUNCH_FAILED), box.text);
        EXPECT_EQ(caption, App.lpScratch) << "composed in the scratch buffer";
        EXPECT_EQ(nullptr, FindStartFor(0)) << "nothing started, nothing recorded";
        EXPECT_TRUE(NothingStarted());
    }
}

TEST_F(LaunchTest, BinaryTypesAndFileTests)
{
    std::string com = tmp.Write("tiny.com", kTinyCom, sizeof(kTinyCom));
    DWORD dwType = 0xdeadbeef;
    ASSERT_TRUE(GetBinaryTypeA(com.c_str(), &dwType));
    EXPECT_EQ((DWORD)SCS_DOS_BINARY, dwType) << "gets a new console";
    struct Case { std::string file, dir; BOOL fWin16; } cases[] = {
        { probe, "", FALSE },
        { "tiny.com", tmp.Path(), FALSE },                  // found in the working directory
        { tmp.Path() + "\\zvmissing.exe", "", TRUE },      // type unknown: taken as 16-bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(c.fWin16, IsWin16Program(c.file.c_str(), c.dir.c_str()));
    }
    EXPECT_TRUE(FileExists(probe.c_str()));
    EXPECT_TRUE(FileExists(com.c_str()));
    EXPECT_TRUE(FileExists("notepad.exe")) << "found on the search path";
    EXPECT_FALSE(FileExists((tmp.Path() + "\\zvmissing.exe").c_str()));
}

// ---- LaunchItem ------------------------------------------------------------------------

TEST_F(LaunchTest, ItemModes)
{
    ASSERT_EQ(ZV_OK, AddProbeItem("item params", tmp.Path().c_str(), 2));
    struct Case { WORD wMode; const char* lpExpectedParams; } cases[] = {
        { LAUNCH_ITEM, "item params" },
        { LAUNCH_SCRATCH, "from scratch" },
        { 7, "item params" },                   // any other mode: the item's parameters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.wMode);
        lstrcpynA(App.lpScratch, "from scratch", ZV_BUFFER_SIZE);
        ASSERT_EQ(ZV_OK, LaunchItem(0, c.wMode));
        Record rec = TakeRecord();
        EXPECT_EQ(Expected(c.lpExpectedParams), rec[ZVPROBE_KEY_CMDLINE]);
        EXPECT_EQ("Probe item", rec["title"]);
        EXPECT_EQ("7", rec[ZVPROBE_KEY_SHOW]);
        EXPECT_TRUE(SamePath(tmp.Path(), rec[ZVPROBE_KEY_CWD]));
        ASSERT_NE(nullptr, FindStartFor(0));
        EXPECT_STREQ("Probe item", FindStartFor(0)->szDescription);
    }
}

// Asking for parameters hands the dialog the item's file and face; cancelled, it starts
// nothing and says so.
TEST_F(LaunchTest, AskingModeCancelledStartsNothing)
{
    ASSERT_EQ(ZV_OK, AddProbeItem("item params", "", 0));
    ITEM* lpItem = GetItem(0, 0);
    std::string shown;
    std::vector<BYTE> face;
    {
        DialogCanceller cancel([&](HWND hDlg) {
            char sz[MAX_PATH] = "";
            GetDlgItemTextA(hDlg, IDC_PARAM_COMMAND, sz, sizeof(sz));
            shown = sz;
            // The dialog's context: its lParam, kept on the dialog.
            const PARAMCONTEXT* lpContext = (const PARAMCONTEXT*)GetWindowLongPtrA(hDlg, DWLP_USER);
            if (lpContext != NULL && lpContext->lpFace != NULL && lpContext->lpFace->lpBits != NULL)
                face.assign(lpContext->lpFace->lpBits, lpContext->lpFace->lpBits + lpContext->lpFace->cbBits);
        });
        EXPECT_EQ(ZV_CANCELLED, LaunchItem(0, LAUNCH_ASK));
    }
    EXPECT_EQ(probe, shown);
    ASSERT_NE(0u, face.size());
    ASSERT_EQ(lpItem->face.cbBits, face.size());
    EXPECT_EQ(0, memcmp(lpItem->face.lpBits, face.data(), face.size()));
    EXPECT_TRUE(NothingStarted());
}

TEST_F(LaunchTest, SpacersAndAddInsStartNothing)
{
    ITEMDEF spacer = SpacerDef(), addIn = AddInDef("C:\\zv\\sample.kpx", 32);
    ASSERT_EQ(ZV_OK, AddItem(0, &spacer));
    ASSERT_EQ(ZV_OK, AddItem(0, &addIn));
    for (WORD wMode : {LAUNCH_ITEM, LAUNCH_ASK, LAUNCH_SCRATCH}) {
        SCOPED_TRACE(testing::Message() << "mode " << wMode);
        WatchMessageBoxes();
        EXPECT_EQ(ZV_OK, LaunchItem(0, wMode)) << "spacer: nothing to start";
        LaunchItem(1, wMode);     // an add-in's click is its module's
        EXPECT_EQ(0, TakeSeenMessageBoxes().count);
        EXPECT_TRUE(NothingStarted());
    }
    EXPECT_EQ(ZV_NO_ITEM, LaunchItem(2, LAUNCH_ITEM));
}

// ---- DropFilesOnBar --------------------------------------------------------------------

// A real bar with its buttons, and drops as the shell makes them.
class DropTest : public LaunchTest {
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        ASSERT_TRUE(OpenBarForTests());
        PlaceBar();
        ASSERT_EQ(ZV_OK, AddProbeItem("", "", 0));
        MakeButtonWindows();
        LayoutItems();
        ASSERT_NE((HWND)NULL, GetButtonView(0)->hwnd);
        one = tmp.Copy(icons, "one.exe");
        two = tmp.Copy(icons, "two.exe");
    }
    void TearDown() override
    {
        CloseBarForTests();
        LaunchTest::TearDown();
        DeleteIni();
    }
    POINT ButtonPoint(int y)
    {
        const RECT& rc = GetButtonRects()[0];
        POINT pt = {(rc.left + rc.right) / 2, y};
        return pt;
    }
    std::string one, two;
};

TEST_F(DropTest, FilesDroppedOnAButtonBecomeItsParameters)
{
    POINT pt = ButtonPoint((GetButtonRects()[0].top + GetButtonRects()[0].bottom) / 2);
    ASSERT_GE(pt.y, 36);
    DropFilesOnBar(App.hwndBar, MakeDrop(pt, {"file1", "C:\\my docs\\file 2.txt"}), FALSE);
    Record rec = TakeRecord();
    EXPECT_EQ(Expected("file1 \"C:\\my docs\\file 2.txt\""), rec[ZVPROBE_KEY_CMDLINE])
        << "a name with a blank is quoted, so it stays one parameter";
    EXPECT_EQ(1, CountItems(0));
}

TEST_F(DropTest, OtherDropsAddItems)
{
    struct Case { const char* lpWhere; POINT pt; BOOL fAddOnly; } cases[] = {
        { "empty part", {20, 600}, FALSE },
        { "button, add only", ButtonPoint(GetButtonRects()[0].top + 10), TRUE },
        { "button at y 35", ButtonPoint(ZV_TOP_AREA), FALSE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpWhere);
        if (c.pt.y == ZV_TOP_AREA) {
            ASSERT_EQ(GetButtonView(0)->hwnd, ChildWindowFromPoint(App.hwndBar, c.pt))
                << "the point is on the button, yet never a button drop";
        }
        DropFilesOnBar(App.hwndBar, MakeDrop(c.pt, {one, two}), c.fAddOnly);
        ASSERT_EQ(3, CountItems(0));
        for (WORD w = 1; w <= 2; w++) {
            const ITEM* p = GetItem(0, w);
            const std::string& file = w == 1 ? one : two;
            EXPECT_EQ(file, ItemText(p->texts.szFile));
            EXPECT_EQ(file, ItemText(p->texts.szCom));
            EXPECT_STREQ("", ItemText(p->texts.szParam));
            EXPECT_STREQ("", ItemText(p->texts.szDir));
            EXPECT_EQ(0, p->nIconIndex);
            EXPECT_EQ(Settings.nDxpIcon, p->nIconSize);
            EXPECT_FALSE(IsAddInItem(p));
            EXPECT_NE((HWND)NULL, GetButtonView(w)->hwnd) << "buttons are rebuilt";
        }
        EXPECT_TRUE(NothingStarted());
        DeleteItem(0, 2);
        DeleteItem(0, 1);
    }
}

// A folder becomes an item with the shell's folder icon; a file no program opens is told,
// naming it, and stops the drop there (as the item properties refuse it).
TEST_F(DropTest, FoldersBecomeItemsAndFilesWithoutAProgramAreTold)
{
    tmp.MakeDir("My Folder");
    std::string folder = tmp.Path() + "\\My Folder";
    std::string unknown = tmp.Write("plain.zvnoassoc", "no program for this");
    WatchMessageBoxes();
    DropFilesOnBar(App.hwndBar, MakeDrop({20, 600}, {folder, unknown, one}), FALSE);
    SeenBox box = TakeSeenMessageBoxes();
    ASSERT_EQ(2, CountItems(0)) << "the folder, then the drop stopped at the unknown file";
    const ITEM* p = GetItem(0, 1);
    EXPECT_EQ(folder, ItemText(p->texts.szFile));
    EXPECT_NE(0u, p->face.cbBits) << "the folder's icon";
    EXPECT_EQ(1, box.count);
    EXPECT_NE(std::string::npos, box.text.find(unknown)) << box.text;
    EXPECT_TRUE(NothingStarted());
}

TEST_F(DropTest, DroppedItemsSurviveARestart)
{
    DropFilesOnBar(App.hwndBar, MakeDrop({20, 600}, {one, two}), FALSE);
    ASSERT_EQ(3, CountItems(0));
    ASSERT_EQ(ZV_OK, SaveIniNow()) << "the drop gave the store its items";
    ResetItemStore();
    ReopenIni();
    LoadItems(Settings.wCurrentSection, NULL, NULL);
    ASSERT_EQ(3, CountItems(0));
    EXPECT_EQ(one, ItemText(GetFirstItem(0)->lpNext->texts.szFile));
    EXPECT_EQ(two, ItemText(GetLastItem(0)->texts.szFile));
}

} // namespace

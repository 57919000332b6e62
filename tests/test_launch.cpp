// The launcher: the command line, directory, show state and title a started program gets (read
// back from zvprobe.exe's start record), documents, refusals and their message, items in each
// mode, and files dropped on the bar.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "views/dialogs/dialogs.h"
#include "services/host/lazydll.h"
#include "resource.h"
#include "testutil.h"
#include "helpers/zvprobe.h"

#include <shellapi.h>
#include <shlobj.h>
#include <objbase.h>
#include <shobjidl.h>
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

// What the launcher reported, in order.
std::vector<LAUNCHSTATUS> g_reports;
void RecordReport(const LAUNCHSTATUS* lpStatus)
{
    g_reports.push_back(*lpStatus);
}

// A shortcut to a program with its own arguments and folder, made as the shell makes one.
bool MakeShortcut(const std::string& link, const std::string& target, const std::string& args,
                  const std::string& dir)
{
    HRESULT hrInit = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    IShellLinkA* psl = NULL;
    bool fOk = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   (void**)&psl))) {
        IPersistFile* ppf = NULL;
        psl->SetPath(target.c_str());
        psl->SetArguments(args.c_str());
        psl->SetWorkingDirectory(dir.c_str());
        if (SUCCEEDED(psl->QueryInterface(IID_IPersistFile, (void**)&ppf))) {
            std::wstring wide(link.begin(), link.end());
            fOk = SUCCEEDED(ppf->Save(wide.c_str(), TRUE));
            ppf->Release();
        }
        psl->Release();
    }
    if (SUCCEEDED(hrInit))
        CoUninitialize();
    return fOk && GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A batch file that writes its first parameter and its working folder into the file its
// second parameter names, and then its "done" line.
const char kBatch[] = "@echo off\r\necho param=%~1>\"%~2.tmp\"\r\necho cwd=%CD%>>\"%~2.tmp\"\r\n"
                      "move /y \"%~2.tmp\" \"%~2\" >nul\r\n";

// Module, settings and store as at start-up, and zvprobe.exe told where to write its start
// record.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        probe = BinDir() + "\\zvprobe.exe";
        icons = BinDir() + "\\ZORUVU.EXE";
        out = tmp.Path() + "\\probe.txt";
        DeleteFileA(out.c_str());
        SetEnvironmentVariableA(ZVPROBE_ENV_OUT, out.c_str());
        SetEnvironmentVariableA(ZVPROBE_ENV_MS, "3000");   // a backstop: TakeRecord closes it
        ResetStarts();
        g_reports.clear();
    }
    void TearDown() override
    {
        // Opens still on their threads answer before the next test's records.
        PumpUntil([] { return CountPendingShellOpens() == 0; }, 10000);
        ResetStarts();
        SetEnvironmentVariableA(ZVPROBE_ENV_OUT, NULL);
        SetEnvironmentVariableA(ZVPROBE_ENV_MS, NULL);
        DeleteFileA(out.c_str());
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
        // The shell's answer comes back from its thread through the message loop.
        ASSERT_TRUE(PumpUntil([] { return CountPendingShellOpens() == 0; }, 10000));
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
    std::string com = tmp.Write("tiny.com", kTinyCom, sizeof(kTinyCom));
    std::string bat = tmp.Write("job.bat", kBatch), cmd = tmp.Write("job two.CMD", kBatch);
    std::string link = tmp.Path() + "\\probe.lnk";
    ASSERT_TRUE(MakeShortcut(link, probe, "from link", tmp.Path()));
    struct Case { std::string file, dir; FILEKIND kind; std::string path; } cases[] = {
        { probe, "", ZV_FILE_PROGRAM, AssociatedProgram(probe) },
        { com, "", ZV_FILE_PROGRAM, com },
        { bat, "", ZV_FILE_BATCH, bat },
        { "job two.CMD", tmp.Path(), ZV_FILE_BATCH, cmd },
        { link, "", ZV_FILE_SHORTCUT, link },
        { "probe.lnk", tmp.Path(), ZV_FILE_SHORTCUT, link },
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

    EXPECT_EQ(ZV_LAUNCH_FAILED, LaunchProgram("notes", unknown.c_str(), "", "", 0, FALSE,
                                              RecordReport));
    ASSERT_EQ(1u, g_reports.size());
    EXPECT_EQ(ZV_LAUNCH_FAILED, g_reports[0].status);
    EXPECT_EQ((UINT)IDS_NO_PROGRAM, g_reports[0].uText);
    EXPECT_EQ(unknown, g_reports[0].name);
    // The views tell it, naming the file.
    WatchMessageBoxes();
    TellLaunchStatus(&g_reports[0]);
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
                                    FALSE, TellLaunchStatus);
        SeenBox box = TakeSeenMessageBoxes();
        EXPECT_EQ(ZV_LAUNCH_FAILED, nResult);
        EXPECT_EQ(1, box.count);
        std::string caption = ModuleString(IDS_LAUNCH_FAILED_CAPTION) + " (" + c.file + ")";
        EXPECT_EQ(caption, box.caption);
        EXPECT_EQ(ModuleString(IDS_LAUNCH_FAILED), box.text);
        // Without a report procedure the launcher shows nothing.
        WatchMessageBoxes();
        EXPECT_EQ(ZV_LAUNCH_FAILED, LaunchProgram("desc", c.file.c_str(), c.params.c_str(),
                                                  longDir.c_str(), 0, FALSE));
        EXPECT_EQ(0, TakeSeenMessageBoxes().count);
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
    EXPECT_FALSE(FileExists(tmp.Path().c_str())) << "a folder is not a file";
    EXPECT_FALSE(FileExists(""));
    // A path of more than 200 bytes in UTF-8 (OpenFile's buffer held 128).
    std::string deep = tmp.MakeDir("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83\x80\xe3\x83\xbc"
                                   "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83\x80\xe3\x83\xbc"
                                   "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83\x80\xe3\x83\xbc"
                                   "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83\x80\xe3\x83\xbc");
    std::string longName = deep + "\\\xe9\x95\xb7\xe3\x81\x84\xe5\x90\x8d\xe5\x89\x8d\xe3\x81\xae\xe3\x83\x97\xe3\x83\xad\xe3\x82\xb0\xe3\x83\xa9\xe3\x83\xa0"
                           "\xe9\x95\xb7\xe3\x81\x84\xe5\x90\x8d\xe5\x89\x8d\xe3\x81\xae\xe3\x83\x97\xe3\x83\xad\xe3\x82\xb0\xe3\x83\xa9\xe3\x83\xa0.kpx";
    ASSERT_GE(longName.size(), 200u);
    ASSERT_TRUE(CopyFileA(probe.c_str(), longName.c_str(), FALSE)) << longName;
    EXPECT_TRUE(FileExists(longName.c_str()));
    EXPECT_FALSE(FileExists((longName + "x").c_str()));
    DeleteFileA(longName.c_str());
}

// ---- LaunchItem ------------------------------------------------------------------------

TEST_F(LaunchTest, ItemModes)
{
    ASSERT_EQ(ZV_OK, AddProbeItem("item params", tmp.Path().c_str(), 2));
    struct Case { WORD wMode; const char* lpExpectedParams; } cases[] = {
        { LAUNCH_ITEM, "item params" },
        { 2, "from a drop" },                   // LaunchItemWith: the parameters given
        { 7, "item params" },                   // any other mode: the item's parameters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.wMode);
        ASSERT_EQ(ZV_OK, c.wMode == 2 ? LaunchItemWith(0, "from a drop") : LaunchItem(0, c.wMode));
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
    // What the dialog was handed, seen while it is up.
    static std::string s_shown;
    static FACE s_face;
    s_shown = "(not seen)";
    ZeroMemory(&s_face, sizeof(s_face));
    struct Look {
        static void CALLBACK Timer(HWND, UINT, UINT_PTR, DWORD)
        {
        HWND hDlg = GetActiveWindow();
        if (hDlg == NULL || GetDlgItem(hDlg, IDC_PARAM_COMMAND) == NULL || s_face.cbBits != 0)
            return;
        char sz[ZV_BUFFER_SIZE] = "";
        GetDlgItemTextA(hDlg, IDC_PARAM_COMMAND, sz, sizeof(sz));
        s_shown = sz;
        const PARAMCONTEXT* lpContext = (const PARAMCONTEXT*)GetPropA(hDlg, "ZvParamContext");
        if (lpContext != NULL && lpContext->lpFace != NULL)
            CopyFace(&s_face, lpContext->lpFace);
        PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
        }
    };
    UINT_PTR idTimer = SetTimer(NULL, 0, 20, Look::Timer);
    EXPECT_EQ(ZV_CANCELLED, LaunchItem(0, LAUNCH_ASK));
    KillTimer(NULL, idTimer);
    EXPECT_EQ(probe, s_shown);
    ASSERT_NE(0u, s_face.cbBits);
    EXPECT_EQ(lpItem->face.cbBits, s_face.cbBits);
    EXPECT_EQ(0, memcmp(lpItem->face.lpBits, s_face.lpBits, s_face.cbBits));
    EXPECT_TRUE(NothingStarted());
    FreeFace(&s_face);
}

TEST_F(LaunchTest, SpacersAndAddInsStartNothing)
{
    ITEMDEF spacer = SpacerDef(), addIn = AddInDef("C:\\zv\\sample.kpx", 32);
    ASSERT_EQ(ZV_OK, AddItem(0, &spacer));
    ASSERT_EQ(ZV_OK, AddItem(0, &addIn));
    for (WORD wMode : {(WORD)LAUNCH_ITEM, (WORD)LAUNCH_ASK, (WORD)2}) {
        SCOPED_TRACE(testing::Message() << "mode " << wMode);
        WatchMessageBoxes();
        if (wMode == 2) {
            EXPECT_EQ(ZV_OK, LaunchItemWith(0, "x")) << "spacer: nothing to start";
            EXPECT_EQ(ZV_OK, LaunchItemWith(1, "x")) << "an add-in: dropped files are its own";
        } else {
            EXPECT_EQ(ZV_OK, LaunchItem(0, wMode)) << "spacer: nothing to start";
            LaunchItem(1, wMode);     // an add-in's click is its module's
        }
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

// ---- Files the shell runs: batch files and shortcuts -----------------------------------

// What each kind of file comes to when started: programs, batch files (the item's parameters
// and folder reaching the batch), shortcuts (their target with their own arguments), and the
// refusals told by name. A batch's output file is waited for, with a time-out.
TEST_F(LaunchTest, EachKindOfFileStartsOrIsTold)
{
    tmp.MakeDir("batch dir");
    std::string bat = tmp.Write("batch dir\\write it.bat", kBatch);
    std::string cmd = tmp.Write("batch dir\\write.cmd", kBatch);
    std::string link = tmp.Path() + "\\probe link.lnk";
    ASSERT_TRUE(MakeShortcut(link, probe, "from link", tmp.Path()));
    std::string unknown = tmp.Write("notes.zvnoassoc", "nothing opens this");
    std::string missing = tmp.Path() + "\\gone.exe";
    enum Outcome { kProbe, kBatchFile, kTold };
    struct Case { std::string file, params; bool fTyped; Outcome outcome; std::string expected; } cases[] = {
        { probe, "a b", false, kProbe, Expected("a b") },
        { bat, "\"two words\" \"" + tmp.Path() + "\\bat.out\"", false, kBatchFile, "two words" },
        { cmd, "one \"" + tmp.Path() + "\\cmd.out\"", true, kBatchFile, "one" },
        { link, "", false, kProbe, "from link" },
        { link, "", true, kProbe, "from link" },
        { unknown, "", false, kTold, "" },
        { missing, "", false, kTold, "" },
        { missing, "", true, kTold, "" },
        { "", "", true, kTold, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.params + (c.fTyped ? " typed" : " item"));
        g_reports.clear();
        ZVSTATUS status = c.fTyped
            ? LaunchTypedCommand(c.file.c_str(), c.params.c_str(), "", FALSE, RecordReport)
            : LaunchProgram("desc", c.file.c_str(), c.params.c_str(), tmp.Path().c_str(), 0, FALSE,
                            RecordReport);
        switch (c.outcome) {
        case kProbe: {
            ASSERT_EQ(ZV_OK, status);
            Record rec = TakeRecord();
            EXPECT_NE(std::string::npos, rec[ZVPROBE_KEY_CMDLINE].find(c.expected))
                << rec[ZVPROBE_KEY_CMDLINE];
            break;
        }
        case kBatchFile: {
            ASSERT_EQ(ZV_OK, status);
            std::string out = tmp.Path() + (c.file == bat ? "\\bat.out" : "\\cmd.out");
            ASSERT_TRUE(PumpUntil([&] { return !ReadKeyValues(out)["cwd"].empty(); }, 15000))
                << "the batch file did not write " << out;
            std::map<std::string, std::string> r = ReadKeyValues(out);
            EXPECT_EQ(c.expected, r["param"]);
            if (!c.fTyped) {
                EXPECT_TRUE(SamePath(tmp.Path(), r["cwd"])) << r["cwd"];
            }
            DeleteFileA(out.c_str());
            break;
        }
        case kTold:
            EXPECT_EQ(ZV_LAUNCH_FAILED, status);
            EXPECT_TRUE(NothingStarted());
            break;
        }
        ASSERT_TRUE(PumpUntil([] { return CountPendingShellOpens() == 0; }, 10000));
        if (c.outcome != kTold) {
            EXPECT_EQ(0u, g_reports.size());
            continue;
        }
        ASSERT_EQ(1u, g_reports.size());
        EXPECT_EQ(c.file, g_reports[0].name);
        UINT uExpected = c.file == unknown ? IDS_NO_PROGRAM
                       : !c.fTyped         ? IDS_LAUNCH_FAILED
                       : c.file.empty()    ? IDS_COMMAND_EMPTY
                                           : IDS_NO_FILE_NAMED;
        EXPECT_EQ(uExpected, g_reports[0].uText);
    }
}

// What the shell is asked, answered with a failure on the open's own thread.
DWORD g_dwShellThread;
BOOL RefusingShell(SHELLEXECUTEINFOA* lpInfo)
{
    g_dwShellThread = GetCurrentThreadId();
    lpInfo->hInstApp = (HINSTANCE)SE_ERR_ACCESSDENIED;
    lpInfo->hProcess = NULL;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// An open the shell refuses is told once its thread has answered, through the report
// procedure on the starting thread; the shell was asked on another thread.
TEST_F(LaunchTest, AShellFailureComesBackToTheStartingThread)
{
    tmp.MakeDir("a folder");
    std::string folder = tmp.Path() + "\\a folder";
    DWORD dwThread = GetCurrentThreadId();
    static DWORD s_dwReportThread;
    s_dwReportThread = 0;
    g_dwShellThread = 0;
    LAUNCHREPORTPROC lpfn = [](const LAUNCHSTATUS* lpStatus) {
        s_dwReportThread = GetCurrentThreadId();
        RecordReport(lpStatus);
    };
    g_lpfnLaunchShellExecute = RefusingShell;
    ZVSTATUS status = LaunchProgram("folder", folder.c_str(), "", "", 0, FALSE, lpfn);
    bool fAnswered = PumpUntil([] { return !g_reports.empty(); }, 10000);
    g_lpfnLaunchShellExecute = ShellExecuteExAnsi;
    EXPECT_EQ(ZV_OK, status) << "handed to the shell";
    ASSERT_TRUE(fAnswered);
    EXPECT_EQ(ZV_LAUNCH_FAILED, g_reports[0].status);
    EXPECT_EQ((UINT)IDS_LAUNCH_FAILED, g_reports[0].uText);
    EXPECT_TRUE(g_reports[0].fBeep);
    EXPECT_EQ(folder, g_reports[0].name);
    EXPECT_EQ(dwThread, s_dwReportThread);
    EXPECT_NE(0u, g_dwShellThread);
    EXPECT_NE(dwThread, g_dwShellThread) << "the shell is asked off the starting thread";
    PumpFor(100);
    EXPECT_EQ(1u, g_reports.size());
    EXPECT_EQ(nullptr, FindStartFor(0)) << "a start that made nothing leaves no record";
}

TEST(LaunchRules, BatchCommandLineKeepsTheQuotesOfItsFile)
{
    char sz[ZV_CMDLINE_MAX + 1];
    ASSERT_TRUE(BuildBatchCommandLine(sz, sizeof(sz), "C:\\w\\cmd.exe", "C:\\a b\\x.bat", "p \"q r\""));
    EXPECT_STREQ("\"C:\\w\\cmd.exe\" /c \"\"C:\\a b\\x.bat\" p \"q r\"\"", sz);
    ASSERT_TRUE(BuildBatchCommandLine(sz, sizeof(sz), "C:\\w\\cmd.exe", "C:\\x.bat", ""));
    EXPECT_STREQ("\"C:\\w\\cmd.exe\" /c \"\"C:\\x.bat\"\"", sz);
    std::string longParams(ZV_CMDLINE_MAX, 'p');
    EXPECT_FALSE(BuildBatchCommandLine(sz, sizeof(sz), "C:\\w\\cmd.exe", "C:\\x.bat",
                                       longParams.c_str()));
    EXPECT_STREQ("", sz);
}

// A shortcut dropped on the bar becomes an item with its target's icon; started, it starts
// its target with the shortcut's own arguments.
TEST_F(DropTest, ADroppedShortcutTakesItsTargetsIconAndStartsIt)
{
    std::string link = tmp.Path() + "\\my probe.lnk";
    ASSERT_TRUE(MakeShortcut(link, probe, "from link", tmp.Path()));
    DropFilesOnBar(App.hwndBar, MakeDrop({20, 600}, {link}), FALSE);
    ASSERT_EQ(2, CountItems(0)) << "the shortcut became an item";
    const ITEM* p = GetItem(0, 1);
    EXPECT_EQ(link, ItemText(p->texts.szFile));
    ASSERT_NE(0u, p->face.cbBits) << "the shortcut has an icon";
    ITEMDEF def = ProgramDef(probe.c_str(), "The target");
    ASSERT_EQ(ZV_OK, AddItem(0, &def));
    const ITEM* lpTarget = GetItem(0, 2);
    ASSERT_NE(0u, lpTarget->face.cbBits);
    EXPECT_TRUE(p->face.cbBits == lpTarget->face.cbBits &&
                memcmp(p->face.lpBits, lpTarget->face.lpBits, p->face.cbBits) == 0)
        << "the shortcut's face is its target's";
    EXPECT_TRUE(NothingStarted());
    ASSERT_EQ(ZV_OK, LaunchItem(1, LAUNCH_ITEM));
    Record rec = TakeRecord();
    EXPECT_NE(std::string::npos, rec[ZVPROBE_KEY_CMDLINE].find("from link"))
        << rec[ZVPROBE_KEY_CMDLINE];
    EXPECT_TRUE(SamePath(tmp.Path(), rec[ZVPROBE_KEY_CWD])) << rec[ZVPROBE_KEY_CWD];
}

} // namespace

// The run dialog and the parameter dialog as the user meets them: opened by the bar's run
// command and by a button's "run with parameters", filled and pressed while they are up, and
// what was started read back from zvprobe.exe's start record. Also the split of a typed
// command line into its program and parameters.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "services/host/lazydll.h"
#include "services/launch/launch.h"
#include "views/dialogs/dialogs.h"
#include "resource.h"
#include "testutil.h"
#include "pure/cmdsplit.h"
#include "helpers/zvprobe.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

typedef std::map<std::string, std::string> Record;

std::string ModuleString(UINT uId)
{
    char sz[512] = "";
    LoadStringA(App.hModule, uId, sz, sizeof(sz));
    return sz;
}

// ---- SplitCommandText and QuoteCommandProgram --------------------------------------------

TEST(CommandText, SplitTable)
{
    // A part holds an item field's characters, in any script: 日 takes three bytes.
    const std::string a255(ZV_FIELD_MAX, 'a'), a256(ZV_FIELD_MAX + 1, 'a'),
                      b255(ZV_FIELD_MAX, 'b'), b256(ZV_FIELD_MAX + 1, 'b');
    std::string j255, j256;
    for (int i = 0; i < ZV_FIELD_MAX; i++)
        j255 += "\xE6\x97\xA5";
    j256 = j255 + "\xE6\x97\xA5";
    struct Case { std::string text; SPLITRESULT result; std::string program, params; } cases[] = {
        { "prog  file name", SPLIT_OK, "prog", "file name" },     // a run of blanks is one separator
        { "prog", SPLIT_OK, "prog", "" },                         // no blank: no parameters
        { "prog ", SPLIT_OK, "prog", "" },                        // as a history entry reads
        { "prog a  b ", SPLIT_OK, "prog", "a  b " },              // blanks in and after them stay
        { "", SPLIT_OK, "", "" },
        { " prog x", SPLIT_OK, "", "prog x" },                    // a leading blank: no program
        { " \"C:\\a b\\p.exe\" x", SPLIT_OK, "", "\"C:\\a b\\p.exe\" x" },
        { "C:\\Program Files\\p.exe x", SPLIT_OK, "C:\\Program", "Files\\p.exe x" },
        { "\"C:\\Program Files\\p.exe\"  -x \"y z\"", SPLIT_OK, "C:\\Program Files\\p.exe", "-x \"y z\"" },
        { "\"C:\\Program Files\\p.exe\"", SPLIT_OK, "C:\\Program Files\\p.exe", "" },
        { "\"C:\\a b.exe\"-x", SPLIT_OK, "C:\\a b.exe", "-x" },
        { "\"C:\\Program Files\\p.exe x", SPLIT_OK, "C:\\Program Files\\p.exe x", "" },  // unterminated
        { "\"\" x", SPLIT_OK, "", "x" },
        { "pro\"g a\" b", SPLIT_OK, "pro\"g", "a\" b" },         // a quote later on is a character
        { a255, SPLIT_OK, a255, "" },
        { "p " + b255, SPLIT_OK, "p", b255 },
        { "\"" + a255 + "\" " + b255, SPLIT_OK, a255, b255 },
        { a256, SPLIT_PROGRAM_TOO_LONG, "", "" },
        { "\"" + a256 + "\" x", SPLIT_PROGRAM_TOO_LONG, "", "" },
        { "p " + b256, SPLIT_PARAM_TOO_LONG, "", "" },
        { a256 + " " + b256, SPLIT_PROGRAM_TOO_LONG, "", "" },
        { "\"" + j255 + "\" " + j255, SPLIT_OK, j255, j255 },
        { j256, SPLIT_PROGRAM_TOO_LONG, "", "" },
        { "p " + j256, SPLIT_PARAM_TOO_LONG, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        char szProgram[ZV_COMMAND_PART], szParam[ZV_COMMAND_PART];
        memset(szProgram, 'X', sizeof(szProgram));
        memset(szParam, 'X', sizeof(szParam));
        EXPECT_EQ(c.result, SplitCommandText(c.text.c_str(), szProgram, sizeof(szProgram), szParam,
                                             sizeof(szParam)));
        EXPECT_EQ(c.program, std::string(szProgram, strnlen(szProgram, sizeof(szProgram))));
        EXPECT_EQ(c.params, std::string(szParam, strnlen(szParam, sizeof(szParam))));
    }
}

TEST(CommandText, BrowsedProgramIsQuotedWhenItHoldsABlank)
{
    struct Case { std::string path; int cch; BOOL fOk; std::string expected; } cases[] = {
        { "C:\\bin\\p.exe", 64, TRUE, "C:\\bin\\p.exe" },
        { "C:\\Program Files\\p.exe", 64, TRUE, "\"C:\\Program Files\\p.exe\"" },
        { "", 64, TRUE, "" },
        { "a b", 6, TRUE, "\"a b\"" },       // exactly fits: 5 characters and the end
        { "a b", 5, FALSE, "" },             // refused, never cut
        { "abc", 4, TRUE, "abc" },
        { "abcd", 4, FALSE, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " in " + std::to_string(c.cch));
        char sz[64];
        memset(sz, 'X', sizeof(sz));
        EXPECT_EQ(c.fOk, QuoteCommandProgram(c.path.c_str(), sz, c.cch));
        EXPECT_EQ(c.expected, std::string(sz, strnlen(sz, sizeof(sz))));
    }
}

TEST(CommandText, HistoryTitleQuotesAProgramWithABlank)
{
    struct Case { std::string title, file; int cch; BOOL fOk; std::string expected; } cases[] = {
        { "C:\\bin\\p.exe ", "C:\\bin\\p.exe", 64, TRUE, "C:\\bin\\p.exe " },
        { "C:\\Program Files\\p.exe ", "C:\\Program Files\\p.exe", 64, TRUE, "\"C:\\Program Files\\p.exe\" " },
        { "C:\\Program Files\\p.exe a b", "C:\\Program Files\\p.exe", 64, TRUE, "\"C:\\Program Files\\p.exe\" a b" },
        { "other title", "C:\\Program Files\\p.exe", 64, TRUE, "other title" },   // not its program
        { "", "", 64, TRUE, "" },
        { "a b ", "a b", 7, TRUE, "\"a b\" " },        // exactly fits: 6 characters and the end
        { "a b ", "a b", 6, FALSE, "" },                // refused, never cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + " of " + c.file + " in " + std::to_string(c.cch));
        char sz[64];
        memset(sz, 'X', sizeof(sz));
        EXPECT_EQ(c.fOk, QuoteHistoryTitle(c.title.c_str(), c.file.c_str(), sz, c.cch));
        EXPECT_EQ(c.expected, std::string(sz, strnlen(sz, sizeof(sz))));
    }
}

// ---- Driving a modal dialog from inside its own loop --------------------------------------

// The visible dialog of this thread that has the control, or NULL.
struct DIALOGFIND { UINT idControl; HWND hwndExcept; HWND hwnd; };
BOOL CALLBACK FindDialogWith(HWND hwnd, LPARAM lp)
{
    DIALOGFIND* f = (DIALOGFIND*)lp;
    char sz[16] = "";
    GetClassNameA(hwnd, sz, sizeof(sz));
    if (hwnd != f->hwndExcept && lstrcmpA(sz, "#32770") == 0 && IsWindowVisible(hwnd) &&
        (f->idControl == 0 || GetDlgItem(hwnd, f->idControl) != NULL)) {
        f->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}
HWND FindDialogWith(UINT idControl, HWND hwndExcept = NULL)
{
    DIALOGFIND f = { idControl, hwndExcept, NULL };
    EnumThreadWindows(GetCurrentThreadId(), FindDialogWith, (LPARAM)&f);
    return f.hwnd;
}

// One action on a dialog, run by a timer of this thread once the dialog shows: the timer's
// message reaches the dialog's own modal loop. A dialog the action leaves open is cancelled.
struct DialogAction {
    UINT idControl = 0;
    HWND hwndExcept = NULL;
    std::function<void(HWND)> act;
    bool fActed = false;
    bool fLeftOpen = false;
    UINT_PTR idTimer = 0;
};
DialogAction* g_lpAction;

void CALLBACK ActionTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    DialogAction* a = g_lpAction;
    if (a == NULL || a->idTimer != id)
        return;
    HWND hDlg = FindDialogWith(a->idControl, a->hwndExcept);
    if (hDlg == NULL)
        return;
    KillTimer(NULL, id);
    a->idTimer = 0;
    a->fActed = true;
    a->act(hDlg);
    if (IsWindow(hDlg) && IsWindowVisible(hDlg)) {
        a->fLeftOpen = true;
        PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    }
}

// Arms the action for the next dialog with idControl that shows on this thread.
void ArmAction(DialogAction* a, UINT idControl, std::function<void(HWND)> act, HWND hwndExcept = NULL)
{
    a->idControl = idControl;
    a->hwndExcept = hwndExcept;
    a->act = std::move(act);
    g_lpAction = a;
    a->idTimer = SetTimer(NULL, 0, 30, ActionTimer);
}

// Runs open() (which shows the dialog, or posts what shows it) and pumps until the action
// has run and the dialog is gone; false when it never showed.
bool DriveDialog(UINT idControl, const std::function<void()>& open,
                 std::function<void(HWND)> act)
{
    DialogAction a;
    ArmAction(&a, idControl, std::move(act));
    open();
    bool fDone = PumpUntil([&] { return a.fActed && FindDialogWith(idControl) == NULL; }, 20000);
    if (a.idTimer != 0)
        KillTimer(NULL, a.idTimer);
    g_lpAction = NULL;
    EXPECT_FALSE(a.fLeftOpen) << "the action left the dialog open";
    return fDone && a.fActed;
}

std::string ControlText(HWND hDlg, UINT id)
{
    char sz[ZV_BUFFER_SIZE] = "";
    GetDlgItemTextA(hDlg, id, sz, sizeof(sz));
    return sz;
}

// A message box no check asked for (a start that failed where it should not) would hold the
// test in its loop for good: one that stays up for 1.5 s is closed and counted.
int g_nStrayBoxes;
HWND g_hwndStrayBox;
DWORD g_dwStraySince;
void CALLBACK StrayBoxTimer(HWND, UINT, UINT_PTR, DWORD)
{
    HWND hwnd = FindThreadDialog(true);
    if (hwnd != g_hwndStrayBox) {
        g_hwndStrayBox = hwnd;
        g_dwStraySince = GetTickCount();
    } else if (hwnd != NULL && GetTickCount() - g_dwStraySince > 1500) {
        g_nStrayBoxes++;
        g_hwndStrayBox = NULL;
        EndDialog(hwnd, IDOK);
        PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    }
}

// The bar window, the module, the two shared buffers as start-up makes them, and zvprobe.exe
// told where to write its start record.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        ASSERT_TRUE(OpenBarForTests());
        probe = BinDir() + "\\zvprobe.exe";
        out = tmp.Path() + "\\probe.txt";
        DeleteFileA(out.c_str());
        SetEnvironmentVariableA(ZVPROBE_ENV_OUT, out.c_str());
        SetEnvironmentVariableA(ZVPROBE_ENV_MS, "5000");   // a backstop: TakeRecord closes it
        ResetStarts();
        g_nStrayBoxes = 0;
        m_idStrayTimer = SetTimer(NULL, 0, 100, StrayBoxTimer);
    }
    void TearDown() override
    {
        KillTimer(NULL, m_idStrayTimer);
        EXPECT_EQ(0, g_nStrayBoxes) << "message boxes no check asked for";
        SetEnvironmentVariableA(ZVPROBE_ENV_OUT, NULL);
        SetEnvironmentVariableA(ZVPROBE_ENV_MS, NULL);
        DeleteFileA(out.c_str());
        g_lpfnLaunchCreateProcess = CreateProcessA;
        CloseBarForTests();
        PumpUntil([] { return CountPendingShellOpens() == 0; }, 10000);
        CloseAppForItems();
    }

    bool RecordExists() { return GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // The start record of the probe just started; the probe is then closed and waited for.
    Record TakeRecord() { return TakeProbeRecord(out); }
    bool NothingStarted() { return !PumpUntil([this] { return RecordExists(); }, 300); }

    // The command line a program gets: its path quoted, a blank, the parameters.
    static std::string Expected(const std::string& program, const std::string& params)
    {
        return "\"" + AssociatedProgram(program) + "\"" + (params.empty() ? "" : " " + params);
    }

    // The run dialog as the bar's menu opens it; act runs while it is up.
    bool DriveRunDialog(std::function<void(HWND)> act)
    {
        return DriveDialog(IDC_RUN_COMMAND,
                           [] { PostMessageA(App.hwndBar, WM_COMMAND, IDM_RUN, 0); },
                           std::move(act));
    }

    TempFolder tmp;
    std::string probe, out;

private:
    UINT_PTR m_idStrayTimer = 0;
};

// Types a command line and presses OK; the dialog must have closed.
void TypeAndStart(HWND hDlg, const std::string& text)
{
    SetDlgItemTextA(hDlg, IDC_RUN_COMMAND, text.c_str());
    SendMessageA(hDlg, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(IsWindowVisible(hDlg)) << "closed after the start";
}

// ---- The run dialog ----------------------------------------------------------------------

TEST_F(DialogTest, RunDialogStartsTypedCommands)
{
    tmp.MakeDir("zv probe dir");
    std::string spaced = tmp.Copy(probe, "zv probe dir\\zvprobe.exe");
    tmp.Copy(probe, "zv.exe");    // what "<tmp>\zv probe dir\..." would start if read unquoted
    const std::string b255(ZV_FIELD_MAX, 'b');
    struct Case { std::string text, program, params; } cases[] = {
        { probe + "  file name", probe, "file name" },
        { probe, probe, "" },
        { "\"" + spaced + "\"  a  b", spaced, "a  b" },
        { "\"" + probe + "\"", probe, "" },
        { probe + " " + b255, probe, b255 },           // the longest parameters taken
    };
    char szCwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, szCwd);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(DriveRunDialog([&](HWND hDlg) { TypeAndStart(hDlg, c.text); }));
        Record rec = TakeRecord();
        EXPECT_TRUE(SamePath(c.program, rec[ZVPROBE_KEY_MODULE])) << rec[ZVPROBE_KEY_MODULE];
        EXPECT_EQ(Expected(c.program, c.params), rec[ZVPROBE_KEY_CMDLINE]);
        EXPECT_TRUE(SamePath(szCwd, rec[ZVPROBE_KEY_CWD])) << "the bar's own directory";
        EXPECT_EQ("1", rec[ZVPROBE_KEY_SHOW]) << "shown normally";
        ASSERT_NE(nullptr, FindStartFor(0));
        EXPECT_STREQ("", FindStartFor(0)->szDescription) << "no description";
    }
}

// Started, the dialog ends with 0; cancelled, with 1 and nothing started.
TEST_F(DialogTest, RunDialogResults)
{
    struct Case { bool fStart; INT_PTR nExpected; } cases[] = { { true, 0 }, { false, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fStart ? "start" : "cancel");
        INT_PTR nResult = -2;
        ASSERT_TRUE(DriveDialog(IDC_RUN_COMMAND,
            [&] { nResult = DialogBoxParamA(App.hModule, ZV_RUN_TEMPLATE, App.hwndBar, RunNewDlgProc, 0); },
            [&](HWND hDlg) {
                SetDlgItemTextA(hDlg, IDC_RUN_COMMAND, probe.c_str());
                SendMessageA(hDlg, WM_COMMAND, c.fStart ? IDOK : IDCANCEL, 0);
            }));
        EXPECT_EQ(c.nExpected, nResult);
        if (c.fStart) {
            EXPECT_EQ(Expected(probe, ""), TakeRecord()[ZVPROBE_KEY_CMDLINE]);
        } else {
            EXPECT_TRUE(NothingStarted());
        }
    }
}

// What cannot be started leaves the dialog up with the text as typed, and one message: the
// launcher's, or the one for a part longer than an item's field.
TEST_F(DialogTest, RunDialogFailuresKeepTheDialogOpen)
{
    const std::string a255(255, 'a'), a256(ZV_FIELD_MAX + 1, 'a');
    struct Case { std::string text; UINT uMessage; std::string file; } cases[] = {
        { " " + probe + " x", IDS_COMMAND_EMPTY, "" },                         // a leading blank
        { "", IDS_COMMAND_EMPTY, "" },
        { "C:\\nowhere\\zvmissing.exe", IDS_NO_FILE_NAMED, "C:\\nowhere\\zvmissing.exe" },
        { "zvmissing /x", IDS_NO_FILE_NAMED, "zvmissing" },
        { tmp.Path() + "\\" + a255.substr(0, 200), IDS_NO_FILE_NAMED, tmp.Path() + "\\" + a255.substr(0, 200) },
        { "C:\\" + a256, IDS_RUN_PROGRAM_TOO_LONG, "" },
        { "\"C:\\" + a256 + "\" x", IDS_RUN_PROGRAM_TOO_LONG, "" },
        { probe + "  " + a256, IDS_RUN_PARAM_TOO_LONG, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SeenBox box;
        HWND hwndDialog = NULL;
        ASSERT_TRUE(DriveRunDialog([&](HWND hDlg) {
            hwndDialog = hDlg;
            SetDlgItemTextA(hDlg, IDC_RUN_COMMAND, c.text.c_str());
            WatchMessageBoxes();
            SendMessageA(hDlg, WM_COMMAND, IDOK, 0);
            box = TakeSeenMessageBoxes();
            EXPECT_TRUE(IsWindowVisible(hDlg)) << "the dialog stays open";
            EXPECT_EQ(c.text, ControlText(hDlg, IDC_RUN_COMMAND)) << "with its text";
            SendMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
        }));
        EXPECT_EQ(1, box.count);
        std::string text = ModuleString(c.uMessage);
        if (c.uMessage == IDS_NO_FILE_NAMED) {
            ASSERT_NE(std::string::npos, text.find("%s"));
            text.replace(text.find("%s"), 2, c.file);    // told by its name
        }
        EXPECT_EQ(text, box.text);
        EXPECT_EQ(hwndDialog, box.owner) << "the message belongs to the run dialog";
        EXPECT_EQ(ZV_DEFAULT_CAPTION, box.caption);
        EXPECT_TRUE(NothingStarted());
    }
}

// What the shell is asked to open, recorded instead of opened.
std::vector<std::string> g_shellOpened;
BOOL RecordShellOpen(SHELLEXECUTEINFOA* lpInfo)
{
    g_shellOpened.push_back(lpInfo->lpFile);
    lpInfo->hProcess = NULL;
    lpInfo->hInstApp = (HINSTANCE)33;
    return TRUE;
}

// A typed folder opens in the file manager, its name whole even with blanks and no quotes;
// a folder under the dialog's directory too.
TEST_F(DialogTest, RunDialogOpensFolders)
{
    tmp.MakeDir("Program Stuff");
    std::string folder = tmp.Path() + "\\Program Stuff";
    g_shellOpened.clear();
    g_lpfnLaunchShellExecute = RecordShellOpen;
    for (const std::string& text : { folder, "\"" + folder + "\"" }) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(DriveRunDialog([&](HWND hDlg) { TypeAndStart(hDlg, text); }));
    }
    // Opened on the shell's own thread: its answer comes back through the message loop.
    ASSERT_TRUE(PumpUntil([] { return CountPendingShellOpens() == 0; }, 10000));
    g_lpfnLaunchShellExecute = ShellExecuteExAnsi;
    ASSERT_EQ(2u, g_shellOpened.size());
    for (const std::string& opened : g_shellOpened)
        EXPECT_TRUE(SamePath(folder, opened)) << opened;
    EXPECT_TRUE(NothingStarted());
}

// The history's commands in the list, oldest first (a program whose path holds a blank in
// quotes); the oldest, chosen from the list, starts.
TEST_F(DialogTest, RunDialogListsTheHistoryOldestFirst)
{
    std::string a = tmp.Copy(probe, "zva.exe"), b = tmp.Copy(probe, "zvb.exe");
    tmp.MakeDir("zv probe dir");
    std::string spaced = tmp.Copy(probe, "zv probe dir\\zvprobe.exe");
    struct Case { std::vector<std::string> history, listed; } cases[] = {
        { {}, {} },
        { { b, a, probe }, { b + " ", a + " ", probe + " " } },
        { { spaced, a }, { "\"" + spaced + "\" ", a + " " } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.history.size()) + " history entries");
        ResetItemStore();
        for (const std::string& file : c.history)
            ASSERT_EQ(ZV_OK, AddHistoryItem(file.c_str(), ""));
        std::vector<std::string> listed;
        ASSERT_TRUE(DriveRunDialog([&](HWND hDlg) {
            HWND hCombo = GetDlgItem(hDlg, IDC_RUN_COMMAND);
            int n = (int)SendMessageA(hCombo, CB_GETCOUNT, 0, 0);
            for (int i = 0; i < n; i++) {
                char sz[ZV_BUFFER_SIZE] = "";
                SendMessageA(hCombo, CB_GETLBTEXT, i, (LPARAM)sz);
                listed.push_back(sz);
            }
            EXPECT_EQ("", ControlText(hDlg, IDC_RUN_COMMAND)) << "the command line starts empty";
            if (n == 0) {
                SendMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            // The oldest entry, chosen as the list's owner would.
            SendMessageA(hCombo, CB_SETCURSEL, 0, 0);
            SendMessageA(hDlg, WM_COMMAND, IDOK, 0);
        }));
        EXPECT_EQ(c.listed, listed);
        if (!c.history.empty()) {
            Record rec = TakeRecord();
            EXPECT_TRUE(SamePath(c.history[0], rec[ZVPROBE_KEY_MODULE])) << rec[ZVPROBE_KEY_MODULE];
            EXPECT_EQ(Expected(c.history[0], ""), rec[ZVPROBE_KEY_CMDLINE]);
        }
    }
}

// The smallest file the system takes for a 16-bit Windows program: an MS-DOS header whose
// new-header offset leads to an "NE" header for Windows (target system 2).
std::vector<BYTE> Win16Header()
{
    std::vector<BYTE> b(0x80, 0);
    b[0] = 'M'; b[1] = 'Z';
    b[0x18] = 0x40;                   // relocations after the header: a new-style program
    b[0x3C] = 0x40;                   // the new header
    b[0x40] = 'N'; b[0x41] = 'E';
    b[0x40 + 0x36] = 2;               // Windows
    return b;
}

// Records the creation flags of each start, creating nothing.
std::vector<DWORD> g_adwFlags;
BOOL WINAPI RecordFlags(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                        DWORD dwFlags, LPVOID, LPCSTR, LPSTARTUPINFOA, LPPROCESS_INFORMATION ppi)
{
    g_adwFlags.push_back(dwFlags);
    ZeroMemory(ppi, sizeof(*ppi));
    return TRUE;
}

// The separate-memory box reaches the start: a 16-bit program gets a virtual machine of its
// own only while it is checked.
TEST_F(DialogTest, RunDialogSeparateMemoryBox)
{
    std::vector<BYTE> header = Win16Header();
    std::string win16 = tmp.Write("zvwin16.exe", header.data(), (DWORD)header.size());
    DWORD dwType = 0;
    if (!GetBinaryTypeA(win16.c_str(), &dwType) || dwType != SCS_WOW_BINARY)
        GTEST_SKIP() << "this system does not take the header for a 16-bit program";
    struct Case { bool fChecked; DWORD dwSeparate; } cases[] = {
        { false, 0 }, { true, CREATE_SEPARATE_WOW_VDM },
    };
    g_lpfnLaunchCreateProcess = RecordFlags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fChecked ? "checked" : "clear");
        g_adwFlags.clear();
        ASSERT_TRUE(DriveRunDialog([&](HWND hDlg) {
            EXPECT_EQ((UINT)BST_UNCHECKED, IsDlgButtonChecked(hDlg, IDC_RUN_SEPARATE)) << "starts clear";
            if (c.fChecked)
                SendDlgItemMessageA(hDlg, IDC_RUN_SEPARATE, BM_CLICK, 0, 0);
            TypeAndStart(hDlg, win16 + " x");
        }));
        ASSERT_EQ(1u, g_adwFlags.size());
        EXPECT_EQ(c.dwSeparate, g_adwFlags[0] & CREATE_SEPARATE_WOW_VDM);
    }
    g_lpfnLaunchCreateProcess = CreateProcessA;
}

// The file-open box: the chosen path becomes the command line, in quotes when it holds a
// blank; cancelled, the command line stays. While it is up the run dialog is disabled.
TEST_F(DialogTest, RunDialogBrowse)
{
    tmp.MakeDir("zv probe dir");
    std::string spaced = tmp.Copy(probe, "zv probe dir\\zvprobe.exe");
    struct Case { std::string chosen; bool fCancel; std::string expected; } cases[] = {
        { probe, false, probe },
        { spaced, false, "\"" + spaced + "\"" },
        { spaced, true, "kept as typed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen + (c.fCancel ? " (cancelled)" : ""));
        std::string text;
        std::vector<std::string> types;
        bool fRunDisabled = false, fBoxSeen = false;
        ASSERT_TRUE(DriveRunDialog([&](HWND hDlg) {
            SetDlgItemTextA(hDlg, IDC_RUN_COMMAND, "kept as typed");
            DialogAction box;
            ArmAction(&box, 0, [&](HWND hBox) {
                fBoxSeen = true;
                fRunDisabled = !IsWindowEnabled(hDlg);
                // The file types (cmb1): programs first and chosen, then all files.
                HWND hTypes = GetDlgItem(hBox, 0x0470);
                char sz[256];
                for (int i = 0; i < 2; i++) {
                    sz[0] = '\0';
                    SendMessageA(hTypes, CB_GETLBTEXT, i, (LPARAM)sz);
                    types.push_back(sz);
                }
                types.push_back(std::to_string(SendMessageA(hTypes, CB_GETCOUNT, 0, 0)));
                types.push_back(std::to_string(SendMessageA(hTypes, CB_GETCURSEL, 0, 0)));
                // The file name box: a combo box (cmb13) in the newer layout, an edit (edt1)
                // in the older one.
                for (UINT id : { 0x047cu, 0x0480u })
                    if (GetDlgItem(hBox, id) != NULL)
                        SetDlgItemTextA(hBox, id, c.chosen.c_str());
                PostMessageA(hBox, WM_COMMAND, c.fCancel ? IDCANCEL : IDOK, 0);
            }, hDlg);
            SendMessageA(hDlg, WM_COMMAND, IDC_RUN_BROWSE, 0);
            if (box.idTimer != 0)
                KillTimer(NULL, box.idTimer);
            g_lpAction = NULL;
            text = ControlText(hDlg, IDC_RUN_COMMAND);
            // What it shows starts; a cancelled browse ends here.
            SendMessageA(hDlg, WM_COMMAND, c.fCancel ? IDCANCEL : IDOK, 0);
        }));
        EXPECT_TRUE(fBoxSeen);
        EXPECT_TRUE(fRunDisabled) << "the file-open box is the run dialog's";
        std::vector<std::string> expectedTypes = {ModuleString(IDS_FILTER_PROGRAMS),
                                                  ModuleString(IDS_FILTER_ALL), "2", "0"};
        EXPECT_EQ(expectedTypes, types);
        EXPECT_EQ(c.expected, text);
        if (c.fCancel) {
            EXPECT_TRUE(NothingStarted());
        } else {
            Record rec = TakeRecord();
            EXPECT_TRUE(SamePath(c.chosen, rec[ZVPROBE_KEY_MODULE])) << rec[ZVPROBE_KEY_MODULE];
        }
    }
}

// ---- The parameter dialog ------------------------------------------------------------------

// An icon of one colour all over, opaque.
HICON SolidIcon(COLORREF cr)
{
    HDC hdcScreen = GetDC(NULL);
    HBITMAP hbmColor = CreateCompatibleBitmap(hdcScreen, 32, 32);
    HDC hdc = CreateCompatibleDC(hdcScreen);
    HGDIOBJ hOld = SelectObject(hdc, hbmColor);
    HBRUSH hbr = CreateSolidBrush(cr);
    RECT rc = { 0, 0, 32, 32 };
    FillRect(hdc, &rc, hbr);
    DeleteObject(hbr);
    SelectObject(hdc, hOld);
    DeleteDC(hdc);
    ReleaseDC(NULL, hdcScreen);
    BYTE abMask[32 * 4] = {};      // all 0: every pixel opaque
    HBITMAP hbmMask = CreateBitmap(32, 32, 1, 1, abMask);
    ICONINFO ii = { TRUE, 0, 0, hbmMask, hbmColor };
    HICON hIcon = CreateIconIndirect(&ii);
    DeleteObject(hbmMask);
    DeleteObject(hbmColor);
    return hIcon;
}

class ParamDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (HasFatalFailure())
            return;
        ITEMDEF def = ProgramDef(probe.c_str(), "Probe item");
        def.texts.szParam = "item params";
        def.texts.szDir = tmp.Path().c_str();
        def.wShow = 2;
        ASSERT_EQ(ZV_OK, AddItem(0, &def));
        Settings.wCurrentSection = 0;
        RebuildButtons();
        ASSERT_NE((HWND)NULL, GetButtonView(0)->hwnd);
    }
    // "Run with parameters" from the button's menu; act runs while the dialog is up.
    bool DriveFromButton(std::function<void(HWND)> act)
    {
        HWND hwndButton = GetButtonView(0)->hwnd;
        return DriveDialog(IDC_PARAM_TEXT,
                           [hwndButton] { PostMessageA(hwndButton, WM_COMMAND, IDM_BTN_RUNPARAM, 0); },
                           std::move(act));
    }
};

TEST_F(ParamDialogTest, ShowsTheCommandAndStartsWithTheTypedParameters)
{
    struct Case { std::string typed; } cases[] = { { "typed  params" }, { "" }, { std::string(300, 'p') } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(DriveFromButton([&](HWND hDlg) {
            EXPECT_EQ(probe, ControlText(hDlg, IDC_PARAM_COMMAND));
            EXPECT_EQ("", ControlText(hDlg, IDC_PARAM_TEXT)) << "the item's parameters are not shown";
            SetDlgItemTextA(hDlg, IDC_PARAM_TEXT, c.typed.c_str());
            SendMessageA(hDlg, WM_COMMAND, IDOK, 0);
        }));
        Record rec = TakeRecord();
        EXPECT_EQ(Expected(probe, c.typed), rec[ZVPROBE_KEY_CMDLINE]);
        EXPECT_EQ("Probe item", rec["title"]);
        EXPECT_EQ("7", rec[ZVPROBE_KEY_SHOW]) << "the item's show state";
        EXPECT_TRUE(SamePath(tmp.Path(), rec[ZVPROBE_KEY_CWD]));
        EXPECT_STREQ("item params", GetItem(0, 0)->texts.szParam) << "the item is unchanged";
    }
}

TEST_F(ParamDialogTest, CancelStartsNothing)
{
    for (bool fEscape : { false, true }) {
        SCOPED_TRACE(fEscape ? "close box" : "Cancel");
        ZVSTATUS status = ZV_OK;
        ASSERT_TRUE(DriveDialog(IDC_PARAM_TEXT, [&] { status = LaunchItem(0, LAUNCH_ASK); },
            [&](HWND hDlg) {
                SetDlgItemTextA(hDlg, IDC_PARAM_TEXT, "never used");
                // The close box posts its Cancel.
                SendMessageA(hDlg, fEscape ? WM_CLOSE : WM_COMMAND, fEscape ? 0 : IDCANCEL, 0);
                PumpUntil([hDlg] { return !IsWindowVisible(hDlg); }, 2000);
            }));
        EXPECT_EQ(ZV_CANCELLED, status);
        EXPECT_TRUE(NothingStarted());
    }
}

// The item's face, 32 pixels square at client (3, 3).
TEST_F(ParamDialogTest, PaintsTheFaceAtThreeThree)
{
    const COLORREF crFace = RGB(255, 0, 0);
    HICON hIcon = SolidIcon(crFace);
    ASSERT_NE((HICON)NULL, hIcon);
    ASSERT_EQ(ZV_OK, CaptureFace(hIcon, &GetItem(0, 0)->face));
    DestroyIcon(hIcon);
    struct Point { int x, y; bool fFace; } points[] = {
        { 3, 3, true }, { 34, 3, true }, { 3, 34, true }, { 34, 34, true }, { 18, 18, true },
        { 2, 3, false }, { 3, 2, false }, { 35, 34, false }, { 34, 35, false }, { 40, 40, false },
    };
    ASSERT_TRUE(DriveFromButton([&](HWND hDlg) {
        InvalidateRect(hDlg, NULL, TRUE);
        UpdateWindow(hDlg);
        HDC hdc = GetDC(hDlg);
        for (const Point& p : points) {
            COLORREF cr = GetPixel(hdc, p.x, p.y);
            EXPECT_EQ(p.fFace, cr == crFace) << "(" << p.x << ", " << p.y << ") " << std::hex << cr;
        }
        ReleaseDC(hDlg, hdc);
        SendMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    }));
}

// The item may go while the dialog is up: a program started meanwhile pushes the oldest
// history entry out, and its place is taken by another. The start is still the one asked for.
TEST_F(ParamDialogTest, HistoryEntryPushedOutMeanwhileStillStartsAsAsked)
{
    std::string a = tmp.Copy(probe, "zva.exe"), b = tmp.Copy(probe, "zvb.exe");
    Settings.nMaxHistory = 2;
    ASSERT_EQ(ZV_OK, AddHistoryItem(probe.c_str(), ""));
    ASSERT_EQ(ZV_OK, AddHistoryItem(a.c_str(), ""));
    WORD wIndex = GetItemIndex(GetFirstItem(ZV_HISTORY_SECTION));
    Settings.wCurrentSection = ZV_HISTORY_SECTION;
    ZVSTATUS status = ZV_NO_ITEM;
    ASSERT_TRUE(DriveDialog(IDC_PARAM_TEXT, [&] { status = LaunchItem(wIndex, LAUNCH_ASK); },
        [&](HWND hDlg) {
            ASSERT_EQ(ZV_OK, AddHistoryItem(b.c_str(), ""));
            ASSERT_EQ(ZV_OK, AddHistoryItem(a.c_str(), ""));
            ASSERT_TRUE(GetItem(ZV_HISTORY_SECTION, wIndex)->texts.szFile == a ||
                        !(GetItem(ZV_HISTORY_SECTION, wIndex)->dwFlags & IF_INUSE))
                << "the entry asked about is gone";
            SetDlgItemTextA(hDlg, IDC_PARAM_TEXT, "typed");
            SendMessageA(hDlg, WM_COMMAND, IDOK, 0);
        }));
    EXPECT_EQ(ZV_OK, status);
    Record rec = TakeRecord();
    EXPECT_TRUE(SamePath(probe, rec[ZVPROBE_KEY_MODULE])) << rec[ZVPROBE_KEY_MODULE];
    EXPECT_EQ(Expected(probe, "typed"), rec[ZVPROBE_KEY_CMDLINE]);
}

} // namespace

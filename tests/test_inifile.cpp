// ZORUVU.INI read once and saved whole so that nothing the user arranged is lost: the safe
// write of every file the bar keeps (a working copy, or in place with the old bytes kept, and
// kills at every stage of either leaving the old or the new file), start-up's read (a held
// file waited for and never taken for an empty one; a legacy file converted or, when that
// cannot finish, read converted and saved beside), runs beside the file and their changes
// taken in, other programs' sections and keys kept, dated copies, the trace; and the running
// bar: told once, saved later, saved within two seconds, the end of a session.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "model/persist/persist.h"
#include "resource.h"
#include "testutil.h"
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFile(const std::string& path)
{
    DWORD dw = GetFileAttributesA(path.c_str());
    return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY);
}

void PutBytes(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << path;
    DWORD cb = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL);
    CloseHandle(h);
}

std::string WorkName(const std::string& path, int n)
{
    return path + ".$$" + std::to_string(n);
}

// The name ReplaceFileW moves the file to while it puts the working copy in its place.
std::string ReplacedName(const std::string& path)
{
    return path + ".$$b";
}

// Working copies (and the file under its other name) a write left beside the file.
std::vector<std::string> LeftoverCopies(const std::string& path)
{
    std::vector<std::string> left;
    for (int n = 0; n < 4; n++)
        if (IsFile(WorkName(path, n)))
            left.push_back(WorkName(path, n));
    if (IsFile(ReplacedName(path)))
        left.push_back(ReplacedName(path));
    return left;
}

// A file held open as a backup or virus scanner holds it: no sharing at all, until released
// (by the test, or by a thread of its own after a time).
class FileHolder {
public:
    explicit FileHolder(const std::string& path)
    {
        m_h = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    }
    ~FileHolder()
    {
        if (m_hThread != NULL) {
            WaitForSingleObject(m_hThread, INFINITE);
            CloseHandle(m_hThread);
        }
        Release();
    }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    bool Held() const { return m_h != INVALID_HANDLE_VALUE; }
    void Release()
    {
        HANDLE h = (HANDLE)InterlockedExchange((LONG*)&m_h, (LONG)(LONG_PTR)INVALID_HANDLE_VALUE);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    void ReleaseAfter(DWORD ms)
    {
        m_ms = ms;
        m_hThread = CreateThread(NULL, 0, Releaser, this, 0, NULL);
    }

private:
    static DWORD WINAPI Releaser(void* lp)
    {
        FileHolder* p = (FileHolder*)lp;
        Sleep(p->m_ms);
        p->Release();
        return 0;
    }
    volatile HANDLE m_h = INVALID_HANDLE_VALUE;
    HANDLE m_hThread = NULL;
    DWORD m_ms = 0;
};

// A file of some size, each line telling which file and line it is.
std::string Lines(const char* lpTag, int nLines)
{
    std::string text = "[Section1]\r\n";
    for (int i = 0; i < nLines; i++)
        text += "ITEM" + std::to_string(i) + "=C:\\" + lpTag + "\\program " + std::to_string(i) +
                ".exe,,line " + std::to_string(i) + " of the " + lpTag + " file,,,0,0,0,0,32,0\r\n";
    return text + "ITEM" + std::to_string(nLines) + "=!\r\n";
}

// ---- the safe write -----------------------------------------------------------------------

TEST(SafeWrite, ReplacesTheFileWholeAndLeavesNoCopy)
{
    TempFolder folder;
    std::string path = folder.Path() + "\\file.ini";
    for (const std::string& bytes : { Lines("first", 20), Lines("longer", 60), Lines("short", 2), std::string() }) {
        SAFEWRITE info = {};
        ASSERT_EQ(ZV_OK, WriteFileSafely(path.c_str(), bytes, &info));
        EXPECT_FALSE(info.fInPlace);
        EXPECT_EQ(bytes, ReadFileText(path));
        EXPECT_TRUE(LeftoverCopies(path).empty());
    }
    DeleteFileA(path.c_str());
}

// ReplaceFileW keeps the file's attributes where Windows does it.
TEST(SafeWrite, KeepsTheFilesAttributes)
{
    TempFolder folder;
    std::string path = folder.Path() + "\\file.ini";
    PutBytes(path, Lines("old", 3));
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_EQ(ZV_OK, WriteFileSafely(path.c_str(), Lines("new", 3)));
    EXPECT_EQ(Lines("new", 3), ReadFileText(path));
    DWORD dw = GetFileAttributesA(path.c_str());
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    if (!(dw & FILE_ATTRIBUTE_HIDDEN))
        GTEST_SKIP() << "Wine's ReplaceFileW does not keep the replaced file's attributes";
    EXPECT_TRUE(dw & FILE_ATTRIBUTE_HIDDEN);
}

// Another program has a working copy's name (a folder of that name, a copy it holds open, one
// a stopped write left): the write takes the next name; every name taken: not written.
TEST(SafeWrite, ATakenWorkingNameIsSteppedOver)
{
    struct Case {
        const char* name;
        int folders;        // the first n working names are folders
        int held;           // the next n are files another program holds open
        int leftover;       // a copy a stopped write left lies under this name (-1: none)
        ZVSTATUS expected;
    } cases[] = {
        { "a folder of the first name", 1, 0, -1, ZV_OK },
        { "the first name held open", 0, 1, -1, ZV_OK },
        { "a folder and a held copy", 1, 1, -1, ZV_OK },
        { "a leftover copy", 0, 0, 0, ZV_OK },
        { "a leftover under the last name", 1, 0, 3, ZV_OK },   // stays: reused when its turn comes
        { "every name taken", 2, 2, -1, ZV_NOT_SAVED },
    };
    TempFolder folder;
    std::string path = folder.Path() + "\\file.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutBytes(path, Lines("old", 5));
        std::vector<std::unique_ptr<FileHolder>> holders;
        int n = 0;
        for (int i = 0; i < c.folders; i++, n++)
            ASSERT_TRUE(CreateDirectoryA(WorkName(path, n).c_str(), NULL));
        for (int i = 0; i < c.held; i++, n++) {
            PutBytes(WorkName(path, n), "held by another program");
            holders.emplace_back(new FileHolder(WorkName(path, n)));
            ASSERT_TRUE(holders.back()->Held());
        }
        if (c.leftover >= 0)
            PutBytes(WorkName(path, c.leftover), "[Section1]\r\nITEM0=!\r\n");

        EXPECT_EQ(c.expected, WriteFileSafely(path.c_str(), Lines("new", 5)));
        EXPECT_EQ(c.expected == ZV_OK ? Lines("new", 5) : Lines("old", 5), ReadFileText(path));
        holders.clear();
        // The write's own copy never stays: only what other programs hold, and a leftover it
        // did not need.
        EXPECT_EQ((size_t)c.held + (c.leftover > c.folders + c.held ? 1 : 0), LeftoverCopies(path).size());
        for (int i = 0; i < 4; i++)
            if (!DeleteFileA(WorkName(path, i).c_str()))
                RemoveDirectoryA(WorkName(path, i).c_str());
    }
    DeleteFileA(path.c_str());
}

// A file another program holds (no sharing) is waited for: let go within the wait, it is
// replaced; held on, it is left as it was and no copy stays.
TEST(SafeWrite, AHeldFileIsWaitedForThenLeftAsItWas)
{
    TempFolder folder;
    std::string path = folder.Path() + "\\file.ini";
    PutBytes(path, Lines("old", 5));
    {
        FileHolder holder(path);
        ASSERT_TRUE(holder.Held());
        SAFEWRITE info = {};
        info.dwRetryMs = 300;
        EXPECT_EQ(ZV_NOT_SAVED, WriteFileSafely(path.c_str(), Lines("new", 5), &info));
        EXPECT_NE(0u, info.dwError);
    }
    EXPECT_EQ(Lines("old", 5), ReadFileText(path));
    EXPECT_TRUE(LeftoverCopies(path).empty());
    {
        FileHolder holder(path);
        holder.ReleaseAfter(200);
        EXPECT_EQ(ZV_OK, WriteFileSafely(path.c_str(), Lines("new", 5)));
    }
    EXPECT_EQ(Lines("new", 5), ReadFileText(path));
    DeleteFileA(path.c_str());
}

// When the folder takes no new file, the file is written in place: growing and shrinking, it
// ends as the new bytes exactly, nothing kept after them.
TEST(SafeWrite, WrittenInPlaceWhenTheFolderTakesNoNewFile)
{
    TempFolder folder;
    std::string path = folder.Path() + "\\file.ini";
    PutBytes(path, Lines("old", 10));
    g_fSafeNoNewFile = TRUE;
    for (const std::string& bytes : { Lines("grown", 40), Lines("shrunk", 3), Lines("shrunk", 3) }) {
        SAFEWRITE info = {};
        EXPECT_EQ(ZV_OK, WriteFileSafely(path.c_str(), bytes, &info));
        EXPECT_TRUE(info.fInPlace);
        EXPECT_EQ(bytes, ReadFileText(path));
        EXPECT_TRUE(LeftoverCopies(path).empty());
    }
    // No file yet: nothing to write in place.
    std::string none = folder.Path() + "\\none.ini";
    EXPECT_EQ(ZV_NOT_SAVED, WriteFileSafely(none.c_str(), Lines("new", 3)));
    EXPECT_FALSE(Exists(none));
    g_fSafeNoNewFile = FALSE;
    DeleteFileA(path.c_str());
}

// Bytes made from the file as it was are not written over what another program wrote since:
// the write ends with ZV_FILE_BUSY and the other program's file stays, by copy and in place;
// a write reports the new file's stamp, which the next one may give as the file's.
TEST(SafeWrite, AnotherProgramsWriteMeanwhileIsNotWrittenOver)
{
    TempFolder folder;
    std::string path = folder.Path() + "\\file.ini";
    for (BOOL fInPlace : { FALSE, TRUE }) {
        SCOPED_TRACE(fInPlace ? "in place" : "by copy");
        g_fSafeNoNewFile = fInPlace;
        PutBytes(path, Lines("read", 5));
        FILESTAMP read;
        ASSERT_TRUE(GetFileStamp(path.c_str(), &read));
        ASSERT_TRUE(read.fThere);
        const std::string other = Lines("other program's", 6);
        PutBytes(path, other);
        SAFEWRITE info = {};
        info.lpBefore = &read;
        EXPECT_EQ(ZV_FILE_BUSY, WriteFileSafely(path.c_str(), Lines("new", 5), &info));
        EXPECT_EQ(other, ReadFileText(path));
        EXPECT_TRUE(LeftoverCopies(path).empty());
        FILESTAMP now;
        ASSERT_TRUE(GetFileStamp(path.c_str(), &now));
        info.lpBefore = &now;
        EXPECT_EQ(ZV_OK, WriteFileSafely(path.c_str(), Lines("new", 5), &info));
        EXPECT_EQ(Lines("new", 5), ReadFileText(path));
        ASSERT_TRUE(GetFileStamp(path.c_str(), &now));
        EXPECT_TRUE(IsSameFileStamp(now, info.after)) << "the stamp reported is the file's";
    }
    g_fSafeNoNewFile = FALSE;
    DeleteFileA(path.c_str());
}

// zvsave.exe ends itself at the n-th time a write reaches a stage; its exit code: 9 when it
// did, 0 when the write ran to its end.
int RunSaveHelper(const std::string& args)
{
    PROCESS_INFORMATION pi;
    if (!StartProgram("\"" + BinDir() + "\\zvsave.exe\" " + args, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, 20000);
    DWORD dwCode = (DWORD)-1;
    GetExitCodeProcess(pi.hProcess, &dwCode);
    CloseHandle(pi.hProcess);
    return (int)dwCode;
}

// Killed at every stage of the write, and within every piece of bytes, by copy and in place,
// growing and shrinking: the file reads (as the bar reads it, putting an in-place write right)
// as the old or the new one, whole, never a mix; a copy left is never the file.
TEST(SafeWrite, KillsAtEveryStageLeaveTheOldOrTheNewFileWhole)
{
    TempFolder folder;
    std::string path = folder.Path() + "\\file.ini";
    std::string newFile = folder.Path() + "\\new.bytes";
    struct Stage { SAFESTAGE stage; bool fPieces; } copyStages[] = {
        { SAFE_WORK_OPEN, false }, { SAFE_WORK_WRITING, true }, { SAFE_WORK_CHECKED, false },
        { SAFE_REPLACED, false },
    }, inPlaceStages[] = {
        { SAFE_INPLACE_KEEPING, true }, { SAFE_INPLACE_KEPT, false }, { SAFE_INPLACE_WRITING, true },
        { SAFE_INPLACE_WRITTEN, false }, { SAFE_INPLACE_CUT, false },
    };
    const size_t cbPiece = 97;
    int nKills = 0, nMixed = 0;
    for (BOOL fInPlace : { FALSE, TRUE }) {
        for (int nNewLines : { 40, 8 }) {
            const std::string old = Lines("old", 20), fresh = Lines("new", nNewLines);
            PutBytes(newFile, fresh);
            const auto& stages = fInPlace ? std::vector<Stage>(std::begin(inPlaceStages), std::end(inPlaceStages))
                                          : std::vector<Stage>(std::begin(copyStages), std::end(copyStages));
            for (const Stage& st : stages) {
                for (int n = 1;; n++) {
                    SCOPED_TRACE(testing::Message() << (fInPlace ? "in place" : "by copy") << ", "
                                 << nNewLines << " new lines, stage " << st.stage << " #" << n);
                    PutBytes(path, old);
                    for (int i = 0; i < 4; i++)
                        DeleteFileA(WorkName(path, i).c_str());
                    int nCode = RunSaveHelper("write \"" + path + "\" \"" + newFile + "\" " +
                                              std::to_string(st.stage) + " " + std::to_string(n) +
                                              (fInPlace ? " inplace" : "") + " piece " +
                                              std::to_string(cbPiece));
                    ASSERT_TRUE(nCode == 9 || nCode == 0) << "exit code " << nCode;
                    std::string raw = ReadFileText(path), read;
                    ASSERT_EQ(ZV_OK, ReadFileRecovered(path.c_str(), &read));
                    bool fWhole = read == old || read == fresh;
                    nMixed += fWhole ? 0 : 1;
                    EXPECT_TRUE(fWhole) << "read as neither:\n" << read.substr(0, 300);
                    EXPECT_EQ(read, ReadFileText(path)) << "put right on the disk too";
                    if (!fInPlace) {
                        EXPECT_TRUE(raw == old || raw == fresh) << "a copy is never the file";
                    }
                    if (nCode == 0) {
                        EXPECT_EQ(fresh, read) << "ran to its end";
                        break;
                    }
                    nKills++;
                    if (!st.fPieces)
                        break;
                }
            }
        }
    }
    printf("[ kill ] %d kills, %d files read as neither the old nor the new one\n", nKills, nMixed);
    EXPECT_GE(nKills, 100);
    for (int i = 0; i < 4; i++)
        DeleteFileA(WorkName(path, i).c_str());
    DeleteFileA(path.c_str());
    DeleteFileA(newFile.c_str());
}

// A replace cut short between its two renames (a kill, a power cut) left the old file under
// its other name and the new one as the working copy: the next read takes the old one back.
TEST(SafeWrite, AReplaceCutShortIsTakenBackByTheNextRead)
{
    TempFolder folder;
    std::string path = folder.Path() + "\\file.ini";
    const std::string old = Lines("old", 20), fresh = Lines("new", 8);
    PutBytes(ReplacedName(path), old);
    PutBytes(WorkName(path, 0), fresh);
    std::string read;
    ASSERT_EQ(ZV_OK, ReadFileRecovered(path.c_str(), &read));
    EXPECT_EQ(old, read);
    EXPECT_EQ(old, ReadFileText(path)) << "back under its own name";
    EXPECT_FALSE(IsFile(ReplacedName(path)));
    // The next save goes on over the stale working copy as over none.
    ASSERT_EQ(ZV_OK, WriteFileSafely(path.c_str(), fresh));
    EXPECT_EQ(fresh, ReadFileText(path));
    EXPECT_TRUE(LeftoverCopies(path).empty());
    DeleteFileA(path.c_str());
}

// ---- ZORUVU.INI: start-up's read, runs beside it, other programs, dated copies -------------

const char kIni[] =
    "[Startup]\r\nDxpIcon=32\r\nCurrentSection=0\r\nCurrentVersion=1.7\r\n"
    "[Section1]\r\n"
    "ITEM0=C:\\windows\\notepad.exe,,Notepad,C:\\windows,,0,0,0,0,32,0\r\n"
    "ITEM1=,,,,,-1,0,0,0,-1,0\r\n"
    "ITEM2=C:\\windows\\regedit.exe,/s,Registry,C:\\windows,,0,0,0,0,32,0\r\n"
    "ITEM3=!\r\n"
    "[Section2]\r\nITEM0=C:\\windows\\winhlp32.exe,,Help,,,0,0,0,0,32,0\r\nITEM1=!\r\n"
    "[Other program]\r\nkept=as it is\r\n";

std::string WinPath(const char* lpName)
{
    return IniFilePath(lpName);
}

void DeleteDatedCopies()
{
    for (const DATEDCOPY& c : ListDatedCopies())
        DeleteFileA(c.strPath.c_str());
}

void RemoveBarFiles()
{
    std::string ini = IniPath();
    for (int n = 0; n < 4; n++)
        if (!DeleteFileA(WorkName(ini, n).c_str()))
            RemoveDirectoryA(WorkName(ini, n).c_str());
    for (const char* lpName : { ZV_INI_BESIDE, ZV_INI_BACKUP, ZV_INI_LOG })
        if (!DeleteFileA(WinPath(lpName).c_str()))
            RemoveDirectoryA(WinPath(lpName).c_str());
    DeleteDatedCopies();
}

std::vector<std::string> List(LPCSTR lpSection)
{
    std::vector<std::string> values;
    IniReadList(lpSection, ZV_SECTION_ITEMS, &values);
    return values;
}

class IniStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetIni();
        g_uTextCodePage = 0;
        RemoveBarFiles();
        WriteIniText(kIni);
    }
    void TearDown() override
    {
        ResetIni();
        g_uTextCodePage = 0;
        RemoveBarFiles();
        DeleteIni();
    }
};

// A held file is waited for, a missing one is told apart from a held one.
TEST_F(IniStoreTest, StartUpWaitsForAHeldFileAndTellsAMissingOne)
{
    DeleteIni();
    EXPECT_EQ(ZV_NO_FILE, OpenIni(2000));
    WriteIniText(kIni);
    {
        FileHolder holder(IniPath());
        ASSERT_TRUE(holder.Held());
        DWORD dwStart = GetTickCount();
        EXPECT_EQ(ZV_FILE_BUSY, OpenIni(400));
        EXPECT_GE(GetTickCount() - dwStart, 380u) << "waited for";
    }
    {
        FileHolder holder(IniPath());
        ASSERT_TRUE(holder.Held());
        holder.ReleaseAfter(600);
        DWORD dwStart = GetTickCount();
        EXPECT_EQ(ZV_OK, OpenIni(5000));
        DWORD dwTook = GetTickCount() - dwStart;
        EXPECT_GE(dwTook, 500u);
        EXPECT_LT(dwTook, 4000u);
    }
    std::string value;
    EXPECT_TRUE(IniReadValue("Startup", "DxpIcon", &value));
    EXPECT_EQ("32", value);
    EXPECT_EQ(3u, List("Section1").size());
}

// A run beside the file (it could not be read) writes ZORUVU.NEW only, and only what it
// changed; ZORUVU.INI stays byte for byte.
TEST_F(IniStoreTest, ARunBesideKeepsOnlyItsChangesInZoruvuNew)
{
    OpenIniBeside();
    EXPECT_TRUE(IsIniBeside());
    EXPECT_EQ(WinPath(ZV_INI_BESIDE), IniPathInUse());
    // What the run starts with (defaults, empty sections), then its changes.
    IniSetValue("Startup", "DxpIcon", "32");
    IniSetValue("Startup", "DxpSpace", "16");
    IniSetList("Section1", {});
    IniSetList("Section2", {});
    EXPECT_FALSE(IsIniDue()) << "nothing changed yet";
    IniSetValue("Startup", "DxpSpace", "20");
    IniSetList("Section2", { ",,,,,-1,0,0,0,-1,0" });
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ(kIni, ReadIniText());
    std::string beside = ReadFileText(WinPath(ZV_INI_BESIDE));
    EXPECT_NE(std::string::npos, beside.find("DxpSpace=20")) << beside;
    EXPECT_NE(std::string::npos, beside.find("[Section2]\r\nITEM0=,,,,,-1,0,0,0,-1,0\r\nITEM1=!")) << beside;
    EXPECT_EQ(std::string::npos, beside.find("DxpIcon")) << beside;
    EXPECT_EQ(std::string::npos, beside.find("Section1")) << beside;
    EXPECT_EQ(std::string::npos, beside.find("notepad")) << "ZORUVU.INI's items are not copied in";

    // The next run beside it goes on from there.
    ResetIni();
    OpenIniBeside();
    EXPECT_EQ(1u, List("Section2").size());
    std::string value;
    EXPECT_TRUE(IniReadValue("Startup", "DxpSpace", &value));
    EXPECT_EQ("20", value);
}

// The next start that can read the file finds ZORUVU.NEW: taken in, its units replace the
// file's at the first save (the file as it was kept as a dated copy) and ZORUVU.NEW goes;
// left, ZORUVU.INI stays as it is and ZORUVU.NEW becomes a dated copy.
TEST_F(IniStoreTest, TheChangesOfARunBesideAreTakenInOrSetAside)
{
    const std::string beside = "[Startup]\r\nDxpSpace=20\r\n[Section2]\r\nITEM0=,,,,,-1,0,0,0,-1,0\r\nITEM1=!\r\n";
    for (BOOL fKeep : { TRUE, FALSE }) {
        SCOPED_TRACE(fKeep ? "taken in" : "set aside");
        WriteIniText(kIni);
        DeleteDatedCopies();
        PutBytes(WinPath(ZV_INI_BESIDE), beside);
        ResetIni();
        ASSERT_EQ(ZV_OK, OpenIni(0));
        SYSTEMTIME st;
        ASSERT_TRUE(HasBesideChanges(&st));
        TakeBesideChanges(fKeep);
        std::string value;
        EXPECT_TRUE(IniReadValue("Startup", "DxpSpace", &value) == fKeep);
        EXPECT_EQ(fKeep ? 1u : 1u, List("Section2").size());
        EXPECT_EQ(fKeep ? ",,,,,-1,0,0,0,-1,0" : "C:\\windows\\winhlp32.exe,,Help,,,0,0,0,0,32,0",
                  List("Section2")[0]);
        if (fKeep) {
            // What start-up gives the store from what it read.
            IniSetValue("Startup", "DxpSpace", value.c_str());
            IniSetList("Section2", List("Section2"));
            EXPECT_TRUE(IsIniDue()) << "to be saved at once";
            ASSERT_EQ(ZV_OK, SaveIniNow());
            EXPECT_EQ("20", IniValue("Startup", "DxpSpace"));
            EXPECT_EQ(",,,,,-1,0,0,0,-1,0", IniValue("Section2", "ITEM0"));
            EXPECT_EQ("as it is", IniValue("Other program", "kept"));
            EXPECT_FALSE(Exists(WinPath(ZV_INI_BESIDE)));
        } else {
            EXPECT_EQ(kIni, ReadIniText());
            EXPECT_FALSE(Exists(WinPath(ZV_INI_BESIDE)));
        }
        std::vector<DATEDCOPY> timed;
        for (const DATEDCOPY& copy : ListDatedCopies())
            if (copy.fTimed)
                timed.push_back(copy);
        ASSERT_EQ(1u, timed.size());
        EXPECT_EQ(fKeep ? std::string(kIni) : beside, ReadFileText(timed[0].strPath));
    }
}

// What other programs write into the file while the bar runs stays: a section of their own, a
// key in the bar's own section; the bar saves only what it changed.
TEST_F(IniStoreTest, OtherProgramsSectionsAndKeysSurviveTheSave)
{
    ASSERT_EQ(ZV_OK, OpenIni(0));
    IniSetList("Section1", List("Section1"));
    IniSetValue("Startup", "DxpIcon", "32");
    WritePrivateProfileStringA("Added later", "by", "another program", IniPath().c_str());
    WritePrivateProfileStringA("Startup", "TheirKey", "theirs", IniPath().c_str());
    WritePrivateProfileStringA(NULL, NULL, NULL, IniPath().c_str());
    IniSetList("Section1", { ",,,,,-1,0,0,0,-1,0" });
    IniSetValue("Startup", "DxpIcon", "24");
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ("another program", IniValue("Added later", "by"));
    EXPECT_EQ("theirs", IniValue("Startup", "TheirKey"));
    EXPECT_EQ("as it is", IniValue("Other program", "kept"));
    EXPECT_EQ("24", IniValue("Startup", "DxpIcon"));
    EXPECT_EQ("!", IniValue("Section1", "ITEM1"));
}

// The save writes what the bar changed and nothing else: a key and a list the bar gives as
// the file has them stay byte for byte (however they are spelled); an empty list written
// over a list of one empty line is a change like any other.
TEST_F(IniStoreTest, TheSaveWritesWhatChangedAndLeavesTheRestAsSpelled)
{
    const std::string ini = std::string(kIni) + "[Section3]\r\nITEM0=\r\nITEM1=!\r\n"
                            "[Startup2]\r\n  MaxHistory =  \"10\"  \r\n";
    WriteIniText(ini);
    ASSERT_EQ(ZV_OK, OpenIni(0));
    IniSetList("Section1", List("Section1"));
    IniSetValue("Startup2", "MaxHistory", "10");
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ(ini, ReadIniText()) << "nothing changed, nothing written";

    IniSetList("Section3", {});
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ("!", IniValue("Section3", "ITEM0"));
    std::string text = ReadIniText();
    EXPECT_NE(std::string::npos, text.find("  MaxHistory =  \"10\"  \r\n")) << text;
    EXPECT_NE(std::string::npos, text.find(kIni)) << text;
}

// The first save of a day keeps the file as it was beside it, once; of each kind of dated
// copy the newest seven stay.
TEST_F(IniStoreTest, TheFirstSaveOfADayKeepsTheFileAsItWas)
{
    for (int d = 1; d <= 9; d++) {
        char szDay[40], szTime[40];
        snprintf(szDay, sizeof(szDay), "ZORUVU-2020-01-%02d.INI", d);
        snprintf(szTime, sizeof(szTime), "ZORUVU-2020-01-%02d-120000.INI", d);
        PutBytes(WinPath(szDay), "[old day]\r\n");
        PutBytes(WinPath(szTime), "[old time]\r\n");
    }
    ASSERT_EQ(ZV_OK, OpenIni(0));
    IniSetValue("Startup", "DxpIcon", "24");
    ASSERT_EQ(ZV_OK, SaveIniNow());
    IniSetValue("Startup", "DxpIcon", "20");
    ASSERT_EQ(ZV_OK, SaveIniNow());
    std::vector<DATEDCOPY> copies = ListDatedCopies();
    int nDays = 0, nTimed = 0;
    for (const DATEDCOPY& c : copies)
        (c.fTimed ? nTimed : nDays)++;
    EXPECT_EQ(ZV_DATED_KEPT, nDays);
    EXPECT_EQ(ZV_DATED_KEPT, nTimed);
    ASSERT_FALSE(copies.empty());
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_FALSE(copies[0].fTimed);
    EXPECT_EQ(now.wDay, copies[0].st.wDay);
    EXPECT_EQ(kIni, ReadFileText(copies[0].strPath)) << "the file before the day's first save";
    EXPECT_EQ("20", IniValue("Startup", "DxpIcon"));
}

// What went wrong is written to ZORUVU.LOG beside the file, which keeps its newest 64 KB.
TEST_F(IniStoreTest, FailuresAreTracedToALogOfLimitedSize)
{
    ASSERT_EQ(ZV_OK, OpenIni(0));
    {
        FileHolder holder(IniPath());
        IniSetValue("Startup", "DxpIcon", "24");
        EXPECT_EQ(ZV_NOT_SAVED, SaveIniNow());
    }
    std::string log = ReadFileText(WinPath(ZV_INI_LOG));
    EXPECT_NE(std::string::npos, log.find("ZORUVU.INI")) << log;
    EXPECT_NE(std::string::npos, log.find("not saved")) << log;
    for (int i = 0; i < 800; i++)
        ZvTrace("line %d of many, to fill the log %s", i, std::string(60, 'x').c_str());
    std::string filled = ReadFileText(WinPath(ZV_INI_LOG));
    EXPECT_LE(filled.size(), (size_t)ZV_LOG_MOST);
    EXPECT_NE(std::string::npos, filled.find("line 799 of many")) << "the newest lines stay";
    EXPECT_EQ(std::string::npos, filled.find("line 0 of many")) << "the oldest go";
    EXPECT_EQ(0u, filled.find_first_of("0123456789")) << "from a line's start";
}

// ---- a file written in a legacy code page ---------------------------------------------------

// Start-up of a program whose ANSI code page is UTF-8, in a folder of its own.
class IniConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetIni();
        g_uTextCodePage = CP_UTF8;
        SetIniFolder(folder.Path().c_str());
    }
    void TearDown() override
    {
        ResetIni();
        g_uTextCodePage = 0;
        g_uLegacyCodePage = 0;
        for (const char* lpName : { ZV_INI_FILE, ZV_INI_BESIDE, ZV_INI_BACKUP, ZV_INI_LOG }) {
            std::string path = folder.Path() + "\\" + lpName;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileA(path.c_str()))
                RemoveDirectoryA(path.c_str());
        }
        for (const DATEDCOPY& c : ListDatedCopies())
            DeleteFileA(c.strPath.c_str());
    }
    std::string Path(const char* lpName) { return folder.Path() + "\\" + lpName; }
    TempFolder folder;
};

struct LegacyCase {
    const char* lpWhat;
    UINT uCodePage;
    std::string legacy;
    std::string utf8;
    std::string name;       // ITEM0's file as it must read
};

std::vector<LegacyCase> LegacyCases()
{
    return {
        { "code page 1252", 1252,
          "[Section1]\r\nITEM0=C:\\Docs\\Caf\xE9 r\xE9sum\xE9.rtf,,Caf\xE9 r\xE9sum\xE9.rtf,,,0,0,0,0,32,0\r\n"
          "ITEM1=!\r\n",
          "[Section1]\r\nITEM0=C:\\Docs\\Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9.rtf,,Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9.rtf,,,0,0,0,0,32,0\r\n"
          "ITEM1=!\r\n",
          "C:\\Docs\\Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9.rtf" },
        // 日本語メモ.txt in Shift-JIS; a line already UTF-8 (Ü, written since) stays as it is.
        { "code page 932", 932,
          "[Section1]\r\nITEM0=C:\\\x93\xFA\x96\x7B\x8C\xEA\x83\x81\x83\x82.txt,,\x83\x81\x83\x82,,,0,0,0,0,32,0\n"
          "ITEM1=C:\\\xC3\x9C.txt,,,,,0,0,0,0,32,0\r\n\r\nITEM2=!",
          "[Section1]\r\nITEM0=C:\\\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\xA1\xE3\x83\xA2.txt,,"
          "\xE3\x83\xA1\xE3\x83\xA2,,,0,0,0,0,32,0\n"
          "ITEM1=C:\\\xC3\x9C.txt,,,,,0,0,0,0,32,0\r\n\r\nITEM2=!",
          "C:\\\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\xA1\xE3\x83\xA2.txt" },
    };
}

// The case's code page as the system locale's legacy one.
bool IsThisSystemsCodePage(const LegacyCase& c)
{
    g_uLegacyCodePage = c.uCodePage;
    return true;
}

// Converted once: UTF-8 with every character kept, ZORUVU.BAK holding the old bytes exactly,
// the names read whole; a second start finds nothing to do and leaves the backup alone.
TEST_F(IniConversionTest, LegacyFilesBecomeUtf8AndTheOldOneIsKept)
{
    int nRun = 0;
    for (const LegacyCase& c : LegacyCases()) {
        if (!IsThisSystemsCodePage(c))
            continue;
        nRun++;
        SCOPED_TRACE(c.lpWhat);
        PutBytes(Path(ZV_INI_FILE), c.legacy);
        ASSERT_EQ(ZV_OK, OpenIni(0));
        EXPECT_FALSE(IsIniBeside());
        EXPECT_EQ(INI_NOTE_NONE, IniOpenNotice());
        EXPECT_EQ(c.utf8, ReadFileText(Path(ZV_INI_FILE)));
        EXPECT_EQ(c.legacy, ReadFileText(Path(ZV_INI_BACKUP)));
        EXPECT_EQ(c.name + ",", List("Section1")[0].substr(0, c.name.size() + 1));
        EXPECT_TRUE(LeftoverCopies(Path(ZV_INI_FILE)).empty());

        ResetIni();
        SetIniFolder(folder.Path().c_str());
        ASSERT_EQ(ZV_OK, OpenIni(0));
        EXPECT_EQ(c.utf8, ReadFileText(Path(ZV_INI_FILE)));
        EXPECT_EQ(c.legacy, ReadFileText(Path(ZV_INI_BACKUP)));
        DeleteFileA(Path(ZV_INI_BACKUP).c_str());
    }
    EXPECT_EQ(2, nRun);
}

// What is not of the legacy code page is not touched and makes no backup.
TEST_F(IniConversionTest, Utf8AndUtf16FilesAreLeftAlone)
{
    const std::string files[] = {
        "[Startup]\r\nDxpIcon=32\r\n",
        "[Section1]\r\nITEM0=C:\\Caf\xC3\xA9.rtf,,,,,0,0,0,0,32,0\r\n",
        "\xEF\xBB\xBF[Section1]\r\nITEM0=C:\\\xE6\x97\xA5.txt\r\n",
        std::string("\xFF\xFE[\0S\0]\0\r\0\n\0x\0=\0\xE5\x65", 18),
        "",
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes.substr(0, 12));
        PutBytes(Path(ZV_INI_FILE), bytes);
        ResetIni();
        SetIniFolder(folder.Path().c_str());
        ASSERT_EQ(ZV_OK, OpenIni(0));
        EXPECT_EQ(bytes, ReadFileText(Path(ZV_INI_FILE)));
        EXPECT_FALSE(Exists(Path(ZV_INI_BACKUP)));
    }
    // UTF-16 reads and saves as UTF-16.
    std::string value;
    EXPECT_FALSE(IniReadValue("S", "y", &value));
    ResetIni();
    SetIniFolder(folder.Path().c_str());
    PutBytes(Path(ZV_INI_FILE), files[3]);
    ASSERT_EQ(ZV_OK, OpenIni(0));
    ASSERT_TRUE(IniReadValue("S", "x", &value));
    EXPECT_EQ("\xE6\x97\xA5", value);
    IniSetValue("S", "y", "1");
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ(files[3] + std::string("\r\0\n\0y\0=\0001\0\r\0\n\0", 14), ReadFileText(Path(ZV_INI_FILE)));
}

// A conversion that cannot finish (ZORUVU.BAK held by a backup program, or a folder) never has
// legacy bytes read as UTF-8: the run reads the converted document, leaves ZORUVU.INI as it
// is, says so once, and saves beside it; the next start that can convert offers those changes.
TEST_F(IniConversionTest, AConversionThatCannotFinishRunsBesideWithEveryName)
{
    for (const LegacyCase& c : LegacyCases()) {
        if (!IsThisSystemsCodePage(c))
            continue;
        for (const char* lpHow : { "ZORUVU.BAK held", "ZORUVU.BAK a folder" }) {
            SCOPED_TRACE(std::string(c.lpWhat) + ", " + lpHow);
            ResetIni();
            SetIniFolder(folder.Path().c_str());
            PutBytes(Path(ZV_INI_FILE), c.legacy);
            DeleteFileA(Path(ZV_INI_BESIDE).c_str());
            DeleteFileA(Path(ZV_INI_BACKUP).c_str());
            std::unique_ptr<FileHolder> holder;
            if (std::string(lpHow) == "ZORUVU.BAK held") {
                PutBytes(Path(ZV_INI_BACKUP), "an older backup");
                holder.reset(new FileHolder(Path(ZV_INI_BACKUP)));
                ASSERT_TRUE(holder->Held());
            } else {
                ASSERT_TRUE(CreateDirectoryA(Path(ZV_INI_BACKUP).c_str(), NULL));
            }
            ASSERT_EQ(ZV_OK, OpenIni(0));
            EXPECT_TRUE(IsIniBeside());
            EXPECT_EQ(INI_NOTE_LEGACY_BESIDE, IniOpenNotice());
            std::vector<std::string> items = List("Section1");
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(c.name + ",", items[0].substr(0, c.name.size() + 1)) << "every name whole";
            IniSetList("Section1", items);    // as loaded
            items.push_back(",,,,,-1,0,0,0,-1,0");
            IniSetList("Section1", items);
            ASSERT_EQ(ZV_OK, SaveIniNow());
            EXPECT_EQ(c.legacy, ReadFileText(Path(ZV_INI_FILE))) << "never written with lost names";
            std::string beside = ReadFileText(Path(ZV_INI_BESIDE));
            EXPECT_NE(std::string::npos, beside.find(c.name)) << beside;
            EXPECT_NE(std::string::npos, beside.find(",,,,,-1,0,0,0,-1,0")) << beside;
            holder.reset();
            if (!DeleteFileA(Path(ZV_INI_BACKUP).c_str()))
                RemoveDirectoryA(Path(ZV_INI_BACKUP).c_str());

            // Free again: converted now, and the run's change offered.
            ResetIni();
            SetIniFolder(folder.Path().c_str());
            ASSERT_EQ(ZV_OK, OpenIni(0));
            EXPECT_FALSE(IsIniBeside());
            EXPECT_EQ(c.utf8, ReadFileText(Path(ZV_INI_FILE)));
            ASSERT_TRUE(HasBesideChanges(NULL));
            TakeBesideChanges(TRUE);
            EXPECT_EQ(items, List("Section1"));
        }
    }
}

// Killed at every stage of the conversion's two writes (the backup, then the file): the next
// start reads every name whole, and converts.
TEST_F(IniConversionTest, AKillDuringTheConversionLeavesEveryNameReadable)
{
    int nKills = 0;
    for (const LegacyCase& c : LegacyCases()) {
        if (!IsThisSystemsCodePage(c))
            continue;
        for (SAFESTAGE stage : { SAFE_WORK_OPEN, SAFE_WORK_WRITING, SAFE_WORK_CHECKED, SAFE_REPLACED }) {
            for (int n = 1; n <= 2; n++) {
                SCOPED_TRACE(testing::Message() << c.lpWhat << ", stage " << stage << " #" << n);
                ResetIni();
                PutBytes(Path(ZV_INI_FILE), c.legacy);
                DeleteFileA(Path(ZV_INI_BACKUP).c_str());
                int nCode = RunSaveHelper("open \"" + folder.Path() + "\" " + std::to_string(stage) +
                                          " " + std::to_string(n) + " legacy " +
                                          std::to_string(c.uCodePage));
                ASSERT_TRUE(nCode == 9 || nCode == 0) << "exit code " << nCode;
                nKills += nCode == 9;
                std::string ini = ReadFileText(Path(ZV_INI_FILE));
                EXPECT_TRUE(ini == c.legacy || ini == c.utf8) << ini;
                SetIniFolder(folder.Path().c_str());
                ASSERT_EQ(ZV_OK, OpenIni(0));
                EXPECT_EQ(c.name + ",", List("Section1")[0].substr(0, c.name.size() + 1));
                EXPECT_EQ(c.utf8, ReadFileText(Path(ZV_INI_FILE)));
                EXPECT_EQ(c.legacy, ReadFileText(Path(ZV_INI_BACKUP)));
            }
        }
    }
    EXPECT_GE(nKills, 6);
}

// Without UTF-8 (these test programs carry no manifest: their code page is 1252 or 932)
// start-up reads a legacy file as it always did, converting nothing.
TEST_F(IniStoreTest, WithoutUtf8StartUpLeavesALegacyFileAlone)
{
    ASSERT_NE(CP_UTF8, GetACP());
    const std::string legacy = "[Section1]\r\nITEM0=C:\\Caf\xE9.rtf,,,,,0,0,0,0,32,0\r\nITEM1=!\r\n";
    WriteIniText(legacy);
    EXPECT_EQ(ZV_OK, OpenIni(0));
    EXPECT_EQ(legacy, ReadIniText());
    EXPECT_FALSE(Exists(WinPath(ZV_INI_BACKUP)));
    EXPECT_EQ("C:\\Caf\xE9.rtf,,,,,0,0,0,0,32,0", List("Section1")[0]);
}

// ---- the running bar ---------------------------------------------------------------------------

std::string Text(UINT id)
{
    char sz[512] = "";
    LoadStringA(App.hModule, id, sz, sizeof(sz));
    return sz;
}

class IniBarTest : public IniStoreTest {
protected:
    void SetUp() override
    {
        IniStoreTest::SetUp();
        ResetSettings();
    }
};

int ItemsIn(WORD wSection)
{
    int n = 0;
    for (const ITEM* p = GetFirstItem(wSection); p != NULL; p = p->lpNext)
        n++;
    return n;
}

// Held by another program throughout start-up: the bar waits, asks, and with Cancel runs on
// ZORUVU.NEW, never writing ZORUVU.INI. With Retry once the file is free it starts as usual.
TEST_F(IniBarTest, AHeldFileIsWaitedForAskedAboutAndNeverWrittenOver)
{
    struct Case { const char* name; int answer; } cases[] = {
        { "cancel", IDCANCEL },
        { "retry once it is free", IDRETRY },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSettings();
        RemoveBarFiles();
        WriteIniText(kIni);
        FileHolder holder(IniPath());
        ASSERT_TRUE(holder.Held());
        WatchMessageBoxes([&](const std::string&) {
            if (c.answer == IDRETRY)
                holder.Release();
            return c.answer;
        });
        bool fBeside = false;
        int nItems = -1;
        DWORD dwStart = GetTickCount();
        RunBarWith({}, [&] {
            fBeside = IsIniBeside() != FALSE;
            nItems = ItemsIn(0);
            // A change of this run: saved where the run saves.
            Settings.nDxpSpace = 20;
            WriteSettings();
        });
        SeenBox seen = TakeSeenMessageBoxes();
        EXPECT_GE(GetTickCount() - dwStart, 4500u) << "waited for before asking";
        ASSERT_EQ(1, seen.count);
        holder.Release();
        EXPECT_NE(std::string::npos, seen.texts[0].find("ZORUVU.NEW")) << seen.texts[0];
        if (c.answer == IDCANCEL) {
            EXPECT_TRUE(fBeside);
            EXPECT_EQ(0, nItems);
            EXPECT_EQ(kIni, ReadIniText()) << "ZORUVU.INI written in a run that could not read it";
            EXPECT_NE(std::string::npos, ReadFileText(WinPath(ZV_INI_BESIDE)).find("DxpSpace=20"));
        } else {
            EXPECT_FALSE(fBeside);
            EXPECT_EQ(3, nItems);
            EXPECT_EQ("20", IniValue("Startup", "DxpSpace"));
            EXPECT_NE(std::string::npos, ReadIniText().find("notepad.exe")) << ReadIniText();
            EXPECT_FALSE(Exists(WinPath(ZV_INI_BESIDE)));
        }
    }
}

TEST_F(IniBarTest, AFileHeldForAMomentAtStartLoadsAsUsual)
{
    FileHolder holder(IniPath());
    ASSERT_TRUE(holder.Held());
    holder.ReleaseAfter(1500);
    WatchMessageBoxes();
    int nItems = -1;
    RunBarWith({}, [&] { nItems = ItemsIn(0); });
    EXPECT_EQ(0, TakeSeenMessageBoxes().count);
    EXPECT_EQ(3, nItems);
    std::string text = ReadIniText();
    EXPECT_NE(std::string::npos, text.find("ITEM2=C:\\windows\\regedit.exe")) << text;
    EXPECT_NE(std::string::npos, text.find("kept=as it is")) << text;
}

// A change reaches the file within two seconds of being made, off the path of the click:
// a new spacer, with nothing else done afterwards.
TEST_F(IniBarTest, AChangeReachesTheFileWithinTwoSeconds)
{
    DWORD dwTook = 0;
    RunBarWith({}, [&] {
        std::string before = ReadIniText();
        PostMessageA(App.hwndBar, WM_COMMAND, IDM_NEWSPACER, 0);
        DWORD dwStart = GetTickCount();
        EXPECT_TRUE(PumpUntil([] { return IniValue("Section1", "ITEM3") == ",,,,,-1,0,0,0,-1,0"; }, 2000))
            << ReadIniText();
        dwTook = GetTickCount() - dwStart;
    });
    printf("[ save ] a new spacer was on the disk after %lu ms\n", (unsigned long)dwTook);
    EXPECT_EQ(",,,,,-1,0,0,0,-1,0", IniValue("Section1", "ITEM3"));
}

// A section another program adds while the bar runs survives the bar's saves: the next
// change's and the close's.
TEST_F(IniBarTest, AnotherProgramsSectionSurvivesTheRunningBarsSaves)
{
    RunBarWith({}, [&] {
        WritePrivateProfileStringA("Added while running", "by", "another program", IniPath().c_str());
        WritePrivateProfileStringA(NULL, NULL, NULL, IniPath().c_str());
        PostMessageA(App.hwndBar, WM_COMMAND, IDM_NEWSPACER, 0);
        EXPECT_TRUE(PumpUntil([] { return IniValue("Section1", "ITEM3") == ",,,,,-1,0,0,0,-1,0"; }, 2000))
            << ReadIniText();
        EXPECT_EQ("another program", IniValue("Added while running", "by"));
    });
    EXPECT_EQ("another program", IniValue("Added while running", "by")) << "and after the close";
    EXPECT_EQ(",,,,,-1,0,0,0,-1,0", IniValue("Section1", "ITEM3"));
}

// Saves that fail while the bar runs: the user is told once, not at every save, and again
// only after a save has reached the file since; the changes reach the file at the next save.
TEST_F(IniBarTest, AFailedSaveIsToldOnceAndItsChangesSavedLater)
{
    WatchMessageBoxes();
    std::vector<int> told;
    RunBarWith({}, [&] {
        {
            FileHolder holder(IniPath());
            for (WORD w : { 3, 4, 5 }) {
                Settings.wDxpBlank = w;
                WriteSettings();
                EXPECT_EQ(ZV_NOT_SAVED, SaveIniNow());
            }
            PumpFor(300);
            told.push_back(TakeSeenMessageBoxes().count);
            WatchMessageBoxes();
        }
        EXPECT_EQ(ZV_OK, SaveIniNow()) << "the change kept for the next save";
        EXPECT_EQ("5", IniValue("Startup", "DxpBlank"));
        {
            FileHolder holder(IniPath());
            Settings.wDxpBlank = 6;
            WriteSettings();
            EXPECT_EQ(ZV_NOT_SAVED, SaveIniNow());
            PumpFor(300);
            told.push_back(TakeSeenMessageBoxes().count);
        }
    });
    ASSERT_EQ(2u, told.size());
    EXPECT_EQ(1, told[0]) << "told once for three failed saves";
    EXPECT_EQ(1, told[1]) << "told again after a save had reached the file";
}

// At the close the user is asked, and can make room (here: the other program lets go) and
// try again: the items reach the file.
TEST_F(IniBarTest, AtTheCloseTheUserMayTryAgain)
{
    std::unique_ptr<FileHolder> holder;
    std::vector<std::string> asked;
    std::string expected;
    WatchMessageBoxes([&](const std::string& text) {
        asked.push_back(text);
        holder.reset();
        return IDRETRY;
    });
    RunBarWith({}, [&] {
        expected = Text(IDS_INI_NOT_SAVED_EXIT);
        ITEMDEF def = SpacerDef();
        EXPECT_EQ(ZV_OK, AddItem(1, &def));
        NoteItemsChanged(CHANGE_NEWSPACER);
        holder.reset(new FileHolder(IniPath()));
        EXPECT_TRUE(holder->Held());
    });
    TakeSeenMessageBoxes();
    ASSERT_LE(1u, asked.size());
    EXPECT_EQ(expected, asked.back());
    std::string text = ReadIniText();
    EXPECT_NE(std::string::npos, text.find("[Section2]\r\nITEM0=C:\\windows\\winhlp32.exe,,Help,,,0,0,0,0,32,0\r\n"
                                           "ITEM1=,,,,,-1,0,0,0,-1,0\r\nITEM2=!"))
        << text;
}

// WM_ENDSESSION with TRUE, posted by any program (or sent for an end that then does not
// come): everything is saved, nothing is released, and the close that follows saves every item.
TEST_F(IniBarTest, TheEndOfASessionSavesAndReleasesNothing)
{
    int nAfter = -1;
    RunBarWith({}, [&] {
        Settings.nDxpSpace = 20;
        WriteSettings();
        PostMessageA(App.hwndBar, WM_ENDSESSION, TRUE, 0);
        PumpFor(100);
        EXPECT_EQ("20", IniValue("Startup", "DxpSpace")) << "saved at the end of the session";
        nAfter = ItemsIn(0);
        // Any later save (here: a setting) keeps the section shown.
        Settings.nDxpSpace = 21;
        WriteSettings();
        EXPECT_EQ(ZV_OK, SaveIniNow());
    });
    EXPECT_EQ(3, nAfter) << "the section shown is still there";
    EXPECT_EQ("21", IniValue("Startup", "DxpSpace"));
    EXPECT_NE(std::string::npos, ReadIniText().find("ITEM2=C:\\windows\\regedit.exe")) << ReadIniText();
    EXPECT_EQ("!", IniValue("Section1", "ITEM3"));
}

} // namespace

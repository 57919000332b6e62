// ZORUVU.INI read and saved so that nothing the user arranged is lost: a file another program
// holds at start is waited for and never taken for an empty one; a save that does not reach
// the file whole leaves it as it was, through whatever working copy can be made; the user is
// told once, and the changes are saved at the next chance.
#include <gtest/gtest.h>
#include "app/app.h"
#include "items/items.h"
#include "resource.h"
#include "testutil.h"
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string WinPath(const char* lpName)
{
    char sz[MAX_PATH] = "";
    WindowsFolderPath(lpName, sz);
    return sz;
}

const char* const kWorkNames[] = { "ZORUVU.$$$", "ZORUVU.$$1", "ZORUVU.$$2", "ZORUVU.$$3" };

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFile(const std::string& path)
{
    DWORD dw = GetFileAttributesA(path.c_str());
    return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveWorkingCopies()
{
    for (const char* lpName : kWorkNames) {
        std::string path = WinPath(lpName);
        WritePrivateProfileStringA(NULL, NULL, NULL, path.c_str());
        if (!DeleteFileA(path.c_str()))
            RemoveDirectoryA(path.c_str());
    }
    DeleteFileA(WinPath("ZORUVU.NEW").c_str());
}

void PutBytes(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << path;
    DWORD cb = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL);
    CloseHandle(h);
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

const char kIni[] =
    "[Startup]\r\nDxpIcon=32\r\nCurrentSection=0\r\nCurrentVersion=1.7\r\n"
    "[Section1]\r\n"
    "ITEM0=C:\\windows\\notepad.exe,,Notepad,C:\\windows,,0,0,0,0,32,0\r\n"
    "ITEM1=,,,,,-1,0,0,0,-1,0\r\n"
    "ITEM2=C:\\windows\\regedit.exe,/s,Registry,C:\\windows,,0,0,0,0,32,0\r\n"
    "ITEM3=!\r\n"
    "[Section2]\r\nITEM0=C:\\windows\\winhlp32.exe,,Help,,,0,0,0,0,32,0\r\nITEM1=!\r\n"
    "[Other program]\r\nkept=as it is\r\n";

// One save: a changed setting, a changed and a new item line, a section of its own.
void WriteChanges(LPCSTR lpFile)
{
    WriteIniString(lpFile, "Startup", "DxpIcon", "24");
    WriteIniString(lpFile, "Section1", "ITEM1", "C:\\windows\\hh.exe,,Help,,,0,0,0,0,32,0");
    WriteIniString(lpFile, "Section2", "ITEM1", ",,,,,-1,0,0,0,-1,0");
    WriteIniString(lpFile, "Section2", "ITEM2", "!");
    WriteIniString(lpFile, "Section9", "ITEM0", "!");
}

ZVSTATUS SaveChanges()
{
    LPCSTR lpFile = BeginIniSave();
    if (lpFile == NULL)
        return ZV_NOT_SAVED;
    WriteChanges(lpFile);
    return EndIniSave();
}

std::vector<std::string> LeftoverCopies()
{
    std::vector<std::string> left;
    for (const char* lpName : kWorkNames)
        if (IsFile(WinPath(lpName)))
            left.push_back(lpName);
    return left;
}

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetIniFile();
        RemoveWorkingCopies();
        WriteIniText(kIni);
    }
    void TearDown() override
    {
        ResetIniFile();
        RemoveWorkingCopies();
        DeleteIni();
    }
};

// Files as hands, other programs and damage leave them save whole and are never taken for
// cut ones: a name compares as the profile functions compare it, character by character
// (bytes the code page cannot decode read as U+FFFD, which a linguistic comparison skips).
TEST_F(IniFileTest, OddFilesSaveWhole)
{
    const char* const files[] = {
        "\xEF\xBB\xBF[Startup]\r\n\xD3" "AdjustMinMax=TRU\r\nButtonDes\xE3ign=0\r\n[Section1]\r\nITEM0=!\r\n",
        "[Startup]\nDxpIcon=32\n; a comment\n[startup]\nDxpIcon=16\n[Section1]\nITEM0\n  ITEM1 =  x  \nITEM0=!\n",
        "[Section1]\r\nITEM0=[Section2]\r\nITEM1=!\r\n[Section2]\r\n=no name\r\nITEM0=!\r\n[]\r\nx=1\r\n",
        "",
        "no section at all\r\nkey=value\r\n",
    };
    for (const char* lpFile : files) {
        SCOPED_TRACE(lpFile);
        WriteIniText(lpFile);
        ResetSettings();
        EXPECT_EQ(ZV_OK, RewriteSettings());
        EXPECT_EQ(ZV_OK, SaveChanges());
        EXPECT_EQ("24", IniValue("Startup", "DxpIcon"));
    }
}

TEST_F(IniFileTest, AWholeSaveReplacesTheFileAndLeavesNoCopy)
{
    EXPECT_EQ(ZV_OK, SaveChanges());
    EXPECT_FALSE(IsIniSaveFailing());
    EXPECT_EQ("24", IniValue("Startup", "DxpIcon"));
    EXPECT_EQ("!", IniValue("Section9", "ITEM0"));
    EXPECT_EQ("as it is", IniValue("Other program", "kept"));
    EXPECT_TRUE(LeftoverCopies().empty());
}

// What a full disk does to the profile functions' write: the copy ends early, at any byte.
// No such copy may take the file's place.
TEST_F(IniFileTest, ACopyCutShortAnywhereLeavesTheFileAsItWas)
{
    std::string full;
    for (size_t cut = 0;; cut += cut + 40 < full.size() ? 3 : 1) {
        WriteIniText(kIni);
        LPCSTR lpWork = BeginIniSave();
        ASSERT_NE((LPCSTR)NULL, lpWork);
        std::string work = lpWork;
        WriteChanges(lpWork);
        WritePrivateProfileStringA(NULL, NULL, NULL, lpWork);    // out to the disk
        if (full.empty())
            full = ReadFileText(work);
        ASSERT_GT(full.size(), 100u);
        // The last two bytes are the last line's end: without them nothing is lost.
        if (cut + 2 >= full.size())
            break;
        SCOPED_TRACE("cut after byte " + std::to_string(cut) + " of " + std::to_string(full.size()));
        PutBytes(work, full.substr(0, cut));
        ASSERT_EQ(ZV_NOT_SAVED, EndIniSave()) << "taken for whole:\n" << full.substr(0, cut);
        ASSERT_EQ(kIni, ReadIniText());
        ASSERT_TRUE(LeftoverCopies().empty());
        ASSERT_TRUE(IsIniSaveFailing());
    }
}

// Another program has the working copy's name (a folder of that name, a copy it holds open,
// one a stopped save left): the save takes the next name, and removes leftover copies.
TEST_F(IniFileTest, ATakenWorkingNameIsSteppedOver)
{
    struct Case {
        const char* name;
        int folders;        // the first n working names are folders
        int held;           // the next n are files another program holds open
        int leftover;       // a copy a stopped save left lies under this name (-1: none)
        ZVSTATUS expected;
    } cases[] = {
        { "a folder named ZORUVU.$$$", 1, 0, -1, ZV_OK },
        { "ZORUVU.$$$ held open", 0, 1, -1, ZV_OK },
        { "a folder and a held copy", 1, 1, -1, ZV_OK },
        { "a leftover copy", 0, 0, 0, ZV_OK },
        { "a leftover under the last name", 1, 0, 3, ZV_OK },
        { "every name taken", 2, 2, -1, ZV_NOT_SAVED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIniText(kIni);
        std::vector<std::unique_ptr<FileHolder>> holders;
        int n = 0;
        for (int i = 0; i < c.folders; i++, n++)
            ASSERT_TRUE(CreateDirectoryA(WinPath(kWorkNames[n]).c_str(), NULL));
        for (int i = 0; i < c.held; i++, n++) {
            PutBytes(WinPath(kWorkNames[n]), "held by another program");
            holders.emplace_back(new FileHolder(WinPath(kWorkNames[n])));
            ASSERT_TRUE(holders.back()->Held());
        }
        if (c.leftover >= 0)
            PutBytes(WinPath(kWorkNames[c.leftover]), "[Section1]\r\nITEM0=!\r\n");

        EXPECT_EQ(c.expected, SaveChanges());
        EXPECT_EQ(c.expected == ZV_OK ? "24" : "32", IniValue("Startup", "DxpIcon"));
        if (c.expected != ZV_OK) {
            EXPECT_EQ(kIni, ReadIniText());
        }
        holders.clear();
        // Only the copies other programs held are still there.
        EXPECT_EQ((size_t)c.held, LeftoverCopies().size());
        RemoveWorkingCopies();
    }
}

TEST_F(IniFileTest, AFileAnotherProgramHoldsIsNeitherSavedOverNorLost)
{
    {
        FileHolder holder(IniPath());
        ASSERT_TRUE(holder.Held());
        EXPECT_EQ((LPCSTR)NULL, BeginIniSave());
        EXPECT_TRUE(IsIniSaveFailing());
        EXPECT_EQ(ZV_NOT_SAVED, EndIniSave());
    }
    EXPECT_EQ(kIni, ReadIniText());
    EXPECT_TRUE(LeftoverCopies().empty());
    EXPECT_EQ(ZV_OK, SaveChanges());
    EXPECT_EQ("24", IniValue("Startup", "DxpIcon"));
}

// Another program reading the file at the moment of the rename (it keeps it open without
// letting it be replaced) delays the save, it does not fail it.
TEST_F(IniFileTest, AFileReadForAMomentIsStillReplaced)
{
    HANDLE h = CreateFileA(IniPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    std::thread reader([h] {
        Sleep(150);
        CloseHandle(h);
    });
    ZVSTATUS status = SaveChanges();
    reader.join();
    EXPECT_EQ(ZV_OK, status);
    EXPECT_FALSE(IsIniSaveFailing());
    EXPECT_EQ("24", IniValue("Startup", "DxpIcon"));
    EXPECT_TRUE(LeftoverCopies().empty());
}

// Start-up holds the file for reading: a held file is waited for, a missing one is told
// apart from a held one, and while the bar reads it nobody else may write it.
TEST_F(IniFileTest, StartUpWaitsForAHeldFileAndTellsAMissingOne)
{
    DeleteIni();
    EXPECT_EQ(ZV_NO_FILE, HoldIniForReading(2000));
    ReleaseIniHold();

    WriteIniText(kIni);
    {
        FileHolder holder(IniPath());
        ASSERT_TRUE(holder.Held());
        DWORD dwStart = GetTickCount();
        EXPECT_EQ(ZV_FILE_BUSY, HoldIniForReading(400));
        EXPECT_GE(GetTickCount() - dwStart, 380u) << "waited for";
    }
    {
        FileHolder holder(IniPath());
        ASSERT_TRUE(holder.Held());
        holder.ReleaseAfter(600);
        DWORD dwStart = GetTickCount();
        EXPECT_EQ(ZV_OK, HoldIniForReading(5000));
        DWORD dwTook = GetTickCount() - dwStart;
        EXPECT_GE(dwTook, 500u);
        EXPECT_LT(dwTook, 4000u);
    }
    // Held by the bar: readable by all, writable by none.
    char sz[64] = "";
    GetPrivateProfileStringA("Startup", "DxpIcon", "", sz, sizeof(sz), IniFileName());
    EXPECT_STREQ("32", sz);
    HANDLE h = CreateFileA(IniPath().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           NULL, OPEN_EXISTING, 0, NULL);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    ReleaseIniHold();
    h = CreateFileA(IniPath().c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    EXPECT_NE(INVALID_HANDLE_VALUE, h) << "let go";
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
}

TEST_F(IniFileTest, ARunBesideTheFileReadsAndWritesOnlyTheFileBeside)
{
    UseIniBeside();
    EXPECT_STREQ("ZORUVU.NEW", IniFileName());
    EXPECT_EQ(ZV_OK, SaveChanges());
    EXPECT_EQ(kIni, ReadIniText());
    std::string beside = ReadFileText(WinPath("ZORUVU.NEW"));
    EXPECT_NE(std::string::npos, beside.find("DxpIcon=24")) << beside;
    EXPECT_EQ(std::string::npos, beside.find("notepad")) << "ZORUVU.INI's items are not copied in";
}

// ---- the running bar ---------------------------------------------------------------------------

std::string Text(UINT id)
{
    char sz[512] = "";
    LoadStringA(App.hModule, id, sz, sizeof(sz));
    return sz;
}

class IniBarTest : public IniFileTest {
protected:
    void SetUp() override
    {
        IniFileTest::SetUp();
        ResetSettings();
    }
};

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
        RemoveWorkingCopies();
        WriteIniText(kIni);
        FileHolder holder(IniPath());
        ASSERT_TRUE(holder.Held());
        std::string asked;
        WatchMessageBoxes([&](const std::string& text) {
            asked = text;
            if (c.answer == IDRETRY)
                holder.Release();
            return c.answer;
        });
        bool fBeside = false;
        int nItems = -1;
        DWORD dwStart = GetTickCount();
        RunBarWith({}, [&] {
            fBeside = IsIniBeside() != FALSE;
            nItems = 0;
            for (const ITEM* p = GetFirstItem(0); p != NULL; p = p->lpNext)
                nItems++;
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
            EXPECT_NE(std::string::npos, ReadFileText(WinPath("ZORUVU.NEW")).find("CurrentVersion=1.7"));
        } else {
            EXPECT_FALSE(fBeside);
            EXPECT_EQ(3, nItems);
            EXPECT_NE(std::string::npos, ReadIniText().find("notepad.exe")) << ReadIniText();
            EXPECT_FALSE(Exists(WinPath("ZORUVU.NEW")));
        }
        ResetIniFile();
    }
}

TEST_F(IniBarTest, AFileHeldForAMomentAtStartLoadsAsUsual)
{
    FileHolder holder(IniPath());
    ASSERT_TRUE(holder.Held());
    holder.ReleaseAfter(1500);
    WatchMessageBoxes();
    int nItems = -1;
    RunBarWith({}, [&] {
        nItems = 0;
        for (const ITEM* p = GetFirstItem(0); p != NULL; p = p->lpNext)
            nItems++;
    });
    EXPECT_EQ(0, TakeSeenMessageBoxes().count);
    EXPECT_EQ(3, nItems);
    std::string text = ReadIniText();
    EXPECT_NE(std::string::npos, text.find("ITEM2=C:\\windows\\regedit.exe")) << text;
    EXPECT_NE(std::string::npos, text.find("kept=as it is")) << text;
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
            Settings.wDxpBlank = 3;
            EXPECT_EQ(ZV_NOT_SAVED, WriteSettings());
            EXPECT_EQ(ZV_NOT_SAVED, SaveItems());
            EXPECT_EQ(ZV_NOT_SAVED, SaveItems());
            PumpFor(300);
            told.push_back(TakeSeenMessageBoxes().count);
            WatchMessageBoxes();
        }
        EXPECT_EQ(ZV_OK, WriteSettings()) << "the change kept for the next save";
        EXPECT_EQ("3", IniValue("Startup", "DxpBlank"));
        {
            FileHolder holder(IniPath());
            EXPECT_EQ(ZV_NOT_SAVED, SaveItems());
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
        holder.reset(new FileHolder(IniPath()));
        EXPECT_TRUE(holder->Held());
    });
    TakeSeenMessageBoxes();
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(expected, asked[0]);
    std::string text = ReadIniText();
    EXPECT_NE(std::string::npos, text.find("[Section2]\r\nITEM0=C:\\windows\\winhlp32.exe,,Help,,,0,0,0,0,32,0\r\n"
                                           "ITEM1=,,,,,-1,0,0,0,-1,0\r\nITEM2=!"))
        << text;
}

} // namespace

// ---- a file written in a legacy code page, converted to UTF-8 ------------------------------

// A settings file of a legacy code page converted in a folder of its own: the result is
// UTF-8 with every character kept, ZORUVU.BAK beside it holds the old bytes exactly, and a
// second run finds nothing to do and leaves the backup alone.
TEST(IniConversion, LegacyFilesBecomeUtf8AndTheOldOneIsKept)
{
    struct Case {
        const char* lpWhat;
        UINT uCodePage;
        std::string legacy;
        std::string utf8;
    } cases[] = {
        { "code page 1252", 1252,
          "[Section1]\r\nITEM0=C:\\Docs\\Caf\xE9 r\xE9sum\xE9.rtf,,Caf\xE9 r\xE9sum\xE9.rtf,,,0,0,0,0,32,0\r\n"
          "ITEM1=!\r\n",
          "[Section1]\r\nITEM0=C:\\Docs\\Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9.rtf,,Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9.rtf,,,0,0,0,0,32,0\r\n"
          "ITEM1=!\r\n" },
        // 日本語メモ.txt in Shift-JIS; a line already UTF-8 (Ü, written since) stays as it is.
        { "code page 932", 932,
          "[Section1]\r\nITEM0=C:\\\x93\xFA\x96\x7B\x8C\xEA\x83\x81\x83\x82.txt,,\x83\x81\x83\x82,,,0,0,0,0,32,0\n"
          "ITEM1=C:\\\xC3\x9C.txt,,,,,0,0,0,0,32,0\r\n\r\nITEM2=!",
          "[Section1]\r\nITEM0=C:\\\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\xA1\xE3\x83\xA2.txt,,"
          "\xE3\x83\xA1\xE3\x83\xA2,,,0,0,0,0,32,0\n"
          "ITEM1=C:\\\xC3\x9C.txt,,,,,0,0,0,0,32,0\r\n\r\nITEM2=!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpWhat);
        TempFolder folder;
        std::string ini = folder.Write("ZORUVU.INI", c.legacy.data(), (DWORD)c.legacy.size());
        std::string bak = folder.Path() + "\\ZORUVU.BAK";
        EXPECT_EQ(ZV_OK, ConvertIniToUtf8(ini.c_str(), c.uCodePage));
        EXPECT_EQ(c.utf8, ReadFileText(ini));
        EXPECT_EQ(c.legacy, ReadFileText(bak));
        EXPECT_FALSE(Exists(folder.Path() + "\\ZORUVU.$$C")) << "no working file left";

        // Once only: a file in UTF-8 has nothing to convert, and the backup stays.
        EXPECT_EQ(ZV_NO_FILE, ConvertIniToUtf8(ini.c_str(), c.uCodePage));
        EXPECT_EQ(c.utf8, ReadFileText(ini));
        EXPECT_EQ(c.legacy, ReadFileText(bak));
        DeleteFileA(bak.c_str());
    }
}

// What is not written in a legacy code page is not touched, and makes no backup.
TEST(IniConversion, Utf8AndUtf16FilesAndNoFileAreLeftAlone)
{
    const std::string files[] = {
        "[Startup]\r\nDxpIcon=32\r\n",
        "[Section1]\r\nITEM0=C:\\Caf\xC3\xA9.rtf,,,,,0,0,0,0,32,0\r\n",
        "\xEF\xBB\xBF[Section1]\r\nITEM0=C:\\\xE6\x97\xA5.txt\r\n",
        std::string("\xFF\xFE[\0S\0]\0\r\0\n\0\xE5\x65", 14),
        "",
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes.substr(0, 12));
        TempFolder folder;
        std::string ini = folder.Write("ZORUVU.INI", bytes.data(), (DWORD)bytes.size());
        EXPECT_EQ(ZV_NO_FILE, ConvertIniToUtf8(ini.c_str(), 1252));
        EXPECT_EQ(bytes, ReadFileText(ini));
        EXPECT_FALSE(Exists(folder.Path() + "\\ZORUVU.BAK"));
    }
    TempFolder folder;
    EXPECT_EQ(ZV_NO_FILE, ConvertIniToUtf8((folder.Path() + "\\ZORUVU.INI").c_str(), 1252));
}

// Without UTF-8 (these test programs carry no manifest: their code page is 1252) start-up
// reads a legacy file as it always did, converting nothing.
TEST_F(IniFileTest, WithoutUtf8StartUpLeavesALegacyFileAlone)
{
    ASSERT_NE(CP_UTF8, GetACP());
    const std::string legacy = "[Section1]\r\nITEM0=C:\\Caf\xE9.rtf,,,,,0,0,0,0,32,0\r\nITEM1=!\r\n";
    WriteIniText(legacy);
    DeleteFileA(WinPath(ZV_INI_BACKUP).c_str());
    EXPECT_EQ(ZV_OK, HoldIniForReading(0));
    ReleaseIniHold();
    EXPECT_EQ(legacy, ReadIniText());
    EXPECT_FALSE(Exists(WinPath(ZV_INI_BACKUP)));
}

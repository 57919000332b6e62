// Faces kept beside the INI file: a known icon is read back instead of extracted, a changed
// file is extracted again, a damaged cache file is ignored and made again, the file stays
// bounded; and loading leaves the faces of the sections not shown to their first showing.
#include <gtest/gtest.h>
#include "testutil.h"
#include "app/app.h"
#include "model/items/items.h"
#include "model/persist/persist.h"
#include <string.h>

namespace {

std::string CacheFile()
{
    char sz[MAX_PATH];
    GetWindowsDirectoryA(sz, sizeof(sz));
    return std::string(sz) + "\\ZORUVU.FAC";
}

std::string ReadBytes(const std::string& path)
{
    return ReadFileText(path);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Another test program may have the file open for reading.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD cb = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL);
    CloseHandle(h);
}

bool SameFace(const FACE& a, const FACE& b)
{
    return a.cbBits == b.cbBits && a.cbBits > 0 && a.nWidth == b.nWidth &&
           a.nBitsPixel == b.nBitsPixel && memcmp(a.lpBits, b.lpBits, a.cbBits) == 0;
}

DWORD EntriesInFile()
{
    std::string bytes = ReadBytes(CacheFile());
    DWORD n = 0;
    if (bytes.size() >= 12)
        memcpy(&n, bytes.data() + 8, sizeof(n));
    return n;
}

// The cache file of the prefix is put aside for the test and restored afterwards.
class FaceCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        m_saved = ReadBytes(CacheFile());
        m_hadFile = GetFileAttributesA(CacheFile().c_str()) != INVALID_FILE_ATTRIBUTES;
        DeleteFileA(CacheFile().c_str());
        ResetFaceCache();
        // A program of the test's own: its time stamp is the test's to change.
        std::string exe = ReadBytes(BinDir() + "\\ZORUVU.EXE");
        ASSERT_FALSE(exe.empty());
        m_exe = m_tmp.Write("prog.exe", exe.data(), (DWORD)exe.size());
        HICON hDos = LoadIconA(App.hModule, "DOSAPPICON");
        ASSERT_NE(nullptr, hDos);
        ASSERT_EQ(ZV_OK, CaptureFace(hDos, &m_dos.face));
    }
    void TearDown() override
    {
        ResetFaceCache();
        DeleteFileA(CacheFile().c_str());
        if (m_hadFile)
            WriteBytes(CacheFile(), m_saved);
        CloseAppForItems();
    }

    // A cache file holding the DOS face for the program's icon 0.
    void SaveDosFaceForProgram()
    {
        StoreCachedFace(m_exe.c_str(), "", 0, &m_dos.face);
        ASSERT_TRUE(SaveFaceCache());
        ResetFaceCache();
    }

    TempFolder m_tmp;
    std::string m_exe, m_saved;
    bool m_hadFile = false;
    OwnedFace m_dos;
};

// The face in the cache comes first: a face stored for the program (the DOS one, which is
// not the program's own) is what LoadItemFace gives, from the file, in a new run.
TEST_F(FaceCacheTest, KnownIconIsReadBackNotExtracted)
{
    OwnedFace real;
    ASSERT_EQ(ZV_OK, LoadItemFace(NULL, m_exe.c_str(), NULL, 0, &real.face, NULL));
    ASSERT_FALSE(SameFace(real.face, m_dos.face));
    ResetFaceCache();
    SaveDosFaceForProgram();

    OwnedFace f;
    ASSERT_EQ(ZV_OK, LoadItemFace(NULL, m_exe.c_str(), NULL, 0, &f.face, NULL));
    EXPECT_TRUE(SameFace(f.face, m_dos.face)) << "read back from the cache file";
    EXPECT_NE(m_dos.face.lpBits, f.face.lpBits) << "a copy of its own";
    // What an extraction stores comes back the same way.
    ResetFaceCache();
    DeleteFileA(CacheFile().c_str());
    OwnedFace captured, again;
    ASSERT_EQ(ZV_OK, LoadItemFace(m_exe.c_str(), "", "", 0, &captured.face, NULL));
    ASSERT_TRUE(SaveFaceCache());
    ResetFaceCache();
    ASSERT_TRUE(FindCachedFace(m_exe.c_str(), "", 0, &again.face));
    EXPECT_TRUE(SameFace(captured.face, again.face));
}

// Another index, another working directory, another time stamp or size: extracted again.
TEST_F(FaceCacheTest, ChangedFileOrOtherKeyIsExtractedAgain)
{
    SaveDosFaceForProgram();
    OwnedFace f;
    EXPECT_FALSE(FindCachedFace(m_exe.c_str(), "", 1, &f.face)) << "another index";
    EXPECT_FALSE(FindCachedFace(m_exe.c_str(), "C:\\", 0, &f.face)) << "another folder";
    ASSERT_TRUE(FindCachedFace(m_exe.c_str(), "", 0, &f.face));

    HANDLE h = CreateFileA(m_exe.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    FILETIME ft;
    GetFileTime(h, NULL, NULL, &ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += 20000000;    // two seconds later
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SetFileTime(h, NULL, NULL, &ft);
    CloseHandle(h);

    OwnedFace g;
    ASSERT_EQ(ZV_OK, LoadItemFace(NULL, m_exe.c_str(), NULL, 0, &g.face, NULL));
    EXPECT_FALSE(SameFace(g.face, m_dos.face)) << "the changed program's own icon";
    // A name that is not a full path is never cached.
    StoreCachedFace("prog.exe", "", 0, &m_dos.face);
    EXPECT_FALSE(FindCachedFace("prog.exe", "", 0, &g.face));
}

struct Damage {
    const char* lpName;
    void (*lpfn)(std::string* bytes);
};

const Damage kDamages[] = {
    {"empty", [](std::string* b) { b->clear(); }},
    {"cut short", [](std::string* b) { b->resize(b->size() / 2); }},
    {"header only", [](std::string* b) { b->resize(16); }},
    {"one bit of a face", [](std::string* b) { (*b)[b->size() - 7] ^= 0x10; }},
    {"one bit of the index", [](std::string* b) { (*b)[24] ^= 0x01; }},
    {"index longer than the file", [](std::string* b) { (*b)[14] = 0x7f; }},
    {"another magic", [](std::string* b) { (*b)[0] = 'X'; }},
    {"count too large", [](std::string* b) { (*b)[10] = 0x7f; }},
    {"bytes after the end", [](std::string* b) { b->append("junk"); }},
    {"not a cache file", [](std::string* b) { *b = std::string(5000, 'A'); }},
};

// A damaged file gives nothing, crashes nothing, and is made whole at the next save.
TEST_F(FaceCacheTest, DamagedFileIsIgnoredAndMadeAgain)
{
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.lpName);
        SaveDosFaceForProgram();
        std::string bytes = ReadBytes(CacheFile());
        ASSERT_FALSE(bytes.empty());
        d.lpfn(&bytes);
        WriteBytes(CacheFile(), bytes);

        OwnedFace f;
        EXPECT_FALSE(FindCachedFace(m_exe.c_str(), "", 0, &f.face));
        EXPECT_TRUE(SaveFaceCache()) << "made again even with nothing new";
        ResetFaceCache();
        EXPECT_EQ(0u, EntriesInFile());
        EXPECT_FALSE(FindCachedFace(m_exe.c_str(), "", 0, &f.face)) << "whole, and empty";
        ResetFaceCache();
    }
}

// Each face is checked when it is read: a damaged one is dropped and extracted again, the
// others still come from the file. Faces not asked for in a run are carried into the next
// save from the old file.
TEST_F(FaceCacheTest, EachFaceIsCheckedWhenReadAndOthersAreKept)
{
    OwnedFace own;
    ASSERT_EQ(ZV_OK, LoadItemFace(m_exe.c_str(), "", "", 0, &own.face, NULL));
    StoreCachedFace(m_exe.c_str(), "", 1, &m_dos.face);    // stored last: first in the file
    ASSERT_TRUE(SaveFaceCache());
    ResetFaceCache();
    ASSERT_EQ(2u, EntriesInFile());
    std::string bytes = ReadBytes(CacheFile());
    bytes[bytes.size() - own.face.cbBits - 5] ^= 0x10;    // a bit of the first face (icon 1)
    WriteBytes(CacheFile(), bytes);

    OwnedFace f;
    ASSERT_TRUE(FindCachedFace(m_exe.c_str(), "", 0, &f.face)) << "the intact face";
    EXPECT_TRUE(SameFace(f.face, own.face));
    EXPECT_FALSE(FindCachedFace(m_exe.c_str(), "", 1, &f.face)) << "the damaged face";
    EXPECT_FALSE(FindCachedFace(m_exe.c_str(), "", 1, &f.face)) << "dropped";
    ASSERT_TRUE(SaveFaceCache());
    ResetFaceCache();
    EXPECT_EQ(1u, EntriesInFile());

    // A run that reads no face and stores a new one keeps the one it did not read.
    StoreCachedFace(m_exe.c_str(), "", 7, &m_dos.face);
    ASSERT_TRUE(SaveFaceCache());
    ResetFaceCache();
    EXPECT_EQ(2u, EntriesInFile());
    OwnedFace a, c;
    ASSERT_TRUE(FindCachedFace(m_exe.c_str(), "", 0, &a.face));
    ASSERT_TRUE(FindCachedFace(m_exe.c_str(), "", 7, &c.face));
    EXPECT_TRUE(SameFace(a.face, own.face));
    EXPECT_TRUE(SameFace(c.face, m_dos.face));
}

// Saved through the safe write (a working copy put in the file's place); a working copy a
// stopped save left behind is no obstacle.
TEST_F(FaceCacheTest, SavedByRenamingAWorkingCopy)
{
    char sz[MAX_PATH];
    GetWindowsDirectoryA(sz, sizeof(sz));
    std::string work = std::string(sz) + "\\ZORUVU.FAC.$$0";
    WriteBytes(work, "left by a save that was stopped");
    SaveDosFaceForProgram();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(work.c_str()));
    EXPECT_EQ(1u, EntriesInFile());
    // Nothing new: the file is not written again.
    FILETIME ftBefore, ftAfter;
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(CacheFile().c_str(), GetFileExInfoStandard, &data));
    ftBefore = data.ftLastWriteTime;
    OwnedFace f;
    ASSERT_TRUE(FindCachedFace(m_exe.c_str(), "", 0, &f.face));
    Sleep(20);
    EXPECT_TRUE(SaveFaceCache());
    ASSERT_TRUE(GetFileAttributesExA(CacheFile().c_str(), GetFileExInfoStandard, &data));
    ftAfter = data.ftLastWriteTime;
    EXPECT_EQ(0, CompareFileTime(&ftBefore, &ftAfter));
}

// At most 512 faces, the most recently used kept.
TEST_F(FaceCacheTest, FileStaysBounded)
{
    for (int i = 0; i < 600; i++)
        StoreCachedFace(m_exe.c_str(), "", i, &m_dos.face);
    ASSERT_TRUE(SaveFaceCache());
    EXPECT_EQ(512u, EntriesInFile());
    ResetFaceCache();
    OwnedFace f;
    EXPECT_TRUE(FindCachedFace(m_exe.c_str(), "", 599, &f.face)) << "the latest";
    EXPECT_TRUE(FindCachedFace(m_exe.c_str(), "", 88, &f.face));
    EXPECT_FALSE(FindCachedFace(m_exe.c_str(), "", 87, &f.face)) << "the oldest went";
    EXPECT_FALSE(FindCachedFace(m_exe.c_str(), "", 0, &f.face));
}

// Loading captures the faces of the section shown only; the others wait, stale and empty,
// for their section's first showing.
TEST_F(FaceCacheTest, LoadingLeavesOtherSectionsFacesForLater)
{
    std::string saved = ReadIniText();
    bool hadIni = IniExists();
    std::string line = m_exe + ",,,,,0,0,0,0,32,0";
    WriteIniText("[Section1]\r\nITEM0=" + line + "\r\nITEM1=!\r\n[Section2]\r\nITEM0=" + line +
                 "\r\nITEM1=!\r\n");
    for (WORD wShown : {0, 1}) {
        SCOPED_TRACE(wShown);
        Settings.wCurrentSection = wShown;
        ResetItemStore();
        ReopenIni();
        LoadItems(Settings.wCurrentSection, NULL, NULL);
        ITEM* lpShown = GetFirstItem(wShown);
        ITEM* lpOther = GetFirstItem((WORD)(1 - wShown));
        ASSERT_NE(nullptr, lpShown);
        ASSERT_NE(nullptr, lpOther);
        EXPECT_EQ((DWORD)IF_INUSE, lpShown->dwFlags);
        EXPECT_NE(nullptr, lpShown->face.lpBits);
        EXPECT_EQ((DWORD)(IF_INUSE | IF_FACESTALE), lpOther->dwFlags);
        EXPECT_EQ(nullptr, lpOther->face.lpBits);
    }
    Settings.wCurrentSection = 0;
    ResetItemStore();
    if (hadIni)
        WriteIniText(saved);
    else
        DeleteIni();
}

} // namespace

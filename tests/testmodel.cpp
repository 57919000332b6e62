// Helpers shared by every test, the model's included: the INI file as raw text, the output
// folder, items as the store takes them. Only the pure and model layers are needed.
#include "testmodel.h"
#include <gtest/gtest.h>
#include "model/settings/settings.h"
#include <string.h>

std::string BinDir()
{
    char sz[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, sz, MAX_PATH);
    std::string s(sz, n);
    return s.substr(0, s.find_last_of("\\/"));
}

std::string SourcePath(const std::string& rel)
{
    std::string path = std::string("Z:") + ZV_SOURCE_DIR + "/" + rel;
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    return path;
}

std::string IniPath()
{
    char sz[MAX_PATH];
    UINT n = GetWindowsDirectoryA(sz, MAX_PATH);
    return std::string(sz, n) + "\\ZORUVU.INI";
}

// The profile functions may keep a file cached: flush before raw access.
static void FlushProfileCache()
{
    WritePrivateProfileStringA(NULL, NULL, NULL, "ZORUVU.INI");
}

std::string ReadFileText(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof(buf), &got, NULL) && got > 0)
        text.append(buf, got);
    CloseHandle(h);
    return text;
}

std::map<std::string, std::string> ReadKeyValues(const std::string& path)
{
    std::map<std::string, std::string> rec;
    std::string text = ReadFileText(path);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            rec[line.substr(0, eq)] = line.substr(eq + 1);
        pos = end + 2;
    }
    return rec;
}

std::string ReadIniText()
{
    FlushProfileCache();
    return ReadFileText(IniPath());
}

bool IniExists()
{
    FlushProfileCache();
    return GetFileAttributesA(IniPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteIniText(const std::string& text)
{
    FlushProfileCache();
    HANDLE h = CreateFileA(IniPath().c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD put = 0;
    WriteFile(h, text.data(), (DWORD)text.size(), &put, NULL);
    CloseHandle(h);
    FlushProfileCache();
}

void DeleteIni()
{
    FlushProfileCache();
    DeleteFileA(IniPath().c_str());
    FlushProfileCache();
}

std::string IniValue(const char* lpSection, const char* lpKey)
{
    char sz[512];
    GetPrivateProfileStringA(lpSection, lpKey, "<missing>", sz, sizeof(sz), "ZORUVU.INI");
    return sz;
}

void ReopenIni()
{
    ResetIni();
    EXPECT_NE(ZV_FILE_BUSY, OpenIni(0));
}

ITEMDEF ProgramDef(const char* lpFile, const char* lpCom, int nIconSize)
{
    ITEMDEF def;
    ZeroMemory(&def, sizeof(def));
    def.texts.szFile = lpFile;
    def.texts.szCom = lpCom;
    def.nIconSize = nIconSize;
    return def;
}

ITEMDEF SpacerDef()
{
    ITEMDEF def = ProgramDef("");
    def.nIconIndex = -1;
    return def;
}

ITEMDEF AddInDef(const char* lpFile, int nIconSize)
{
    ITEMDEF def = ProgramDef(lpFile, "", nIconSize);
    def.fAddIn = TRUE;
    return def;
}

std::vector<int> ItemOrder(WORD wSection)
{
    std::vector<int> order;
    ITEM* prev = NULL;
    for (ITEM* p = GetFirstItem(wSection); p && order.size() < 70; p = p->lpNext) {
        EXPECT_EQ(prev, p->lpPrev);
        order.push_back(GetItemIndex(p));
        prev = p;
    }
    return order;
}

// Helpers shared by the tests: the INI file as raw text, pumping, the output folder.
#ifndef ZORUVU_TESTUTIL_H
#define ZORUVU_TESTUTIL_H

#include <windows.h>
#include <functional>
#include <string>

// The folder of the running test program: ZORUVU.EXE, the modules and the helpers.
std::string BinDir();
// Full path of ZORUVU.INI as the profile functions place it.
std::string IniPath();
// The INI file as raw text; empty when there is none.
std::string ReadIniText();
bool IniExists();
void WriteIniText(const std::string& text);
void DeleteIni();
// A key of the "Startup" section read back key by key, or "<missing>".
std::string IniValue(const char* lpSection, const char* lpKey);

// Pumps this thread's messages until done() holds or the time runs out; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs);
// Pumps for a fixed time (to show that something does NOT happen).
void PumpFor(DWORD dwMs);

// The globals start-up sets for the items: module, ICONFACE, default settings, empty store.
// Returns false when the module cannot be loaded.
bool OpenAppForItems();
void CloseAppForItems();

// Message boxes: the watch finds the next message box this thread shows, records its
// caption and text and closes it with OK. Take() returns what was seen (empty if none) and
// stops watching.
struct SeenBox {
    std::string caption;
    std::string text;
    int count = 0;
};
void WatchMessageBoxes();
SeenBox TakeSeenMessageBoxes();

// Runs a program and waits for it; returns its exit code or -1.
int RunAndWait(const std::string& commandLine, DWORD dwTimeoutMs, const char* lpDir = nullptr);

#endif

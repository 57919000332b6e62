// Helpers shared by every test, the model's included (testmodel.cpp): the INI file as raw
// text, the output folder, items as the store takes them.
#ifndef ZORUVU_TESTMODEL_H
#define ZORUVU_TESTMODEL_H

#include <windows.h>
#include "model/items/items.h"
#include <map>
#include <string>
#include <vector>

// The folder of the running test program: ZORUVU.EXE, the modules and the helpers.
std::string BinDir();
// Full path of ZORUVU.INI as the profile functions place it.
std::string IniPath();
// A file's bytes; empty when it cannot be read.
std::string ReadFileText(const std::string& path);
// A file of "key=value" lines ended by CR LF (zvprobe.exe's start record, zvddeclient.exe's
// answers), key by key; empty when there is none.
std::map<std::string, std::string> ReadKeyValues(const std::string& path);
// The start record zvprobe.exe writes to path, waited for (10 s) until it reads whole; the
// record is then deleted and the probe closed and waited for. Empty when none turned up.
std::map<std::string, std::string> TakeProbeRecord(const std::string& path);
// A file below the source folder (rel with '/'), through Wine's drive for the host's root.
std::string SourcePath(const std::string& rel);
// The INI file as raw text; empty when there is none.
std::string ReadIniText();
bool IniExists();
void WriteIniText(const std::string& text);
void DeleteIni();
// A key read back as other programs read it (the profile functions), or "<missing>".
std::string IniValue(const char* lpSection, const char* lpKey);
// The store as start-up leaves it: a fresh one that has read ZORUVU.INI now (none: the
// defaults) and saved nothing yet. Saves happen when the test asks (SaveIniNow), as the
// running bar's save timer would have them.
void ReopenIni();

// Items as AddItem takes them. The texts are borrowed: the strings must outlive the call.
ITEMDEF ProgramDef(const char* lpFile, const char* lpCom = "", int nIconSize = 32);
ITEMDEF SpacerDef();
ITEMDEF AddInDef(const char* lpFile, int nIconSize = 24);
// The array positions of a section's list in order, checking the back links on the way.
std::vector<int> ItemOrder(WORD wSection);

#endif

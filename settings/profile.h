// ZORUVU.INI's item sections below the store: the line format (itemline.h), and the two ways
// of reading and writing the item sections (a key per call, or a whole section per call).
#ifndef ZORUVU_PROFILE_H
#define ZORUVU_PROFILE_H

#include <windows.h>
#include "pure/itemline.h"
#include "pure/status.h"
#include <string>
#include <vector>

// ---- reading and writing the item sections ------------------------------------------------
// PA_KEYBYKEY is the reference: one GetPrivateProfileStringA or WritePrivateProfileStringA per
// key, about a millisecond each under Wine. PA_BULK reads or writes a whole section per call and
// gives the same values and leaves the same file bytes (see profile.cpp for how and where not).
enum PROFILEACCESS { PA_KEYBYKEY, PA_BULK };

// The values of ITEM0, ITEM1, ... of one item section, each exactly as
// GetPrivateProfileStringA(section, key, "!", buffer, ZV_VALUE_BUFFER, ZV_INI_FILE) gives it.
// A bulk reader reads the whole section when it is made.
class ItemSectionReader {
public:
    ItemSectionReader(LPCSTR lpSection, PROFILEACCESS access);
    // Copies the value of ITEMn into lpBuffer (ZV_VALUE_BUFFER characters); returns its length.
    int  ReadValue(int n, LPSTR lpBuffer);
    // Any key of the section (the settings section is read this way too), as
    // GetPrivateProfileStringA(section, lpKey, lpDefault, lpBuffer, cchBuffer, ZV_INI_FILE)
    // gives it.
    int  ReadKey(LPCSTR lpKey, LPCSTR lpDefault, LPSTR lpBuffer, int cchBuffer);
    // FALSE when the section could not be taken in whole and is read key by key.
    BOOL IsBulk() const { return fBulk; }

    struct ENTRY {
        std::wstring strName;
        std::wstring strValue;
    };
private:
    char               szSection[32];
    BOOL               fBulk;
    std::vector<ENTRY> entries;
};

// What one save writes to one item section: its item lines in key order, then "!".
struct ITEMSECTIONVALUES {
    std::string              strSection;
    std::vector<std::string> values;
};

// Writes "ITEM<i>" = values[i] for every section in order, as WritePrivateProfileStringA would
// key by key, in one save of the file (BeginIniSave). ZV_OK, or ZV_NOT_SAVED when the save did
// not reach the file (it is then as it was). *pcKeyByKey: how many sections went key by key.
ZVSTATUS WriteItemSections(const std::vector<ITEMSECTIONVALUES>& sections, PROFILEACCESS access,
                           int* pcKeyByKey = NULL);

// What a bulk write must know that the section functions do not tell: read from the raw file.
struct PROFILESCAN {
    BOOL fUnusual;                          // a byte-order mark, a section name beyond ASCII
    int  acHeaders[ZV_STORED_SECTIONS];     // sections carrying each item section's name
    BOOL afComments[ZV_STORED_SECTIONS];    // a comment line inside the item section
};
// Pure: the text as the profile functions see it after decoding the file.
void ScanProfileText(LPCWSTR lpText, size_t cchText, PROFILESCAN* lpScan);

#endif

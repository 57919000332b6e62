// The item line of ZORUVU.INI: its format, the names of the item sections and keys. Pure: no
// Win32 calls and no Win32 headers (pure/puretypes.h), so it also builds on the host.
#ifndef ZORUVU_ITEMLINE_H
#define ZORUVU_ITEMLINE_H

#include "pure/itemdef.h"
#include "pure/inidoc.h"
#include <string>
#include <vector>

#define ZV_ITEM_SECTION   "Section%d"     // user section s is "Section<s+1>"
#define ZV_USER_SECTIONS  4               // Section1 to Section4
#define ZV_HISTORY_NAME   "History"       // the run history, stored after them
#define ZV_STORED_SECTIONS 5              // the sections kept in the file: the user sections
                                          // and the history
#define ZV_ITEM_KEY       "ITEM%d"
#define ZV_SECTION_END    "!"             // the value that ends a section's keys
// An item line at its longest: five text fields of ZV_FIELD_MAX characters of up to four
// bytes, six numbers, ten commas, the end.
#define ZV_LINE_BUFFER    (5 * 4 * ZV_FIELD_MAX + 6 * 12 + 10 + 1)

// A number field: blanks, an optional sign, decimal digits up to the first other character,
// kept in 16 bits. Only the first cchField characters are looked at.
WORD ParseItemNumber(LPCSTR lpField, int cchField);
// Splits an item line into lpDef in place: the comma that ends each field becomes the end of
// its text, and the five texts point into the line. FALSE when a field is too long to hold
// (more than ZV_FIELD_MAX characters, pure/utf8.h TextChars: the line is refused; the texts
// are still set, field 1 for the loading status). Missing fields at the end are empty; an
// empty icon size is nDefaultIconSize.
BOOL ParseItemLine(LPSTR lpValue, int nDefaultIconSize, ITEMDEF* lpDef);
// The item's line, whole.
std::string FormatItemLineText(const ITEMDEF* lpDef);
// The same into a buffer; returns its length. A line too long for the buffer is cut (such
// texts are refused where items are made, and such a line is refused again when it is read).
int  FormatItemLine(const ITEMDEF* lpDef, LPSTR lpBuffer, int cchBuffer);
BOOL IsSectionEnd(LPCSTR lpValue);
// "Section1" to "Section4" for the user sections, "History" for the history (section 4).
void GetItemSectionName(int nSection, LPSTR lpBuffer, int cchBuffer);
// The values of a section's item list in a document: ITEM0, ITEM1, ... up to the value "!"
// or the first missing key, at most nMost (an empty value does not end it).
void ReadItemList(const IniDoc& doc, const std::string& section, int nMost,
                  std::vector<std::string>* pValues);
// Writes the values under ITEM0 ... ITEMn-1 and "!" under ITEMn; keys after that keep what
// they hold (a reader stops at the "!"). True when the text changed.
bool WriteItemList(IniDoc& doc, const std::string& section, const std::vector<std::string>& values);

#endif

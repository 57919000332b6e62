// What the values of the "Startup" section read as. Pure: no Win32 calls and no Win32 headers
// (pure/puretypes.h), so it also builds on the host. The reading itself (settings.cpp) asks the
// profile functions for the text or the number and hands it here.
#ifndef ZORUVU_SETTINGVALUES_H
#define ZORUVU_SETTINGVALUES_H

#include <stddef.h>
#include "pure/puretypes.h"

#define ZV_SECTION_COUNT   6       // four user sections, history, tasks
#define ZV_POSITION_MOST   1300    // a stored window position past this is stale

// A boolean key's text: "TRUE" or "FALSE" in any case sets the value; any other text (the
// missing key reads as "ERROR") leaves it. TRUE when the value was set.
BOOL ApplyBoolSettingText(LPCSTR lpText, BOOL* pfValue);
// wRead: the key as a number, cut to 16 bits, 65535 when missing or "-1" (leaves the value).
void ApplyWordSetting(WORD wRead, WORD* pwValue);
// Only the low 16 bits come from the file, so 32-bit settings read as 0 to 65534.
void ApplyIntSetting(WORD wRead, int* pnValue);
// A window position: 65535 is "not set" (-1); otherwise the 16-bit value is signed, so
// positions above or left of the screen survive. Values past ZV_POSITION_MOST are stale (-1).
int  PositionFromSetting(WORD wRead);
// There are six sections only; a hand-edited number beyond them shows the first.
WORD CheckedCurrentSection(WORD wSection);
// Versions 1.0 and 1.1 of the file kept the items in the old way.
BOOL IsOldSettingsVersionText(LPCSTR lpVersion);

// The hotkey that brings the bar up: the key's virtual-key code in the low byte, the
// modifiers in the high byte (the flags RegisterHotKey takes). 0: none.
#define ZV_HOTKEY_ALT      0x01
#define ZV_HOTKEY_CTRL     0x02
#define ZV_HOTKEY_SHIFT    0x04
#define ZV_HOTKEY_WIN      0x08
#define ZV_HOTKEY_DEFAULT  ((WORD)(((ZV_HOTKEY_CTRL | ZV_HOTKEY_ALT) << 8) | 'K'))
#define ZV_HOTKEY_TEXT     40      // bytes of the longest text, its NUL included
// Its text in the file: "Ctrl+Alt+K", the modifiers in the order Ctrl, Alt, Shift, Win and
// then the key: A to Z, 0 to 9, F1 to F24, or "#" and the key's code in decimal; "None" for 0.
void FormatHotKeyText(WORD wHotKey, LPSTR lpText, size_t cbText);
// The text read back in any case, spaces around the parts allowed. FALSE (the value left as
// it was) when the text is no hotkey: an unknown name, a modifier twice, no key or two keys.
BOOL ParseHotKeyText(LPCSTR lpText, WORD* pwHotKey);

#endif

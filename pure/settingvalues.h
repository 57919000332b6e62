// What the values of the "Startup" section read as. Pure: no Win32 calls and no Win32 headers
// (pure/puretypes.h), so it also builds on the host. The reading itself (settings.cpp) asks the
// profile functions for the text or the number and hands it here.
#ifndef ZORUVU_SETTINGVALUES_H
#define ZORUVU_SETTINGVALUES_H

#include <stddef.h>
#include "pure/puretypes.h"

#define ZV_SECTION_COUNT   6       // four user sections, history, tasks
#define ZV_POSITION_MOST   1300    // a stored window position past this is stale
// The largest values the file may hold (the dialog offers less; a hand-edited value up to
// these is kept).
#define ZV_DXPSPACE_MOST   128     // a spacer's height
#define ZV_DXPBLANK_MOST   64      // the gap between buttons
#define ZV_MAXHISTORY_MOST 64      // the history section's items

// A boolean key's text: "TRUE" or "FALSE" in any case sets the value; any other text (the
// missing key reads as "ERROR") leaves it. TRUE when the value was set.
BOOL ApplyBoolSettingText(LPCSTR lpText, BOOL* pfValue);
// A number as the file holds it: blanks, a sign and decimal digits; what follows the digits
// is not read (as the profile functions read numbers). FALSE when there is no digit; a number
// past what 64 bits hold reads as the largest one of its sign. *plpEnd (when asked for): the
// first character after the digits.
BOOL ParseSettingNumber(LPCSTR lpText, long long* pllValue, LPCSTR* plpEnd = NULL);
// A number key's text applied to its value: a number from nMin to nMax sets it; a text that
// is no number or a number outside the range leaves it (the default, or what an earlier key
// set). TRUE when the value was set.
BOOL ApplyRangedSetting(LPCSTR lpText, int nMin, int nMax, int* pnValue);
// A window position: 65535 is "not set" (-1); otherwise the 16-bit value is signed, so
// positions above or left of the screen survive. Values past ZV_POSITION_MOST are stale (-1).
int  PositionFromSetting(WORD wRead);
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

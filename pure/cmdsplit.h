// Typed command lines: the program and the parameters of a line typed into the run dialog,
// and a chosen program or history entry quoted the way a command line takes it. Pure: no
// Win32 calls (pure/puretypes.h), so it builds on the host as well.
#ifndef ZORUVU_CMDSPLIT_H
#define ZORUVU_CMDSPLIT_H

#include "pure/puretypes.h"
#include "pure/itemdef.h"

// Appends the whole text or nothing to the text of *pnUsed characters in lpBuffer (cchBuffer
// bytes); FALSE when it does not fit with the terminator.
BOOL AppendWhole(LPSTR lpBuffer, int cchBuffer, int* pnUsed, LPCSTR lpText);

// The program or the parameters of a typed command: an item field.
#define ZV_COMMAND_PART ZV_FIELD_BYTES
enum SPLITRESULT { SPLIT_OK, SPLIT_PROGRAM_TOO_LONG, SPLIT_PARAM_TOO_LONG };
// The program and the parameters of a typed command line. Unquoted, the program is the text
// before the first blank (all of it without one); a line that starts with a quote has the
// text up to the next quote (or to the end) as its program. The parameters are what follows
// the blanks after the program. A part that does not fit its buffer, or holds more characters
// than an item's field (ZV_FIELD_MAX), is refused, never cut (both buffers are then empty).
SPLITRESULT SplitCommandText(LPCSTR lpText, LPSTR lpProgram, int cchProgram, LPSTR lpParam,
                             int cchParam);
// A chosen program as a command line takes it: in quotes when it holds a blank. FALSE (buffer
// emptied) when that does not fit.
BOOL QuoteCommandProgram(LPCSTR lpPath, LPSTR lpBuffer, int cchBuffer);
// A history entry's title (its program, a blank, its parameters) as a command line takes it:
// when the title starts with the entry's program and that holds a blank, the program goes in
// quotes; otherwise the title as it is. FALSE (buffer emptied) when that does not fit.
BOOL QuoteHistoryTitle(LPCSTR lpTitle, LPCSTR lpFile, LPSTR lpBuffer, int cchBuffer);

#endif

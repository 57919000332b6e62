// What an item is made of as the item line and the dialogs see it. Pure: no Win32 calls, and
// no Win32 headers needed (pure/puretypes.h), so the line code builds on the host as well.
#ifndef ZORUVU_ITEMDEF_H
#define ZORUVU_ITEMDEF_H

#include "pure/puretypes.h"

#define ZV_FIELD_MAX       260    // characters a stored text field can hold (a path's MAX_PATH)
#define ZV_FIELD_BYTES     (4 * ZV_FIELD_MAX + 1)   // those in UTF-8 at the most, and the end

// The five texts of an item, in the order of the item line. NULL reads as empty (ItemText).
// In a record each is a block the record owns (AllocString); elsewhere they are borrowed.
struct ITEMTEXTS {
    LPCSTR szFile;       // program or document; an add-in's ".kpx"; " " for a task
    LPCSTR szParam;      // parameters; the text an add-in is started with
    LPCSTR szCom;        // comment: status bar, history list, the started window's title
    LPCSTR szDir;        // working directory; empty: none
    LPCSTR szIconFile;   // where the icon comes from; empty: szFile
};

// Everything an item is made of: what an item line holds, what AddItem takes and what the
// dialogs edit.
struct ITEMDEF {
    ITEMTEXTS texts;
    int       nIconIndex;   // -1 marks a spacer
    WORD      wShow;        // 0 normal, 1 hidden, 2 minimised, 3 maximised
    BOOL      fAutoStart;
    BOOL      fAddIn;
    int       nIconSize;    // 0..32; anything else takes DxpIcon (add-ins keep it)
    BOOL      fSeparate;
    HWND      hwndTarget;   // the window a task item stands for; NULL otherwise
};

inline LPCSTR ItemText(LPCSTR sz) { return sz ? sz : ""; }

#endif

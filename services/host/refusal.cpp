// What the user hears or sees when the item store refused: one place for every caller (the
// bar's commands, the loader, the history, drops, the dialogs).
#include "services/host/host.h"
#include "model/items/items.h"
#include "resource.h"

void ReportItemRefusal(ZVSTATUS status)
{
    switch (status) {
    case ZV_SECTION_FULL:
    case ZV_NO_ICON:
    case ZV_LINE_TOO_LONG:
    case ZV_NO_MEMORY:
        WarningBeep();
        break;
    case ZV_ADDIN_CLASH:
        StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, IDS_ADDIN_DUPLICATE);
        break;
    case ZV_TEXT_COMMA:
        StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, IDS_ITEM_COMMA);
        break;
    case ZV_TEXT_TOO_LONG:
        StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, IDS_ITEM_TOO_LONG);
        break;
    default:    // done, or refused without a word (not a ".kpx", the newest history entry)
        break;
    }
}

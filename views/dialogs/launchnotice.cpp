// What the user is told of a start that failed: the one place where the launcher's status
// becomes a message.
#include "views/dialogs/dialogs.h"
#include "services/host/host.h"
#include "services/launch/launch.h"
#include "model/persist/persist.h"
#include "resource.h"
#include <string>

#define ZV_CAPTION_STRING  255    // characters of the caption's string read

void TellLaunchStatus(const LAUNCHSTATUS* lpStatus)
{
    if (lpStatus == NULL || lpStatus->status == ZV_OK || lpStatus->uText == 0)
        return;
    // While a message is up its loop dispatches what else was posted to the bar (and the
    // answers of opens the shell finished meanwhile): a failure then only beeps, so
    // messages never pile up.
    if (IsNoticeUp()) {
        WarningBeep();
        return;
    }
    if (lpStatus->fBeep)
        WarningBeep();
    switch (lpStatus->uText) {
    case IDS_NO_PROGRAM:
    case IDS_NO_FILE_NAMED:
        // The name in the text, as the user knows it.
        NameMessageBox(MB_OK | MB_ICONEXCLAMATION, lpStatus->uText,
                       WideText(lpStatus->name.c_str()).c_str());
        break;
    case IDS_COMMAND_EMPTY:
        StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, IDS_COMMAND_EMPTY);
        break;
    default: {
        // "<string 2289> (<file as the caller gave it>)" over the text.
        char szString[ZV_CAPTION_STRING + 1] = "";
        LoadStringA(App.hModule, IDS_LAUNCH_FAILED_CAPTION, szString, sizeof(szString));
        std::string caption = std::string(szString) + " (" + lpStatus->name + ")";
        StringMessageBox(caption.c_str(), MB_OK | MB_ICONEXCLAMATION, lpStatus->uText);
        break;
    }
    }
}

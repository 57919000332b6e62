// What an operation of the store, the faces or the launcher answers: ZV_OK when it did what
// was asked, otherwise why it did not. Nothing here tells the user; the caller decides what
// is heard or seen (ReportItemRefusal for the store's answers).
#ifndef ZORUVU_STATUS_H
#define ZORUVU_STATUS_H

enum ZVSTATUS {
    ZV_OK = 0,
    ZV_NO_ITEM,            // no item at that place
    ZV_SECTION_FULL,       // 64 items already
    ZV_NO_ICON,            // no icon could be had for the face
    ZV_NOT_ADDIN_FILE,     // an add-in that is not a ".kpx" module
    ZV_ADDIN_CLASH,        // an add-in of that file name is in the section already
    ZV_HISTORY_REPEAT,     // the newest history entry again
    ZV_TEXT_COMMA,         // a text with a comma cannot be stored in an item line
    ZV_TEXT_TOO_LONG,      // a text over 255 characters cannot be stored in an item line
    ZV_LINE_TOO_LONG,      // an item line read back that cannot be held whole
    ZV_NO_MEMORY,
    ZV_LAUNCH_FAILED,      // no process was created (the launcher has told the user)
    ZV_CANCELLED,          // the user cancelled a dialog
    ZV_NOT_LOADED,         // an add-in that is not loaded
    ZV_NO_FILE,            // the file does not exist
    ZV_FILE_BUSY,          // the file exists but cannot be opened (another program holds it)
    ZV_NOT_SAVED           // a save did not reach the file; it is as it was before the save
};

#endif

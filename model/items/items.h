// The item model: the item store with its six sections (store.cpp, memory.cpp), the item
// lines of ZORUVU.INI (persist.cpp) and the list of changes to take back (undo.cpp). Every
// operation names the section it works on and answers with a ZVSTATUS; none of them beeps,
// shows a message, draws, loads a module or touches a window. Faces come finished from the face procedure it is handed; the button
// windows and the add-ins of a record go through the release procedure it is handed.
#ifndef ZORUVU_ITEMS_H
#define ZORUVU_ITEMS_H

#include <windows.h>
#include "pure/status.h"
#include "pure/itemdef.h"
#include "pure/itemline.h"
#include <string>
#include <vector>

#define ZV_SECTION_ITEMS   64
#define ZV_SECTIONS        6
#define ZV_HISTORY_SECTION 4
#define ZV_TASK_SECTION    5

// Item flags.
#define IF_ADDIN      0x0001u
#define IF_FACESTALE  0x0002u    // the face is to be captured (again) when the item is shown
#define IF_AUTOSTART  0x0004u
#define IF_INUSE      0x0008u

// An icon captured as bitmap bits in the format of "ICONFACE", kept packed (pure/facepack.h:
// cbBits is the packed size); replayed at any size.
struct FACE {
    HGLOBAL hBits;
    LPBYTE  lpBits;
    DWORD   cbBits;
    int     nWidth;
    int     nHeight;
    int     nPlanes;
    int     nBitsPixel;
};

// One item of a section. The button window of an item of the section shown is the button
// code's (GetButtonView), not the record's.
struct ITEM {
    DWORD        dwFlags;
    HWND         hwndTarget;
    FACE         face;
    int          nIconSize;     // 0..32; -1 for a spacer
    int          nIconIndex;    // -1 marks a spacer
    ITEMTEXTS    texts;
    WORD         wShow;
    ITEM*        lpPrev;        // NULL: none
    ITEM*        lpNext;
    DWORD        fSeparate;
};

struct SECTION {
    ITEM  aItems[ZV_SECTION_ITEMS];
    ITEM* lpHead;               // NULL: empty
};

inline BOOL IsAddInItem(const ITEM* p) { return (p->dwFlags & IF_ADDIN) != 0; }
inline BOOL IsSpacerItem(const ITEM* p) { return p->nIconIndex == -1; }
inline BOOL IsUserSection(WORD wSection) { return wSection < ZV_USER_SECTIONS; }

// ---- store.cpp: the six sections ------------------------------------------------------
// Out-of-range sections or indexes find nothing (NULL, 0, ZV_NO_ITEM).
SECTION* GetSection(WORD wSection);
// The section whose array holds the record.
WORD  GetItemSection(const ITEM* lpItem);
// Appends an item made from the description; its face comes from the face procedure (none
// there: it is left stale). Refused (ZV_NO_ICON) when the face procedure has no icon for it.
ZVSTATUS AddItem(WORD wSection, const ITEMDEF* lpDef);
// AddItem for a line read back from the INI file: kept, with a stale face, when its icon
// cannot be had now. With fFaceNow clear its face is left stale (captured when its section
// is shown): start-up captures only the faces of the section shown.
ZVSTATUS AddLoadedItem(WORD wSection, const ITEMDEF* lpDef, BOOL fFaceNow);
// The item at that position takes the description's texts and fields by the rules AddItem
// applies (an add-in stays an add-in); its face is left stale. Refused, the record unchanged:
// ZV_NO_ITEM, a text that cannot be stored, ZV_NO_ICON, or ZV_NO_MEMORY.
ZVSTATUS UpdateItem(WORD wSection, WORD wIndex, const ITEMDEF* lpDef);
ITEM* GetFreeItem(WORD wSection);
ITEM* GetFirstItem(WORD wSection);
ITEM* GetLastItem(WORD wSection);
WORD  CountItems(WORD wSection);
WORD  GetItemIndex(const ITEM* lpItem);
// The record at an array position, in use or not.
ITEM* GetItem(WORD wSection, WORD wIndex);
// The record at an array position when it holds an item.
ITEM* GetUsedItem(WORD wSection, WORD wIndex);
// The record's fields as AddItem takes them (no target window); the texts are borrowed.
void  GetItemDef(const ITEM* lpItem, ITEMDEF* lpDef);
void  DeleteItem(WORD wSection, WORD wIndex);
void  ReleaseItem(ITEM* lpItem);
void  ClearSection(WORD wSection);
void  DeleteAllItems(WORD wSection);
void  RemoveOldestItem(WORD wSection);
// Puts the item after the anchor in its list (first when the anchor is NULL).
void  MoveItem(ITEM* lpAnchor, ITEM* lpItem);
// Appends a copy of an item of section wFrom to section wTo (the same or another).
ZVSTATUS CopyItem(WORD wFrom, WORD wIndex, WORD wTo);
// Every item of sections 0 to 4 gets the size (at most 32) when fApply is set: a spacer keeps
// -1, an add-in gets it when the add-in allows any size (the procedure set by
// SetAddInSizableProc says; none set: no add-in does), else 32.
void  SetIconSize(WORD wSize, BOOL fApply);
typedef BOOL (*ADDINSIZABLEPROC)(const ITEM* lpItem);
void  SetAddInSizableProc(ADDINSIZABLEPROC lpfn);
ZVSTATUS AddHistoryItem(LPCSTR szFile, LPCSTR szParam);
// The oldest history entries beyond MaxHistory go; TRUE when any went.
BOOL  TrimHistory(void);
WORD  CountHistory(void);
void  GetHistoryTitle(WORD n, LPSTR lpBuffer, int cchBuffer);
// Empties every section, releasing whatever a previous run left in them.
void  ResetItemStore(void);
// ZV_OK when the texts can be stored in an item line, else why not.
ZVSTATUS CheckStorableTexts(const ITEMTEXTS* lpTexts);
// Told as each record is released, before its fields are cleared: the button code takes the
// record's window away and the add-in host unloads its module. NULL: nobody is told.
typedef void (*ITEMRELEASEPROC)(ITEM* lpItem);
void  SetItemReleaseProc(ITEMRELEASEPROC lpfn);
// Makes the face of a new item (ZV_NO_ICON when it has no icon); the face service's. NULL:
// every new item's face is left stale.
typedef ZVSTATUS (*ITEMFACEPROC)(const ITEMDEF* lpDef, FACE* lpFace);
void  SetItemFaceProc(ITEMFACEPROC lpfn);
// Add-in modules: an add-in item's file is a ".kpx" (in any letter case), and a section holds
// one add-in of a base file name. FileNamePart: after the last backslash, slash or colon.
BOOL  IsAddInFile(LPCSTR lpPath);
BOOL  FindAddInInSection(WORD wSection, LPCSTR lpPath);
LPCSTR FileNamePart(LPCSTR lpPath);

// ---- memory.cpp: string blocks and face bits owned by item records ----------------------
// Every block comes from this allocation: GlobalAlloc, unless a test puts a failing one here.
typedef HGLOBAL (WINAPI *ITEMALLOCPROC)(UINT uFlags, SIZE_T cb);
extern ITEMALLOCPROC g_lpfnItemAlloc;
// ZV_NO_MEMORY (the field as it was) when the block cannot be had.
ZVSTATUS AllocString(LPCSTR* pField, LPCSTR lpText);
ZVSTATUS ReplaceString(LPCSTR* pField, LPCSTR lpText);
void  FreeString(LPCSTR* pField);
void  CopyBytes(void* lpDest, const void* lpSrc, DWORD cb);
// Bytes of a face's bits in the given bitmap format (rows padded to 16 bits), unpacked; 0
// when the format is not one.
DWORD FaceBitsSize(int nWidth, int nHeight, int nPlanes, int nBitsPixel);
// A locked, zero-filled block for a face's bits; FALSE leaves the face empty.
BOOL  AllocFaceBits(FACE* lpFace, DWORD cbBits);
// An independent copy in place of the destination's bits; an empty source empties it.
ZVSTATUS CopyFace(FACE* lpDest, const FACE* lpSrc);
void  FreeFace(FACE* lpFace);

// ---- persist.cpp: the item lines of ZORUVU.INI ---------------------------------------
// What loading says of each line it read, in file order, right after the store answered.
struct LOADEDLINE {
    WORD     wSection;
    ITEMDEF  def;       // the line's fields; the texts are the line's, valid for the call
    ZVSTATUS status;    // AddLoadedItem's answer, or ZV_LINE_TOO_LONG
};
typedef void (*LOADLINEPROC)(const LOADEDLINE* lpLine, void* lpContext);
// Loads the four user sections and the history from the file start-up read (OpenIni); only
// the items of section wShown get their faces now. The store as loaded is then the bar's
// version of the lists and the point the undo list starts from.
void  LoadItems(WORD wShown, LOADLINEPROC lpfnLine, void* lpContext);
// The section's item lines in list order (a history entry no line can hold left out).
void  FormatSectionLines(WORD wSection, std::vector<std::string>* pLines);
// Appends an item for each line (faces now or left stale), telling the line procedure of
// each; the last refusal, or ZV_OK.
ZVSTATUS AddSectionLines(WORD wSection, const std::vector<std::string>& lines, BOOL fFaceNow,
                         LOADLINEPROC lpfnLine, void* lpContext);
// The store's lines become the bar's version of the file's item lists; the store saves them
// within two seconds (model/persist/persist.h). Not a change the user can take back (the history, an
// add-in's parameter). pUserLines (ZV_USER_SECTIONS lists, or NULL): the user sections' lines.
ZVSTATUS SaveItems(std::vector<std::string>* pUserLines = NULL);
// The same for the history alone (a program seen starting).
ZVSTATUS SaveHistory(void);

// ---- undo.cpp: the last changes to the user sections, taken back and done again --------------
// What a change was, for "Undo <what>".
enum ITEMCHANGE {
    CHANGE_NONE,            // not one to take back
    CHANGE_NEWITEM, CHANGE_NEWSPACER, CHANGE_NEWADDIN, CHANGE_DELETE, CHANGE_MOVE,
    CHANGE_MOVETO, CHANGE_COPY, CHANGE_COPYTO, CHANGE_DROP, CHANGE_PROPERTIES,
    CHANGE_RESTORE,
    CHANGE_KINDS
};
#define ZV_UNDO_MOST 20     // changes kept
// SaveItems, and the user sections as they are now against what they were after the last
// change: the sections that differ go on the undo list as one change of that kind (the redo
// list is emptied). CHANGE_NONE only takes the sections as they are.
ZVSTATUS NoteItemsChanged(ITEMCHANGE change);
// The undo list starts from the sections as they are (after loading): their lines as
// SaveItems gave them, or NULL to have them formatted.
void  StartUndo(const std::vector<std::string>* pUserLines = NULL);
// The user sections' lines as SaveItems gave them (ZV_USER_SECTIONS lists).
void  RecordChange(ITEMCHANGE change, const std::vector<std::string>* pUserLines);
// The change the next undo or redo takes back or does again; CHANGE_NONE when there is none.
ITEMCHANGE NextUndo(void);
ITEMCHANGE NextRedo(void);
// Puts the sections the change touched back as they were before it (after it, for a redo):
// their items are made again from their lines (faces left stale); *pwSections: a bit for
// each section touched. The store's lines go to the file's document (SaveItems). ZV_NO_ITEM
// when there is nothing to take back.
ZVSTATUS UndoChange(WORD* pwSections);
ZVSTATUS RedoChange(WORD* pwSections);
// The user sections in place of what they hold, from lists of item lines (a dated copy);
// one change of the kind CHANGE_RESTORE. Sections whose bit is clear in wSections stay.
ZVSTATUS ReplaceUserSections(const std::vector<std::vector<std::string>>& lists, WORD wSections);
void  ResetUndo(void);

#endif

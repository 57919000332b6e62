// Items and buttons: the item store with its six sections, the item lines of the INI file,
// icons and faces, and the button windows.
#ifndef ZORUVU_ITEMS_H
#define ZORUVU_ITEMS_H

#include <windows.h>

#define ZV_SECTION_ITEMS   64
#define ZV_SECTIONS        6
#define ZV_USER_SECTIONS   4
#define ZV_HISTORY_SECTION 4
#define ZV_TASK_SECTION    5
#define ZV_FIELD_MAX       255    // characters a stored text field can hold
#define ZV_FIRST_BUTTON_Y  35     // top of the first button in the bar

// Item flags.
#define IF_ADDIN      0x0001u
#define IF_FACESTALE  0x0002u
#define IF_AUTOSTART  0x0004u
#define IF_INUSE      0x0008u

// An icon captured as bitmap bits in the format of "ICONFACE"; replayed at any size.
struct FACE {
    HGLOBAL hBits;
    LPBYTE  lpBits;
    DWORD   cbBits;
    int     nWidth;
    int     nHeight;
    int     nPlanes;
    int     nBitsPixel;
};

typedef FARPROC ADDINPROC;

// What the add-in host keeps for a loaded add-in; all zero while it is not loaded.
struct ADDINBINDING {
    DWORD     dwFlags;          // bit 0: properties command; bit 1: any icon size
    HMODULE   hModule;
    ADDINPROC lpfnGetExplainMsg;
    ADDINPROC lpfnInit;
    ADDINPROC lpfnTerminate;
    ADDINPROC lpfnGetMenuCount;
    ADDINPROC lpfnGetMenuString;
    ADDINPROC lpfnCommand;
    ADDINPROC lpfnPaint;
    ADDINPROC lpfnGetTitle;
};

// One button's item. Strings are owned blocks; NULL reads as empty (ItemText).
struct ITEM {
    DWORD        dwFlags;
    WORD         wTimer;
    WORD         wTimerCount;
    ADDINBINDING addin;
    HWND         hwndButton;
    HWND         hwndTarget;
    WNDPROC      lpfnOldProc;
    FACE         face;
    int          nIconSize;     // 0..32; -1 for a spacer
    int          nIconIndex;    // -1 marks a spacer
    RECT         rcItem;
    LPSTR        szFile;
    LPSTR        szIconFile;
    LPSTR        szParam;
    LPSTR        szDir;
    LPSTR        szCom;
    WORD         wShow;
    ITEM*        lpPrev;        // NULL: none
    ITEM*        lpNext;
    DWORD        fSeparate;
};

struct SECTION {
    ITEM  aItems[ZV_SECTION_ITEMS];
    WORD  wTimerAddIns;
    ITEM* lpHead;               // NULL: empty
};

extern SECTION Sections[ZV_SECTIONS];

inline LPCSTR ItemText(LPCSTR sz) { return sz ? sz : ""; }
inline BOOL IsAddInItem(const ITEM* p) { return (p->dwFlags & IF_ADDIN) != 0; }
inline BOOL IsSpacerItem(const ITEM* p) { return p->nIconIndex == -1; }

// ---- store.cpp: every operation works on the current section --------------------------
SECTION* CurrentSectionData(void);
int   AddItem(LPCSTR szFile, LPCSTR szParam, LPCSTR szDir, LPCSTR szIconFile, LPCSTR szCom,
              int nIconIndex, WORD wShow, DWORD fAutoStart, HWND hwndTarget, DWORD fAddIn,
              int nIconSize, DWORD fSeparate);
// AddItem for a line read back from the INI file: kept, with a stale face, when its icon
// cannot be had now.
int   AddLoadedItem(LPCSTR szFile, LPCSTR szParam, LPCSTR szDir, LPCSTR szIconFile, LPCSTR szCom,
                    int nIconIndex, WORD wShow, DWORD fAutoStart, DWORD fAddIn, int nIconSize,
                    DWORD fSeparate);
ITEM* GetFreeItem(void);
ITEM* GetFirstItem(void);
ITEM* GetLastItem(void);
WORD  CountItems(void);
WORD  GetItemIndex(const ITEM* lpItem);
ITEM* GetItem(WORD wIndex);
void  DeleteItem(WORD wIndex);
void  ReleaseItem(ITEM* lpItem);
void  ClearSection(void);
void  DeleteAllItems(void);
void  RemoveOldestItem(void);
void  MoveItem(ITEM* lpAnchor, ITEM* lpItem);
int   DropItem(WORD wIndex, int y);
int   CopyItem(WORD wIndex);
void  SetIconSize(WORD wSize, BOOL fApply);
int   AddHistoryItem(LPCSTR szFile, LPCSTR szParam);
WORD  CountHistory(void);
void  GetHistoryTitle(WORD n, LPSTR lpBuffer, int cchBuffer);
void  ResetItemStore(void);
// 0 when the texts can be stored in an item line, else the id of the message saying why.
UINT  CheckStorableTexts(LPCSTR szFile, LPCSTR szParam, LPCSTR szCom, LPCSTR szDir,
                         LPCSTR szIconFile);

// ---- memory.cpp: string blocks owned by item records ---------------------------------
int   AllocString(LPSTR* pField, LPCSTR lpText);
int   ReplaceString(LPSTR* pField, LPCSTR lpText);
void  FreeString(LPSTR* pField);
void  CopyBytes(void* lpDest, const void* lpSrc, DWORD cb);

// ---- persist.cpp: the item lines of ZORUVU.INI ---------------------------------------
void  LoadItems(void);
void  SaveItems(void);

// ---- faces.cpp: icons and the faces captured from them -------------------------------
HICON LoadItemIcon(LPCSTR lpFile, LPCSTR lpDir, WORD wIndex);
WORD  CountFileIcons(LPCSTR lpFile, LPCSTR lpDir);
int   LoadItemFace(LPCSTR lpIconFile, LPCSTR lpFile, LPCSTR lpDir, int nIndex, FACE* lpFace,
                   HWND hwndTarget);
int   CaptureFace(HICON hIcon, FACE* lpFace);
int   CopyFace(FACE* lpDest, const FACE* lpSrc);
void  FreeFace(FACE* lpFace);
void  DrawFace(HDC hdc, WORD x, WORD y, WORD wSize, const FACE* lpFace);
int   DrawIconSized(HDC hdc, int x, int y, int nSize, HICON hIcon);
void  DrawIconPreview(HWND hDlg, LPCSTR lpFile, LPCSTR lpDir, LPCSTR lpIconFile,
                      const DRAWITEMSTRUCT* lpdis, int nMode);

// ---- buttons.cpp: the button windows of the current section ---------------------------
// What the properties dialogs work on.
struct PROPCONTEXT {
    WORD wIndex;
    BOOL fNewItem;
    BOOL fAddIn;
};
extern PROPCONTEXT PropContext;

void  InitItems(void);
void  ResetItems(void);
void  DeleteItemHandles(void);
void  SwitchSection(WORD wSection);
void  SaveAndClearSection(void);
void  LayoutItems(void);
void  RepaintBar(void);
void  OpenItemProperties(WORD wIndex, BOOL fNewItem);
void  OpenNewAddIn(void);

// ---- buttonproc.cpp -----------------------------------------------------------------
extern "C" __declspec(dllexport) LRESULT CALLBACK ButtonSubProc(HWND hwnd, UINT msg, WPARAM wParam,
                                                               LPARAM lParam);

#endif

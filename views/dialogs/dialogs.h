// Dialog procedures; templates come from the resource and hook module.
#ifndef ZORUVU_DIALOGS_H
#define ZORUVU_DIALOGS_H

#include <windows.h>
#include "services/host/host.h"
#include "model/items/items.h"
#include "views/ui/ui.h"

#define ZV_LOGO_TEMPLATE "IDD_LOGODLG"
#define ZV_LOGO_BITMAP   "LOGOBMP"

ZV_EXPORT INT_PTR CALLBACK LogoDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

#define ZV_PROP_TEMPLATE       "IDD_PREFDLG"
#define ZV_PROPADDIN_TEMPLATE  "IDD_PREFADDINDLG"
#define ZV_ADDINABOUT_TEMPLATE "IDD_ADDINABOUTDLG"
#define ZV_RUN_TEMPLATE        "IDD_RUNDLG"
#define ZV_ABOUT_TEMPLATE      "IDD_ABOUTDLG"
#define ZV_SETTINGS_TEMPLATE   "IDD_DEFDLG"
ZV_EXPORT INT_PTR CALLBACK RunNewDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
ZV_EXPORT INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The settings dialog (settingsdlg.cpp): the hub, owned by the bar, opens each page modally.
#define ZV_DEFWIN_TEMPLATE      "IDD_DEFWIN"
#define ZV_DEFICON_TEMPLATE     "IDD_DEFICON"
#define ZV_DEFSPACER_TEMPLATE   "IDD_DEFSPACER"
#define ZV_DEFEXEC_TEMPLATE     "IDD_DEFEXEC"
#define ZV_DEFHISTEXEC_TEMPLATE "IDD_DEFHISTEXEC"
// What the hub has the bar do as each page closes, the buttons not being the dialog's: lay them
// out again, make them again. DefineDlgProc's parameter; NULL: neither.
struct SETTINGSHOOKS {
    void (*lpfnLayOutButtons)(void);
    void (*lpfnRebuildButtons)(void);
};
ZV_EXPORT INT_PTR CALLBACK DefineDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
ZV_EXPORT INT_PTR CALLBACK DefineWinDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
ZV_EXPORT INT_PTR CALLBACK DefineIconDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
ZV_EXPORT INT_PTR CALLBACK DefineSpacerDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
ZV_EXPORT INT_PTR CALLBACK DefineExecDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
ZV_EXPORT INT_PTR CALLBACK DefineHistExecDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// A typed number as the pages take it: blanks around it and a sign allowed, nothing else;
// TRUE with *pnValue set when it is a whole number from nMin to nMax. No window calls.
BOOL TypedNumberInRange(LPCSTR lpText, int nMin, int nMax, int* pnValue);
// What the properties dialogs work on: a pointer to one is the lParam of PropDlgProc's and
// AddInAboutDlgProc's dialog (BarDialogBox), valid while the dialog is open.
struct PROPCONTEXT {
    WORD wIndex;        // the item of the section shown (not for a new item)
    BOOL fNewItem;
    BOOL fAddIn;
};
// PropDlgProc's result once the item was added or changed (0: nothing was).
#define PROPDLG_CHANGED 1
ZV_EXPORT INT_PTR CALLBACK PropDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
ZV_EXPORT INT_PTR CALLBACK AddInAboutDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The item properties dialog (PropDlgProc, its PROPCONTEXT says which use).
// Fills the icon list 2184 from the icon source (the icon file, else the command); a
// command without icons gets a borrowed icon file. TRUE when the source has no icons.
BOOL RefreshIconList(HWND hDlg);
// The file-open dialog for the command (filter index 1, or the add-in filter) or the icon
// file (index 3, the icon filter); lpFile holds the initial name and the chosen one. TRUE when one was chosen.
BOOL BrowseForItemFile(HWND hDlg, LPSTR lpFile, int cchFile, LPCSTR lpDir, LPCSTR lpDefExt,
                       DWORD dwFilterIndex, BOOL fAddIn);
// The file whose program icon a command without icons borrows ("PROGMAN.EXE"); when it
// cannot be found, the shell's generic program icon is taken.
extern LPCSTR g_lpClassicIconFile;
// The run dialog (ZV_RUN_TEMPLATE, rundlg.cpp): 0 after a start, 1 after Cancel.
// The file-open box for a program, owned by hwndOwner and opened in lpInitialDir: the chosen
// path, whole, into lpResult; FALSE (lpResult as it was) when cancelled or it does not fit.
BOOL BrowseForProgram(HWND hwndOwner, LPSTR lpResult, int cchResult, LPCSTR lpInitialDir);

// The parameter dialog ("IDD_PARAMDLG"), its parameter a PARAMCONTEXT: the item's file and
// face shown, the typed parameters into szParam after OK.
struct PARAMCONTEXT {
    LPCSTR      lpFile;
    const FACE* lpFace;
    char        szParam[ZV_BUFFER_SIZE];
};
ZV_EXPORT INT_PTR CALLBACK ParamDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// launchnotice.cpp: what the user is told of a failed start (a LAUNCHSTATUS of the launcher):
// the module's message naming the file, or only the warning sound while a message is up.
// Nothing for ZV_OK.
struct LAUNCHSTATUS;
void TellLaunchStatus(const LAUNCHSTATUS* lpStatus);

// Picker lists (owner-drawn list boxes showing one entry, the highest value first; the value
// is the top entry's data). An entry is at least as high as the scroll bar's two arrows.
// Resizes the list at its template position to one entry of cyEntry pixels.
void ResizePickerList(HWND hList, int cyEntry);
// Fills the list with nEntries empty entries and brings nValue into view (0 when out of range).
void FillPickerList(HWND hList, int nEntries, int nValue);
int GetPickerValue(HWND hList);
void SetPickerValue(HWND hList, int nValue);
int PickerEntryHeight(int cyEntry);
// The entry scrolled into view becomes the selection, so the arrow keys go on from it (called
// as the one entry shown is drawn).
void FollowShownEntry(const DRAWITEMSTRUCT* lpdis);
// Answers WM_MEASUREITEM: every entry cx by cy pixels.
void MeasurePickerEntry(LPARAM lParam, UINT cx, UINT cy);
// Sets the dialog's size label (control 2226) to "%d%s" of the size and string 2227.
void ShowSizeLabel(HWND hDlg, int nSize);
// The file-open dialog's filter list from strings of the module: each string with its end,
// then one more end ("description\0pattern\0...\0"). FALSE (an empty list) when they do not
// fit cchBuffer bytes.
#define ZV_FILTER_TEXT 256     // one filter string and its end
BOOL BuildFileFilter(const UINT* aIds, int nIds, LPSTR lpBuffer, int cchBuffer);
// Owner drawing for the icon choice of the item dialogs. Mode 0: one entry of the icon list,
// whose entry data is the icon number. Mode 1: the size preview follows the icon chosen in
// the combo box; it is refreshed on a full redraw, not on a mere change of selection state.
void DrawIconPreview(HWND hDlg, LPCSTR lpFile, LPCSTR lpDir, LPCSTR lpIconFile,
                     const DRAWITEMSTRUCT* lpdis, int nMode);
// Draws entry n of a size picker: the icon n pixels square at the entry's top-left corner,
// then the size label. Whole-entry draws only; the icon stays the caller's.
void DrawSizeEntry(HWND hDlg, const DRAWITEMSTRUCT* lpdis, HICON hIcon);

#endif

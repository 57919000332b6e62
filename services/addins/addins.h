// The add-in host: add-in modules (".kpx") that paint their own button. The contract with
// the modules themselves is kit/kpx.h.
#ifndef ZORUVU_ADDINS_H
#define ZORUVU_ADDINS_H

#include <windows.h>
#include "services/host/host.h"
#include "model/items/items.h"

// Bits of an add-in's flags: what its init block set, and what the host found.
#define ADDIN_KEEP_PROPERTIES 0x00000001u   // the button menu keeps the properties entry
#define ADDIN_SIZABLE         0x00000002u   // the user may choose the face size
#define ADDIN_FAULTED         0x80000000u   // faulted in this run: never called again
#define ADDIN_REFUSED         0x40000000u   // its KPXInit answered nonzero: not active

typedef FARPROC ADDINPROC;

// What the add-in host keeps for a loaded add-in (in its own table, keyed by the item's
// record); all zero while it is not loaded.
struct ADDINBINDING {
    DWORD     dwFlags;          // ADDIN_ flags
    HMODULE   hModule;
    ADDINPROC lpfnGetExplainMsg;
    ADDINPROC lpfnInit;
    ADDINPROC lpfnTerminate;
    ADDINPROC lpfnGetMenuCount;
    ADDINPROC lpfnGetMenuString;
    ADDINPROC lpfnCommand;
    ADDINPROC lpfnPaint;
    ADDINPROC lpfnGetTitle;
    ADDINPROC lpfnGetParam;
};
// What the host keeps for the item (all zero when nothing).
const ADDINBINDING& AddInBinding(const ITEM* lpItem);
// TRUE while the item's add-in module is bound to it (LoadAddIn found and loaded it).
BOOL IsAddInLoaded(const ITEM* lpItem);
// TRUE when the item's add-in said its face may take any size.
BOOL IsAddInSizable(const ITEM* lpItem);
// The item's timer: ticks between its timer commands (0: none) and ticks counted since the
// last.
struct ADDINTIMER {
    WORD wTicks;
    WORD wCount;
};
ADDINTIMER AddInTimer(const ITEM* lpItem);
// The add-ins with a timer in the section.
WORD CountTimerAddIns(WORD wSection);
// The store released the item's record: what the host kept for it goes (after UnloadAddIn).
void ForgetAddIn(const ITEM* lpItem);

// Lets the add-in paint its button face at the icon rectangle; a faulted add-in's button
// gets the faulted face (a red cross) instead.
void PaintAddIn(ITEM* lpItem, HDC hdc, const RECT* lprcIcon, BOOL fPressed);
// Loads and initialises the add-in of an item of the section shown, handing it its button.
// ZV_NOT_LOADED when the file is missing or does not load, or when KPXInit is missing,
// refuses or faults; a module that did load stays bound until UnloadAddIn.
ZVSTATUS LoadAddIn(ITEM* lpItem, HWND hwndButton);
// The bar's one-second tick: timer commands to the current section's add-ins.
void AddInTimerTick(void);
// Unloads every loaded add-in of the section.
void UnloadSectionAddIns(WORD wSection);
// Terminates and unloads the item's add-in module when it is loaded. The add-in flags stay
// until ForgetAddIn.
void UnloadAddIn(ITEM* lpItem);

// Hands the command of the add-in item at wIndex of the section shown to its module
// (command 0: the button was pressed; 32 to 48: its own menu entries). ZV_NOT_LOADED when
// it is not active, or (with a beep) while it is still inside a call.
ZVSTATUS AddInCommand(WORD wIndex, WORD wCommand, LPARAM lParam);
// True when the slot of the section shown holds an add-in item: dropped files go to it,
// never to a start.
BOOL IsAddInSlot(WORD wIndex);
// Hands the dropped file names (blank-separated, quoted where they hold blanks; at most
// ZV_BUFFER_SIZE bytes are read) to the slot's add-in: a copy of them.
void AddInDropFiles(WORD wIndex, LPCSTR lpNames);
// Completes the "AddInPopupMNU" of the add-in at wIndex of the section shown: the add-in's
// own entries (2156 and on) before entry 2114, which goes unless the add-in has properties.
void MergeAddInMenu(WORD wIndex, HMENU hMenu);
// The add-in's title for the status line into lpBuffer (ZV_BUFFER_SIZE bytes, the scratch
// buffer); empty when it gives none or is still inside a call.
void GetItemTitle(WORD wIndex, LPSTR lpBuffer);
// The loaded add-in's description into lpBuffer (ZV_BUFFER_SIZE bytes); empty when none, or
// while it is still inside a call.
void GetItemExplanation(ITEM* lpItem, LPSTR lpBuffer);
// The description of an add-in module that is not loaded (the properties dialog, while the
// user picks the file): loaded for the call only, KPXInit is not called. Empty when the file
// is missing, does not load, has no description, faults or is switched off, or while the
// module is inside a call.
void GetAddInExplanation(LPCSTR lpFile, LPSTR lpBuffer, int cchBuffer = ZV_BUFFER_SIZE);
// Faulted or switched off in this run: never called again.
BOOL IsAddInFaulted(const ITEM* lpItem);
// The bar's window procedure got a message, so whatever add-in call is in progress is not
// keeping the bar from its messages just now. Costs a comparison when there is none.
void NoteBarMessage(void);
// What the host has to tell the user of an add-in: switched off (idText says why:
// IDS_ADDIN_FAULTED, IDS_ADDIN_BUSY or IDS_ADDIN_LEAKING), or the parameter text it chose
// refused by the store (idText 0, status the store's answer). The host shows nothing: it
// keeps the notice and posts ZV_WM_ADDINNOTICE to the bar, whose window procedure hands it to
// the views.
#define ZV_WM_ADDINNOTICE (WM_APP + 40)
struct ADDINNOTICE {
    char     szName[MAX_PATH];   // the add-in's file name, as the user knows it
    UINT     idText;
    ZVSTATUS status;
};
// The oldest notice not yet taken, taken; FALSE when none waits.
BOOL TakeAddInNotice(ADDINNOTICE* lpNotice);
// Forgets the faults of this run (tests).
void ResetAddInHost(void);

// gdicount.cpp: the GDI objects this process holds.
LONG CountGdiObjects(void);

// guard.cpp: calls an add-in's entry point (standard calling convention, nArgs 32-bit
// arguments) at a boundary that catches any fault inside it. Returns 0 and the function's
// result, or the exception code (and a result of 0).
DWORD CallAddInGuarded(ADDINPROC lpfn, const DWORD* lpArgs, DWORD nArgs, DWORD* lpResult);
// Calls into add-ins nest when an add-in runs a message loop that calls others; this deep
// and no deeper.
#define ZV_MAX_CALL_DEPTH 16
// Slots of a call depth's buffers: the text slot holds up to 8192 bytes (a text, the menu
// entry's text, the parameter text, the dropped names), the small one up to 4096 (the init
// block, the icon rectangle).
#define ZV_SLOT_TEXT  0
#define ZV_SLOT_SMALL 1
// A buffer of cb bytes for a call into an add-in at call depth nDepth (0: no call in
// progress), ending where a write past it faults inside the call. Its contents are whatever
// the last call at that depth left. NULL when cb does not fit the slot or the depth is too
// deep, or when the memory cannot be had.
LPVOID GetCallBuffer(int nDepth, int nSlot, DWORD cb);

#endif

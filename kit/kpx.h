/* kpx.h: everything an add-in module for the KOV Pellik bar needs, in one header.
 *
 * An add-in is a 32-bit Windows DLL with the file extension ".kpx" that exports some of the
 * nine functions below under exactly these names (no leading underscore, no "@n" suffix).
 * Each is optional; the bar skips what is missing, but without KPXInit the add-in never
 * becomes active. Every function uses the standard calling convention (__stdcall: the
 * function removes its own arguments) and runs on the bar's only thread, from its message
 * loop: it must return promptly and never block (no waiting on other processes, network
 * or long file work, no modal dialogs that wait for the user longer than a moment).
 *
 * Texts: every string the bar hands over (the parameter text, dropped paths) and every one it
 * takes back (titles, descriptions, menu entries) is in the ANSI code page of the bar's
 * process. That is UTF-8 where the system offers it (Windows 10 version 1903 and later: the
 * bar asks for it in its manifest), so that any file name reaches an add-in whole; on older
 * systems it is the code page of the system's locale (1252, 932, ...). An add-in runs in the
 * bar's process: GetACP() tells which, and the ANSI functions (CreateFileA, DrawTextA,
 * MessageBoxA, ...) take these strings as they are. Convert texts written in another code
 * page with MultiByteToWideChar and WideCharToMultiByte(CP_ACP, ...); count buffer sizes in
 * bytes (a Japanese character takes 3 in UTF-8); and hand the clipboard CF_UNICODETEXT, which
 * other programs read whatever their code page. Text drawn with TextOutA or ExtTextOutA is
 * read in the code page of the font's character set, not the process's: draw through the
 * wide functions or DrawTextA.
 *
 * Usable from C and C++. See kit/README.md for how to build an add-in.
 */
#ifndef KPX_H
#define KPX_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KPX_CALL __stdcall

/* Exported with __declspec(dllexport) when an add-in source defines KPX_ADDIN before
   including this header. The exported names must still lose their "@n" decoration: with
   mingw-w64 link with -Wl,--kill-at; with Microsoft's compiler list them in a .def file. */
#if defined(KPX_ADDIN)
#define KPX_EXPORT __declspec(dllexport)
#else
#define KPX_EXPORT
#endif

/* ---- Sizes ----------------------------------------------------------------------------- */
#define KPX_TEXT_BUFFER      5120  /* title and explanation buffer: at most 5119 bytes */
#define KPX_MENU_TEXT_BUFFER 128   /* one menu entry's text: at most 127 bytes */
#define KPX_MENU_ENTRIES     17    /* menu entries 0..16 reach KPXCommand; more are shown only */

/* ---- Country codes handed to KPXInit --------------------------------------------------- */
#define KPX_COUNTRY_US       1     /* English texts */
#define KPX_COUNTRY_JAPAN    81    /* Japanese texts (in the ANSI code page: see Texts above) */

/* ---- The init block KPXInit fills in (the bar clears it to 0 first) ------------------- */
typedef struct KPXINITBLOCK {
    LONG lWantTimer;   /* nonzero: send KPX_CMD_TIMER every lTimerTicks seconds */
    LONG lTimerTicks;  /* interval in ticks of the bar's one-second timer (low 16 bits used) */
    LONG lMenuFlags;   /* KPX_KEEP_PROPERTIES: keep "Add-in Properties..." in the button menu */
    LONG lSizeFlags;   /* KPX_SIZABLE: the user may choose the face size (0 to 32 pixels);
                          when the whole value is 0 the face is always 32 pixels */
} KPXINITBLOCK;

#define KPX_KEEP_PROPERTIES  0x0001
#define KPX_SIZABLE          0x0001

/* ---- Commands passed to KPXCommand ----------------------------------------------------- */
#define KPX_CMD_CLICK        0     /* lParam 0: the button was clicked (or "Run" chosen) */
#define KPX_CMD_DROP         1     /* lParam: LPCSTR, the dropped files' full paths joined by
                                      single blanks, a path with a blank in double quotes */
#define KPX_CMD_TIMER        2     /* lParam 0: the timer interval has elapsed */
#define KPX_CMD_MENU         32    /* + i, lParam 0: the add-in's own menu entry i was chosen */

/* ---- Result bits of KPXCommand --------------------------------------------------------- */
#define KPX_RESULT_REPAINT       0x0001  /* repaint the button */
#define KPX_RESULT_RESTART_TIMER 0x0002  /* count the timer interval from now */
#define KPX_RESULT_KEEP_PARAM    0x0004  /* keep KPXGetParam's text as the item's parameter */

/* ---- The entry points ------------------------------------------------------------------
   KPXInit          once after loading. lpInit: fill in; lpParam: the item's parameter text;
                    hwndBar: the bar; hwndButton: this add-in's button (InvalidateRect it to
                    repaint); dwCountry: KPX_COUNTRY_JAPAN or KPX_COUNTRY_US. Return 0 when
                    ready; anything else leaves the button empty and the add-in inactive.
   KPXTerminate     once before the module is unloaded (section left, item deleted, bar
                    closed): destroy windows and timers, free what KPXInit made.
   KPXGetMenuCount  the number of entries the add-in adds to its button's menu.
   KPXGetMenuString the text of entry uIndex (from 0) into lpBuffer (128 bytes, cleared
                    first); an empty text gives a separator line.
   KPXCommand       a click, a drop, the timer or a menu entry (KPX_CMD_*); returns
                    KPX_RESULT_* bits (the drop's result is not used).
   KPXPaint         draw the face into lprcIcon on hdc (pressed: the button is held down).
                    Leave the DC's objects as found; draw nothing outside the rectangle. The
                    rectangle is the face's size at the bar's DPI (48 pixels for a 32-pixel
                    face at 144 DPI): draw to its size, not to the size the user chose.
   KPXGetTitle      the text the floating status bar shows for the button into lpBuffer
                    (KPX_TEXT_BUFFER bytes).
   KPXGetExplainMsg the add-in's description into lpBuffer (KPX_TEXT_BUFFER bytes). Also
                    called, without KPXInit, while the user picks the module in the bar's
                    add-in dialog: it must work in a module that was only loaded. An empty
                    description makes the bar refuse the module.
   KPXGetParam      the parameter text the bar is to keep with the item into lpBuffer
                    (KPX_TEXT_BUFFER bytes, cleared first), asked for after a KPXCommand
                    whose result has KPX_RESULT_KEEP_PARAM. The bar stores it in ZORUVU.INI
                    and the next KPXInit gets it as lpParam: this is how an add-in keeps a
                    choice of its user across section switches and restarts. At most 260
                    characters and no comma: a text the INI cannot hold is refused with a message
                    and the item keeps its parameter text.
   A fault in any of them (an access violation, a divide by zero, a stack overflow) is caught
   by the bar: the add-in is then never called again in that run and its button shows a
   "faulted" face. So is a write past the end of a buffer the bar hands over, a call that
   keeps the bar from its messages for more than 5 seconds (a message box of the add-in's own
   does not), more than 1000 GDI objects left behind by its calls, or a FreeLibrary on its own
   module. The bar never calls an add-in whose previous call has not returned (a message box
   in KPXCommand gets no further timer commands until it closes). */
KPX_EXPORT LONG KPX_CALL KPXInit(KPXINITBLOCK* lpInit, LPCSTR lpParam, HWND hwndBar,
                                 HWND hwndButton, DWORD dwCountry);
KPX_EXPORT void KPX_CALL KPXTerminate(void);
KPX_EXPORT UINT KPX_CALL KPXGetMenuCount(void);
KPX_EXPORT void KPX_CALL KPXGetMenuString(UINT uIndex, LPSTR lpBuffer);
KPX_EXPORT LONG KPX_CALL KPXCommand(UINT uCommand, LPARAM lParam);
KPX_EXPORT void KPX_CALL KPXPaint(HDC hdc, const RECT* lprcIcon, BOOL fPressed);
KPX_EXPORT void KPX_CALL KPXGetTitle(LPSTR lpBuffer);
KPX_EXPORT void KPX_CALL KPXGetExplainMsg(LPSTR lpBuffer);
KPX_EXPORT void KPX_CALL KPXGetParam(LPSTR lpBuffer);

/* The same functions as the bar calls them through GetProcAddress. */
typedef LONG (KPX_CALL *KPXINITPROC)(KPXINITBLOCK*, LPCSTR, HWND, HWND, DWORD);
typedef void (KPX_CALL *KPXTERMINATEPROC)(void);
typedef UINT (KPX_CALL *KPXGETMENUCOUNTPROC)(void);
typedef void (KPX_CALL *KPXGETMENUSTRINGPROC)(UINT, LPSTR);
typedef LONG (KPX_CALL *KPXCOMMANDPROC)(UINT, LPARAM);
typedef void (KPX_CALL *KPXPAINTPROC)(HDC, const RECT*, BOOL);
typedef void (KPX_CALL *KPXTEXTPROC)(LPSTR);

#ifdef __cplusplus
}
#endif

#endif /* KPX_H */

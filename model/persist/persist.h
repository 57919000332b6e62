// The one persistence module: ZORUVU.INI as a document (read once at start, changed in
// memory, written whole off the bar's thread), the safe writing of every file the bar keeps,
// the dated copies, and the trace of what went wrong. Model layer: kernel32 only, no window,
// no message, no module; what the user is to be told comes back as a status or to a listener.
//
// What the bar owns in the file are "units": a key of a section (the settings) or the item
// list of a section (ITEM0, ITEM1, ... up to "!"). Everything else (other programs' sections
// and keys, comments, blank lines, the spelling of a line) is kept byte for byte. Before each
// save the file on disk is read again: what other programs changed there is kept; a unit the
// bar changed that changed on disk too is saved in the bar's version, and the file as it was
// is kept beside it as a dated copy (the listener hears of it).
#ifndef ZORUVU_PERSIST_H
#define ZORUVU_PERSIST_H

#include <windows.h>
#include "pure/status.h"
#include <string>
#include <vector>

#define ZV_INI_FILE    "ZORUVU.INI"
#define ZV_INI_BESIDE  "ZORUVU.NEW"    // a run that could not use ZORUVU.INI keeps its changes here
#define ZV_INI_BACKUP  "ZORUVU.BAK"    // a file of the legacy code page, as it was before converting
#define ZV_INI_LOG     "ZORUVU.LOG"    // the trace
#define ZV_LOG_MOST    (64 * 1024)     // bytes the trace keeps (the oldest lines go first)
#define ZV_DATED_KEPT  7               // dated copies kept of each kind

// ---- safefile.cpp: writing a file so that it is always whole ---------------------------------
// The bytes are written to a working copy beside the file (<file>.$$0 to .$$3, whichever
// another program does not hold), flushed, read back and compared byte for byte, and put in
// the file's place with ReplaceFileW (which keeps its attributes and security; the file is
// moved to <file>.$$b meanwhile, so that a replace cut short leaves it there, never nowhere; a
// file that is not there yet is moved into place), tried again while another program holds the
// file. When the folder takes no new file at all the file is written in place: its old bytes
// are first kept after its end (with their length and checksum), then the new bytes are
// written at its start, read back, and the file is cut to their length. Whatever stops the
// program, the file reads (through ReadFileRecovered) as the old or the new one whole.
//
// A file as its folder sees it: there or not, its size and the time of its last write. Two
// equal stamps are taken for the same bytes (another program's write changes the time).
struct FILESTAMP {
    BOOL      fThere;
    ULONGLONG cb;
    FILETIME  ftWrite;
};
// FALSE when it cannot be had (a folder of that name, no access).
BOOL GetFileStamp(LPCSTR lpPath, FILESTAMP* lpStamp);
BOOL IsSameFileStamp(const FILESTAMP& a, const FILESTAMP& b);
struct SAFEWRITE {
    DWORD dwRetryMs;    // how long another program's hold is waited out (0: the default, 2 s)
    // When set: the file as it must still be for the new bytes to take its place (they were
    // made from it). Checked once the new bytes are on the disk, right before they replace
    // the file; another program's write since ends the write with ZV_FILE_BUSY.
    const FILESTAMP* lpBefore;
    BOOL  fInPlace;     // out: written in place
    DWORD dwError;      // out: the last error of a failed write
    FILESTAMP after;    // out: the file written (fThere FALSE when it could not be had)
};
ZVSTATUS WriteFileSafely(LPCSTR lpPath, const std::string& bytes, SAFEWRITE* lpInfo = NULL);
// The file's bytes; an in-place write cut short is put right first (on disk, when it can be
// written). ZV_OK, ZV_NO_FILE (there is none), ZV_FILE_BUSY (there is one that cannot be read:
// another program holds it, or it is no file). *pdwError: the error when not ZV_OK.
ZVSTATUS ReadFileRecovered(LPCSTR lpPath, std::string* pBytes, DWORD* pdwError = NULL);
BOOL     FileExistsAt(LPCSTR lpPath);
// Tests: told at each stage of a safe write (and after each piece of bytes written, with
// the bytes written so far), so that a test can end the process there; writes go in pieces
// of g_cbSafeWritePiece bytes (0: whole); g_fSafeNoNewFile has the folder refuse new files.
enum SAFESTAGE {
    SAFE_WORK_OPEN,         // the working copy is open, empty
    SAFE_WORK_WRITING,      // a piece of it written
    SAFE_WORK_CHECKED,      // flushed, read back and found whole
    SAFE_REPLACED,          // in the file's place
    SAFE_INPLACE_KEEPING,   // a piece of the old bytes kept after the file's end
    SAFE_INPLACE_KEPT,      // the old bytes kept and flushed
    SAFE_INPLACE_WRITING,   // a piece of the new bytes written at the start
    SAFE_INPLACE_WRITTEN,   // the new bytes written and flushed
    SAFE_INPLACE_CUT,       // cut to the new length: done
    SAFE_STAGES
};
typedef void (*SAFESTAGEPROC)(SAFESTAGE stage, size_t cbDone);
extern SAFESTAGEPROC g_lpfnSafeStage;
extern size_t g_cbSafeWritePiece;
extern BOOL g_fSafeNoNewFile;

// ---- textcode.cpp: the file's bytes and the document's text -----------------------------------
// The document's text is UTF-8; the file may be UTF-8 (with or without its mark), UTF-16
// with its mark, or, where the process's ANSI code page is not UTF-8, that code page. Where it
// is UTF-8, a file that is none of these is of the legacy code page of the system's locale
// (written by the profile functions before the program asked for UTF-8): its lines that are
// not UTF-8 are read in that code page.
enum TEXTCODE { TC_UTF8, TC_UTF8_MARK, TC_UTF16LE, TC_UTF16BE, TC_ANSI };
// The ANSI code page the program's texts are in: the process's (0), or one a test sets; the
// same for the legacy code page (0: the system locale's, LegacyCodePage).
extern UINT g_uTextCodePage;
extern UINT g_uLegacyCodePage;
UINT ProgramCodePage(void);
struct DECODEDTEXT {
    std::string text;       // UTF-8
    TEXTCODE    code;
    BOOL        fLegacy;    // converted from the legacy code page: write it back as UTF-8
};
void        DecodeFileText(const std::string& bytes, DECODEDTEXT* lpOut);
std::string EncodeFileText(const std::string& text, TEXTCODE code);
// The ANSI code page of the system's locale: what the ANSI functions used before UTF-8.
UINT        LegacyCodePage(void);
// Texts between the program (the ANSI code page) and the document (UTF-8): the same bytes
// where the code page is UTF-8.
std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);
// A text of the ANSI code page, wide (a path for the wide file functions, a name shown).
std::wstring WideText(LPCSTR lpText);

// ---- inistore.cpp: ZORUVU.INI ----------------------------------------------------------------
// Where the bar's files are: beside ZORUVU.EXE when a ZORUVU.INI is there (a portable folder),
// otherwise the Windows folder. Chosen by the first of these calls after ResetIni (or set by
// SetIniFolder, tests).
std::string IniFolder(void);
std::string IniFilePath(LPCSTR lpName);
void        SetIniFolder(LPCSTR lpFolder);
// The file this run reads and writes (ZORUVU.NEW beside ZORUVU.INI in a run beside it).
std::string IniPathInUse(void);

// Start-up reads the file once: ZV_OK; ZV_NO_FILE (there is none: the defaults hold);
// ZV_FILE_BUSY (it exists but could not be read within dwWaitMs: another program holds it).
// A file of the legacy code page is converted in memory and saved at once through the safe
// save, ZORUVU.BAK kept first; when that cannot be done the run goes on beside the file
// (IsIniBeside, IniOpenNotice). A ZORUVU.NEW of an earlier run is found (HasBesideChanges).
ZVSTATUS OpenIni(DWORD dwWaitMs);
// The file cannot be read: this run starts from the defaults and keeps its changes in
// ZORUVU.NEW, never touching ZORUVU.INI.
void     OpenIniBeside(void);
BOOL     IsIniBeside(void);
// What start-up has to tell once the bar is up: INI_NOTE_LEGACY_BESIDE when a legacy file
// could not be converted (the run is beside it); INI_NOTE_NONE otherwise.
enum INIOPENNOTE { INI_NOTE_NONE, INI_NOTE_LEGACY_BESIDE };
INIOPENNOTE IniOpenNotice(void);
// A ZORUVU.NEW of an earlier run that could not use ZORUVU.INI waits to be taken in (its
// time in *pst). TakeBesideChanges(TRUE) has the units it holds read in place of the file's
// and saved at once (the file as it was kept as a dated copy); FALSE leaves the file as it
// is and keeps ZORUVU.NEW as a dated copy.
BOOL     HasBesideChanges(SYSTEMTIME* pst);
void     TakeBesideChanges(BOOL fKeep);

// Reading, while the bar loads: a key's value as the profile functions read it, in the ANSI
// code page; FALSE when it is missing. The values of an item list: ITEM0, ITEM1, ... up to the
// value "!" or the first missing key, at most nMost.
BOOL IniReadValue(LPCSTR lpSection, LPCSTR lpKey, std::string* pValue);
void IniReadList(LPCSTR lpSection, int nMost, std::vector<std::string>* pValues);

// The bar's version of its units (ANSI code page). A NULL value: nothing to write (the key
// stays as the file has it). A list is written as ITEM0 ... ITEMn-1 and "!" under ITEMn.
// After CloseIniSaves nothing is taken.
void IniSetValue(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpValue);
void IniSetList(LPCSTR lpSection, const std::vector<std::string>& values);

// Saving. A change makes the store due: the due listener hears of each one (the bar then starts
// a save within two seconds, StartIniSave, however many more changes come); the save runs on
// a thread of its own, which calls the done listener (any thread) when it ends; the bar then
// calls FinishIniSave, and the save listener hears how it went. SaveIniNow saves on the
// calling thread (a save still running is waited for first). CloseIniSaves: the last save is
// done; nothing is saved after it.
struct INISAVENOTE {
    ZVSTATUS    status;             // ZV_OK, or ZV_NOT_SAVED: the file is as it was
    BOOL        fOtherWriter;       // a unit the bar changed had been changed on disk too
    std::string strOtherCopy;       // ... the file as it was then, kept as this dated copy
};
typedef void (*INIDUEPROC)(void);
typedef void (*INIDONEPROC)(void);
typedef void (*INISAVEPROC)(const INISAVENOTE* lpNote);
void     SetIniListeners(INIDUEPROC lpfnDue, INIDONEPROC lpfnDone, INISAVEPROC lpfnSaved);
BOOL     IsIniDue(void);
ZVSTATUS StartIniSave(void);
void     FinishIniSave(void);
ZVSTATUS SaveIniNow(void);
// From the crash filter: what the bar holds is written, a save still running waited for at
// most a few seconds; nothing is told.
void     SaveIniFromCrash(void);
void     CloseIniSaves(void);
BOOL     AreIniSavesClosed(void);
BOOL     IsIniSaveFailing(void);
// Everything as a new process has it: no file read, no thread, no listener.
void     ResetIni(void);

// Dated copies beside the file: ZORUVU-YYYY-MM-DD.INI, the file as it was at the first save of
// that day; ZORUVU-YYYY-MM-DD-HHMMSS.INI, the file as another writer or a run beside it left
// it. The newest ZV_DATED_KEPT of each kind are kept. Newest first.
struct DATEDCOPY {
    std::string strPath;
    SYSTEMTIME  st;
    BOOL        fTimed;
};
std::vector<DATEDCOPY> ListDatedCopies(void);
// The item lists (ITEM0 ... up to "!") of these sections in another file of the bar's (a
// dated copy); a section the file does not have stays empty and is marked FALSE in *pfHas.
ZVSTATUS ReadIniFileLists(LPCSTR lpPath, const std::vector<std::string>& sections, int nMost,
                          std::vector<std::vector<std::string>>* pLists, std::vector<BOOL>* pfHas);

// ---- trace.cpp: what went wrong, for a user's report ----------------------------------------
// One line to the debugger's output and to ZORUVU.LOG beside ZORUVU.INI (at most ZV_LOG_MOST
// bytes: the oldest lines go), with the date and time. Any thread.
void ZvTrace(LPCSTR lpFormat, ...);

#endif

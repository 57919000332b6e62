// Inside the persistence module: one save of ZORUVU.INI (or ZORUVU.NEW) as a job that runs
// on the save thread or on the caller's, and the document of the file as it was last read or
// written, which only a running job touches. Not for other folders.
#ifndef ZORUVU_INISAVE_H
#define ZORUVU_INISAVE_H

#include "model/persist/persist.h"
#include "pure/inidoc.h"
#include <stdint.h>

#define ZV_LIST_MOST 64   // values an item list holds

// A unit of the file the bar owns, its texts in UTF-8. An item list's values are joined by
// line feeds (a value holds none).
struct INIUNIT {
    std::string strSection;
    std::string strKey;         // empty: the section's item list
    BOOL        fBase;          // the file held it when the bar read or last wrote it...
    std::string strBase;        // ... as this
    BOOL        fMine;          // the bar has a version to write...
    std::string strMine;        // ... this
};

struct INIJOB {
    std::string strPath;        // the file saved
    BOOL        fBeside;        // ZORUVU.NEW: only the units the run changed go in
    std::vector<INIUNIT> units;
    BOOL        fDailyCopy;     // the file as it was becomes today's dated copy if there is none
    BOOL        fCopyBefore;    // ... and a timed dated copy (a run beside is taken in)
    std::string strDeleteAfter; // a file to delete once the save reached the disk
};

struct INIJOBRESULT {
    ZVSTATUS          status;
    std::vector<BOOL> written;  // per unit: the file now holds the bar's version
    BOOL              fOtherWriter;
    std::string       strOtherCopy;
};

// The encoding of a file the bar makes: UTF-8 where the program's code page is.
TEXTCODE NewFileCode(void);
// An item list as a unit's text: each line followed by a line feed (an empty list and a list
// of one empty line differ).
std::string ListText(const std::vector<std::string>& values);
// A unit's value in a document: a key as the profile functions read it, a list as ListText
// makes it.
BOOL UnitValue(const IniDoc& doc, const INIUNIT& unit, std::string* pValue);
// The file as read at start (or found missing), with its stamp taken then (NULL: none could
// be had): what the next save compares the disk with.
void PrimeSavedDoc(const std::string& strPath, const FILESTAMP* lpStamp, const std::string& bytes,
                   IniDoc&& doc, TEXTCODE code);
// From the document of the last save (or of the start), under the save lock: a unit's value,
// a key's, an item list.
BOOL SavedUnitValue(const INIUNIT& unit, std::string* pValue);
BOOL SavedValue(const std::string& strSection, const std::string& strKey, std::string* pValue);
void SavedList(const std::string& strSection, int nMost, std::vector<std::string>* pValues);

// Runs the job on this thread (a job on the save thread is waited for first).
void RunIniJobNow(const INIJOB& job, INIJOBRESULT* lpResult);
// Starts the job on the save thread; FALSE when one is still running.
BOOL PostIniJob(const INIJOB& job, INIDONEPROC lpfnDone);
// The posted job once it has ended (FALSE while it runs or when there is none).
BOOL TakeIniJobResult(INIJOB* lpJob, INIJOBRESULT* lpResult);
BOOL IsIniJobRunning(void);
// Waits for a posted job to end (at most dwMs); TRUE when none runs now.
BOOL WaitIniJob(DWORD dwMs);
// The crash filter's save: the lock taken within dwMs or not at all.
BOOL RunIniJobFromCrash(const INIJOB& job, DWORD dwMs);
void StopIniThread(void);
void ResetSavedDoc(void);

// Dated copies in the folder of the file: the name of today's (daily) or of now (timed).
std::string DatedCopyPath(const std::string& strFolder, const SYSTEMTIME& st, BOOL fTimed);
std::vector<DATEDCOPY> ListDatedCopiesIn(const std::string& strFolder);
// Only the newest ZV_DATED_KEPT of each kind stay.
void PruneDatedCopies(const std::string& strFolder);
std::string FolderOf(const std::string& strPath);

#endif

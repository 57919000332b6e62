// ZORUVU.INI on the bar's side: where it is, reading it once at start, the bar's version of
// the units it owns, and when saves start (inisave.cpp runs them).
//
// Start-up reads the file whole. A file of the legacy code page is converted in memory and
// saved at once (ZORUVU.BAK first); when that cannot be done, legacy bytes are never taken for
// UTF-8: the run keeps the converted document and saves beside the file, in ZORUVU.NEW, as a
// run does that could not read the file at all. ZORUVU.NEW holds only the units such a run
// changed; the next run that can use ZORUVU.INI offers to take them in.
#include "model/persist/inisave.h"
#include "pure/itemline.h"
#include <map>

namespace {

const DWORD kPollMs = 100;           // a held file is tried again this often

struct STORE {
    BOOL        fFolderChosen;
    std::string strFolder;
    BOOL        fBeside;
    INIOPENNOTE note;
    // What start-up reads: the file as read (the save's own document, or in a run beside it
    // docRead), and the units of ZORUVU.NEW read in their place (docOverlay).
    BOOL        fReadDocs;
    IniDoc      docRead;            // a run beside: ZORUVU.INI as read (converted)
    BOOL        fOverlay;
    IniDoc      docOverlay;
    std::vector<INIUNIT> units;     // in the order the bar first gave them
    std::map<std::string, size_t> unitIndex;
    BOOL        fStartWhenDone;     // a save was asked for while one ran
    BOOL        fCopyBefore;        // a run beside is taken in: the next save keeps a copy first
    std::string strDeleteAfter;
    BOOL        fClosed;
    ZVSTATUS    lastStatus;
    INIDUEPROC  lpfnDue;
    INIDONEPROC lpfnDone;
    INISAVEPROC lpfnSaved;
} store;

// Units are told apart as the file's names are: without case.
std::string UnitName(const std::string& strSection, const std::string& strKey)
{
    return IniDoc::Fold(strSection) + '\n' + IniDoc::Fold(strKey);
}

std::string ExeFolder(void)
{
    WCHAR sz[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(NULL, sz, ARRAYSIZE(sz));
    if (n == 0 || n >= ARRAYSIZE(sz))
        return std::string();
    std::wstring path(sz, n);
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return std::string();
    path.resize(slash);
    int cb = WideCharToMultiByte(CP_ACP, 0, path.data(), (int)path.size(), NULL, 0, NULL, NULL);
    std::string out(cb > 0 ? (size_t)cb : 0, '\0');
    if (cb > 0)
        WideCharToMultiByte(CP_ACP, 0, path.data(), (int)path.size(), &out[0], cb, NULL, NULL);
    return out;
}

std::string WindowsFolder(void)
{
    char sz[MAX_PATH];
    UINT n = GetWindowsDirectoryA(sz, sizeof(sz));
    std::string folder(sz, n < sizeof(sz) ? n : 0);
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

void ChooseFolder(void)
{
    if (store.fFolderChosen)
        return;
    store.fFolderChosen = TRUE;
    // A ZORUVU.INI beside the program makes its folder a portable one.
    std::string exe = ExeFolder();
    if (!exe.empty() && FileExistsAt((exe + "\\" ZV_INI_FILE).c_str()))
        store.strFolder = exe;
    else
        store.strFolder = WindowsFolder();
}

// The document of a file of the bar's, or an empty one.
ZVSTATUS ReadDocument(const std::string& strPath, IniDoc* lpDoc, std::string* pBytes,
                      DECODEDTEXT* lpDecoded)
{
    ZVSTATUS status = ReadFileRecovered(strPath.c_str(), pBytes);
    DecodeFileText(*pBytes, lpDecoded);
    lpDoc->Parse(lpDecoded->text);
    return status;
}

// A new start of reading (or none): nothing read yet.
void ForgetReading(BOOL fReadDocs)
{
    store.fReadDocs = fReadDocs;
    store.docRead = IniDoc();
    store.fOverlay = FALSE;
    store.docOverlay = IniDoc();
}

// The run saves into ZORUVU.NEW; what an earlier such run kept there is read over the file.
void GoBeside(void)
{
    store.fBeside = TRUE;
    std::string path = IniFilePath(ZV_INI_BESIDE), bytes;
    DECODEDTEXT decoded;
    IniDoc doc;
    store.fOverlay = ReadDocument(path, &doc, &bytes, &decoded) == ZV_OK;
    FILESTAMP stamp;
    BOOL fStamp = GetFileStamp(path.c_str(), &stamp);
    if (store.fOverlay)
        store.docOverlay = doc;
    PrimeSavedDoc(path, fStamp ? &stamp : NULL, store.fOverlay ? bytes : std::string(),
                  std::move(doc), store.fOverlay && !decoded.fLegacy ? decoded.code : NewFileCode());
}

// Start-up's reading is over once saves begin.
void ReleaseReadDocs(void)
{
    if (store.fReadDocs)
        ForgetReading(FALSE);
}

INIUNIT* FindUnit(const std::string& strSection, const std::string& strKey)
{
    auto it = store.unitIndex.find(UnitName(strSection, strKey));
    return it == store.unitIndex.end() ? NULL : &store.units[it->second];
}

// The unit, made when the bar first gives it. Its base is what the file held as last read or
// saved; in a run beside the file it is the first version the bar gives (the run's start), so
// that ZORUVU.NEW gets what the run changed only.
INIUNIT* UnitFor(const std::string& strSection, const std::string& strKey, BOOL fMine,
                 const std::string& strMine)
{
    INIUNIT* lpUnit = FindUnit(strSection, strKey);
    if (lpUnit != NULL)
        return lpUnit;
    INIUNIT u;
    u.strSection = strSection;
    u.strKey = strKey;
    u.fMine = FALSE;
    if (store.fBeside) {
        u.fBase = fMine;
        u.strBase = strMine;
    } else {
        u.fBase = SavedUnitValue(u, &u.strBase);
    }
    store.unitIndex[UnitName(strSection, strKey)] = store.units.size();
    store.units.push_back(u);
    return &store.units.back();
}

BOOL IsUnitChanged(const INIUNIT& u)
{
    return u.fMine && !(u.fBase && u.strBase == u.strMine);
}

// Every change is told: after a save that failed, a new change tries again at once.
void MakeDue(void)
{
    if (store.lpfnDue != NULL)
        store.lpfnDue();
}

void SetMine(INIUNIT* lpUnit, BOOL fMine, const std::string& strMine)
{
    if (lpUnit->fMine == fMine && (!fMine || lpUnit->strMine == strMine))
        return;
    lpUnit->fMine = fMine;
    lpUnit->strMine = fMine ? strMine : std::string();
    if (IsUnitChanged(*lpUnit))
        MakeDue();
}

void BuildJob(INIJOB* lpJob)
{
    lpJob->strPath = IniPathInUse();
    lpJob->fBeside = store.fBeside;
    // What the bar changed since the file last had it, nothing else (the rest stays as the
    // disk has it); the settings' keys before the item lists: in a new file [Startup] comes
    // first.
    lpJob->units.clear();
    for (int pass = 0; pass < 2; pass++)
        for (const INIUNIT& u : store.units)
            if (u.strKey.empty() == (pass == 1) && IsUnitChanged(u))
                lpJob->units.push_back(u);
    lpJob->fDailyCopy = !store.fBeside;
    lpJob->fCopyBefore = store.fCopyBefore;
    lpJob->strDeleteAfter = store.strDeleteAfter;
}

BOOL IsAnythingToSave(void)
{
    if (store.fCopyBefore || !store.strDeleteAfter.empty())
        return TRUE;
    for (const INIUNIT& u : store.units)
        if (IsUnitChanged(u))
            return TRUE;
    return FALSE;
}

void ApplyResult(const INIJOB& job, const INIJOBRESULT& r, INISAVENOTE* lpNote)
{
    for (size_t i = 0; i < job.units.size() && i < r.written.size(); i++) {
        if (!r.written[i])
            continue;
        INIUNIT* lpUnit = FindUnit(job.units[i].strSection, job.units[i].strKey);
        if (lpUnit == NULL)
            continue;
        lpUnit->fBase = job.units[i].fMine;
        lpUnit->strBase = job.units[i].strMine;
    }
    if (r.status == ZV_OK) {
        if (job.fCopyBefore)
            store.fCopyBefore = FALSE;
        if (!job.strDeleteAfter.empty() && job.strDeleteAfter == store.strDeleteAfter)
            store.strDeleteAfter.clear();
    }
    store.lastStatus = r.status;
    lpNote->status = r.status;
    lpNote->fOtherWriter = r.fOtherWriter;
    lpNote->strOtherCopy = r.strOtherCopy;
}

void Tell(const INISAVENOTE& note)
{
    if (store.lpfnSaved != NULL)
        store.lpfnSaved(&note);
}

// The job saved on this thread, its result taken and told.
ZVSTATUS SaveHere(const INIJOB& job)
{
    INIJOBRESULT r;
    RunIniJobNow(job, &r);
    INISAVENOTE note;
    ApplyResult(job, r, &note);
    Tell(note);
    return r.status;
}

} // namespace

std::string IniFolder(void)
{
    ChooseFolder();
    return store.strFolder;
}

std::string IniFilePath(LPCSTR lpName)
{
    return IniFolder() + "\\" + lpName;
}

void SetIniFolder(LPCSTR lpFolder)
{
    store.fFolderChosen = lpFolder != NULL;
    store.strFolder = lpFolder != NULL ? lpFolder : "";
}

std::string IniPathInUse(void)
{
    return IniFilePath(store.fBeside ? ZV_INI_BESIDE : ZV_INI_FILE);
}

ZVSTATUS OpenIni(DWORD dwWaitMs)
{
    StopIniThread();
    store.fBeside = FALSE;
    store.note = INI_NOTE_NONE;
    ForgetReading(TRUE);
    std::string path = IniFilePath(ZV_INI_FILE), bytes;
    DWORD dwStart = GetTickCount(), dwError = 0;
    ZVSTATUS status;
    while ((status = ReadFileRecovered(path.c_str(), &bytes, &dwError)) == ZV_FILE_BUSY &&
           GetTickCount() - dwStart < dwWaitMs)
        Sleep(kPollMs);
    if (status == ZV_FILE_BUSY) {
        ZvTrace("start: %s cannot be read (error %lu)", path.c_str(), (unsigned long)dwError);
        ResetSavedDoc();
        return status;
    }
    // The stamp the next save compares the disk with: the file as read here.
    FILESTAMP stamp;
    BOOL fStamp = GetFileStamp(path.c_str(), &stamp);
    DECODEDTEXT decoded;
    DecodeFileText(bytes, &decoded);
    IniDoc doc;
    doc.Parse(decoded.text);
    if (status == ZV_NO_FILE) {
        PrimeSavedDoc(path, fStamp ? &stamp : NULL, std::string(), std::move(doc), NewFileCode());
        return status;
    }
    if (decoded.fLegacy) {
        // Converted once, the old bytes kept first; never read as UTF-8.
        std::string converted = EncodeFileText(decoded.text, decoded.code);
        SAFEWRITE info = {};
        std::string backup = IniFilePath(ZV_INI_BACKUP);
        BOOL fDone = WriteFileSafely(backup.c_str(), bytes, &info) == ZV_OK;
        // Over the file as it was read only: another program's write meanwhile stops it.
        info.lpBefore = &stamp;
        fDone = fDone && WriteFileSafely(path.c_str(), converted, &info) == ZV_OK;
        if (!fDone) {
            ZvTrace("start: %s is of the code page %u and could not be converted (error %lu); "
                    "this run keeps its changes in %s", path.c_str(), LegacyCodePage(),
                    (unsigned long)info.dwError, ZV_INI_BESIDE);
            store.note = INI_NOTE_LEGACY_BESIDE;
            store.docRead = std::move(doc);
            GoBeside();
            return ZV_OK;
        }
        ZvTrace("start: %s converted from the code page %u to UTF-8; the old file is %s",
                path.c_str(), LegacyCodePage(), ZV_INI_BACKUP);
        bytes = converted;
        stamp = info.after;
    }
    PrimeSavedDoc(path, fStamp ? &stamp : NULL, bytes, std::move(doc), decoded.code);
    return status;
}

void OpenIniBeside(void)
{
    StopIniThread();
    store.note = INI_NOTE_NONE;
    ForgetReading(TRUE);
    ZvTrace("start: this run keeps its changes in %s", ZV_INI_BESIDE);
    GoBeside();
}

BOOL IsIniBeside(void)
{
    return store.fBeside;
}

INIOPENNOTE IniOpenNotice(void)
{
    return store.note;
}

BOOL HasBesideChanges(SYSTEMTIME* pst)
{
    if (store.fBeside)
        return FALSE;
    FILESTAMP stamp;
    if (!GetFileStamp(IniFilePath(ZV_INI_BESIDE).c_str(), &stamp) || !stamp.fThere)
        return FALSE;
    if (pst != NULL) {
        FILETIME ftLocal;
        FileTimeToLocalFileTime(&stamp.ftWrite, &ftLocal);
        FileTimeToSystemTime(&ftLocal, pst);
    }
    return TRUE;
}

void TakeBesideChanges(BOOL fKeep)
{
    SYSTEMTIME st;
    if (!HasBesideChanges(&st))
        return;
    std::string path = IniFilePath(ZV_INI_BESIDE), bytes;
    if (fKeep) {
        DECODEDTEXT decoded;
        if (ReadDocument(path, &store.docOverlay, &bytes, &decoded) != ZV_OK) {
            ZvTrace("start: %s could not be read (error %lu)", path.c_str(), (unsigned long)GetLastError());
            return;
        }
        store.fOverlay = TRUE;
        store.fCopyBefore = TRUE;
        store.strDeleteAfter = path;
        ZvTrace("start: the changes kept in %s are taken in", path.c_str());
        return;
    }
    // Left as it is: ZORUVU.NEW becomes a dated copy of its own time.
    std::string copy = DatedCopyPath(IniFolder(), st, TRUE);
    if (!MoveFileExA(path.c_str(), copy.c_str(), MOVEFILE_WRITE_THROUGH))
        ZvTrace("start: %s could not be set aside as %s (error %lu)", path.c_str(), copy.c_str(),
                (unsigned long)GetLastError());
    else
        PruneDatedCopies(IniFolder());
}

BOOL IniReadValue(LPCSTR lpSection, LPCSTR lpKey, std::string* pValue)
{
    std::string value;
    BOOL fHas = store.fReadDocs && store.fOverlay && store.docOverlay.Get(lpSection, lpKey, &value);
    if (!fHas)
        fHas = store.fBeside ? store.fReadDocs && store.docRead.Get(lpSection, lpKey, &value)
                             : SavedValue(lpSection, lpKey, &value);
    *pValue = fHas ? Utf8ToAnsi(value) : std::string();
    return fHas;
}

void IniReadList(LPCSTR lpSection, int nMost, std::vector<std::string>* pValues)
{
    pValues->clear();
    if (store.fReadDocs && store.fOverlay && store.docOverlay.HasSection(lpSection))
        ReadItemList(store.docOverlay, lpSection, nMost, pValues);
    else if (store.fBeside && store.fReadDocs)
        ReadItemList(store.docRead, lpSection, nMost, pValues);
    else if (!store.fBeside)
        SavedList(lpSection, nMost, pValues);
    for (std::string& value : *pValues)
        value = Utf8ToAnsi(value);
}

void IniSetValue(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpValue)
{
    if (store.fClosed)
        return;
    std::string value = lpValue != NULL ? AnsiToUtf8(lpValue) : std::string();
    SetMine(UnitFor(lpSection, lpKey, lpValue != NULL, value), lpValue != NULL, value);
}

void IniSetList(LPCSTR lpSection, const std::vector<std::string>& values)
{
    if (store.fClosed)
        return;
    std::vector<std::string> lines;
    for (const std::string& value : values) {
        lines.push_back(AnsiToUtf8(value));
        for (char& ch : lines.back())
            if (ch == '\r' || ch == '\n')
                ch = ' ';
    }
    std::string text = ListText(lines);
    SetMine(UnitFor(lpSection, "", TRUE, text), TRUE, text);
}

void SetIniListeners(INIDUEPROC lpfnDue, INIDONEPROC lpfnDone, INISAVEPROC lpfnSaved)
{
    store.lpfnDue = lpfnDue;
    store.lpfnDone = lpfnDone;
    store.lpfnSaved = lpfnSaved;
}

BOOL IsIniDue(void)
{
    return !store.fClosed && IsAnythingToSave();
}

ZVSTATUS StartIniSave(void)
{
    if (store.fClosed)
        return ZV_OK;
    // A save that ended and was not taken yet is taken first: what it wrote is the base.
    FinishIniSave();
    if (IsIniJobRunning()) {
        store.fStartWhenDone = TRUE;
        return ZV_OK;
    }
    ReleaseReadDocs();
    if (!IsAnythingToSave())
        return ZV_OK;
    INIJOB job;
    BuildJob(&job);
    // No thread to be had: the save runs here.
    return PostIniJob(job, store.lpfnDone) ? ZV_OK : SaveHere(job);
}

void FinishIniSave(void)
{
    INIJOB job;
    INIJOBRESULT r;
    if (!TakeIniJobResult(&job, &r))
        return;
    INISAVENOTE note;
    ApplyResult(job, r, &note);
    Tell(note);
    if (store.fStartWhenDone && r.status == ZV_OK) {
        store.fStartWhenDone = FALSE;
        StartIniSave();
    }
}

ZVSTATUS SaveIniNow(void)
{
    if (store.fClosed)
        return ZV_OK;
    WaitIniJob(INFINITE);
    FinishIniSave();
    store.fStartWhenDone = FALSE;
    ReleaseReadDocs();
    if (!IsAnythingToSave())
        return ZV_OK;
    INIJOB job;
    BuildJob(&job);
    return SaveHere(job);
}

void SaveIniFromCrash(void)
{
    if (store.fClosed || !IsAnythingToSave())
        return;
    INIJOB job;
    BuildJob(&job);
    RunIniJobFromCrash(job, 3000);
}

void CloseIniSaves(void)
{
    store.fClosed = TRUE;
    StopIniThread();
}

BOOL AreIniSavesClosed(void)
{
    return store.fClosed;
}

BOOL IsIniSaveFailing(void)
{
    return store.lastStatus != ZV_OK;
}

void ResetIni(void)
{
    StopIniThread();
    ResetSavedDoc();
    store.fFolderChosen = FALSE;
    store.strFolder.clear();
    store.fBeside = FALSE;
    store.note = INI_NOTE_NONE;
    ForgetReading(FALSE);
    store.units.clear();
    store.unitIndex.clear();
    store.fStartWhenDone = FALSE;
    store.fCopyBefore = FALSE;
    store.strDeleteAfter.clear();
    store.fClosed = FALSE;
    store.lastStatus = ZV_OK;
    store.lpfnDue = NULL;
    store.lpfnDone = NULL;
    store.lpfnSaved = NULL;
}

std::vector<DATEDCOPY> ListDatedCopies(void)
{
    return ListDatedCopiesIn(IniFolder());
}

ZVSTATUS ReadIniFileLists(LPCSTR lpPath, const std::vector<std::string>& sections, int nMost,
                          std::vector<std::vector<std::string>>* pLists, std::vector<BOOL>* pfHas)
{
    IniDoc doc;
    std::string bytes;
    DECODEDTEXT decoded;
    pLists->assign(sections.size(), std::vector<std::string>());
    pfHas->assign(sections.size(), FALSE);
    ZVSTATUS status = ReadDocument(lpPath, &doc, &bytes, &decoded);
    if (status != ZV_OK)
        return status;
    for (size_t i = 0; i < sections.size(); i++) {
        (*pfHas)[i] = doc.HasSection(sections[i]);
        ReadItemList(doc, sections[i], nMost, &(*pLists)[i]);
        for (std::string& value : (*pLists)[i])
            value = Utf8ToAnsi(value);
    }
    return ZV_OK;
}

// Faces kept between runs in "ZORUVU.FAC" beside ZORUVU.INI, so that an icon already seen
// is never extracted again (extracting one costs far more than reading its face back).
//
// An entry is keyed by the file the icon comes from (a full path), the working directory,
// the icon index, and the file's size and time stamp: a file that changed gets its icon
// extracted again. Only faces in the format of the "ICONFACE" of the moment are handed out.
//
// The file is a header, an index of every entry and then the faces' bits, packed as items
// keep them, one after another in the index's order. Start-up reads the header and the index
// only (checked whole: its own checksum, every length within bounds, the faces filling the
// rest of the file exactly) and keeps the file open; a face is read when it is first asked
// for and checked against the checksum its index entry holds and by unpacking it. A file
// that does not read back exactly is ignored and made again at the next save; a face that
// does not is dropped and extracted again.
// Saving goes through the safe write every file of the bar's takes (model/persist/persist.h). A save
// cut short in place leaves bytes after the faces: the file does not read back exactly and is
// made again, as any damaged one. The file holds at most ZV_FACECACHE_MAX entries, the most recently used
// first.
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "pure/facepack.h"
#include "pure/itemdef.h"
#include "model/settings/settings.h"
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#define ZV_FACECACHE_FILE "ZORUVU.FAC"
#define ZV_FACECACHE_MAX  512
#define ZV_FACE_MAX_BITS  65536u
#define ZV_FACECACHE_MAX_FILE (64u * 1024u * 1024u)

namespace {

const char kMagic[8] = { 'Z', 'V', 'F', 'A', 'C', 'E', '3', 0 };
// magic, entry count, index size, index checksum
const DWORD kHeaderSize = sizeof(kMagic) + 3 * sizeof(DWORD);
// An index entry at its longest: two strings of at most MAX_PATH - 1 characters, each with
// its length, nine numbers and the time stamp.
const DWORD kMaxIndexEntry = 2 * (sizeof(WORD) + MAX_PATH) + 9 * sizeof(DWORD) + sizeof(FILETIME);

struct CACHEENTRY {
    std::string strPath;
    std::string strDir;
    int   nIndex;
    DWORD dwSizeLow, dwSizeHigh;
    FILETIME ftWrite;
    int   nWidth, nHeight, nPlanes, nBitsPixel;
    DWORD cbBits;
    DWORD dwOffset;         // where the bits are in the file; 0: they are in "bits" only
    DWORD dwSum;            // checksum of the bits in the file
    std::vector<BYTE> bits; // bits stored in this run
    DWORD dwUsed;           // order of use in this run; 0: not used
};

std::vector<CACHEENTRY> entries;
HANDLE hFile = INVALID_HANDLE_VALUE;    // the file the index was read from, while it is used
BOOL fLoaded;
BOOL fDirty;
DWORD dwUseCounter;

DWORD Checksum(const BYTE* lp, size_t cb)
{
    DWORD h = 2166136261u;
    for (size_t i = 0; i < cb; i++)
        h = (h ^ lp[i]) * 16777619u;
    return h;
}

// The size of a face's bits unpacked, for a format a face can have: a damaged file's numbers
// can be anything.
DWORD FaceBits(int nWidth, int nHeight, int nPlanes, int nBitsPixel)
{
    if (nWidth > 256 || nHeight > 256 || nPlanes > 8 || nBitsPixel > 32)
        return 0;
    DWORD cb = FaceBitsSize(nWidth, nHeight, nPlanes, nBitsPixel);
    return cb <= ZV_FACE_MAX_BITS ? cb : 0;
}

// Whether cbPacked bytes can be the packed bits of a face of this format.
BOOL PackedSizeFits(DWORD cbPacked, int nWidth, int nHeight, int nPlanes, int nBitsPixel)
{
    DWORD cbBits = FaceBits(nWidth, nHeight, nPlanes, nBitsPixel);
    return cbBits != 0 && cbPacked != 0 && cbPacked <= MostPackedFaceSize(cbBits);
}

// Whether the bytes unpack to exactly a face of the entry's format.
BOOL UnpacksWhole(const BYTE* lpPacked, DWORD cbPacked, int nWidth, int nHeight, int nPlanes,
                  int nBitsPixel)
{
    DWORD cbBits = FaceBits(nWidth, nHeight, nPlanes, nBitsPixel);
    return cbBits != 0 && UnpackFaceBits(lpPacked, cbPacked, NULL, cbBits);
}

// A reader that refuses to go past the end.
struct READER {
    const BYTE* lp;
    size_t cb;
    size_t pos;
    BOOL Take(void* lpDest, size_t n)
    {
        if (n > cb - pos)
            return FALSE;
        CopyMemory(lpDest, lp + pos, n);
        pos += n;
        return TRUE;
    }
    BOOL TakeString(std::string* ps)
    {
        WORD cch = 0;
        if (!Take(&cch, sizeof(cch)) || cch >= MAX_PATH || cch > cb - pos)
            return FALSE;
        ps->assign((const char*)lp + pos, cch);
        pos += cch;
        return ps->find('\0') == std::string::npos;
    }
};

// The index, given the file's size: the faces start right after it and fill the file.
BOOL ParseIndex(const std::vector<BYTE>& index, DWORD dwCount, DWORD cbFile,
                std::vector<CACHEENTRY>* lpOut)
{
    READER r = { index.data(), index.size(), 0 };
    DWORD dwOffset = kHeaderSize + (DWORD)index.size();
    for (DWORD i = 0; i < dwCount; i++) {
        CACHEENTRY e;
        if (!r.TakeString(&e.strPath) || !r.TakeString(&e.strDir) ||
            !r.Take(&e.nIndex, sizeof(e.nIndex)) || !r.Take(&e.dwSizeLow, sizeof(DWORD)) ||
            !r.Take(&e.dwSizeHigh, sizeof(DWORD)) || !r.Take(&e.ftWrite, sizeof(FILETIME)) ||
            !r.Take(&e.nWidth, sizeof(int)) || !r.Take(&e.nHeight, sizeof(int)) ||
            !r.Take(&e.nPlanes, sizeof(int)) || !r.Take(&e.nBitsPixel, sizeof(int)) ||
            !r.Take(&e.cbBits, sizeof(DWORD)) || !r.Take(&e.dwSum, sizeof(DWORD)))
            return FALSE;
        if (!PackedSizeFits(e.cbBits, e.nWidth, e.nHeight, e.nPlanes, e.nBitsPixel) ||
            e.cbBits > cbFile - dwOffset)
            return FALSE;
        e.dwOffset = dwOffset;
        dwOffset += e.cbBits;
        e.dwUsed = 0;
        lpOut->push_back(std::move(e));
    }
    return r.pos == index.size() && dwOffset == cbFile;
}

// Moves the file pointer and reads: under Wine a read given its place in an OVERLAPPED costs
// one more round trip to the server than the two calls do (the file is only used here).
BOOL ReadAt(HANDLE h, DWORD dwOffset, void* lp, DWORD cb)
{
    DWORD cbRead = 0;
    return SetFilePointer(h, (LONG)dwOffset, NULL, FILE_BEGIN) == dwOffset &&
           ReadFile(h, lp, cb, &cbRead, NULL) && cbRead == cb;
}

// The file stays open while the bar runs; it may still be deleted or replaced meanwhile (a
// face that then does not read back is only extracted again).
HANDLE OpenCacheFile(LPCSTR lpPath)
{
    return CreateFileA(lpPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
}

void CloseCacheFile(void)
{
    if (hFile != INVALID_HANDLE_VALUE)
        CloseHandle(hFile);
    hFile = INVALID_HANDLE_VALUE;
}

// Reads the header and the index; the file stays open for the faces.
BOOL ReadIndex(HANDLE h, std::vector<CACHEENTRY>* lpOut)
{
    DWORD cbHigh = 0, cbFile = GetFileSize(h, &cbHigh);
    if (cbFile == INVALID_FILE_SIZE || cbHigh != 0 || cbFile < kHeaderSize ||
        cbFile > ZV_FACECACHE_MAX_FILE)
        return FALSE;
    BYTE header[kHeaderSize];
    DWORD dwCount = 0, cbIndex = 0, dwSum = 0;
    if (!ReadAt(h, 0, header, kHeaderSize) || memcmp(header, kMagic, sizeof(kMagic)) != 0)
        return FALSE;
    CopyMemory(&dwCount, header + sizeof(kMagic), sizeof(DWORD));
    CopyMemory(&cbIndex, header + sizeof(kMagic) + sizeof(DWORD), sizeof(DWORD));
    CopyMemory(&dwSum, header + sizeof(kMagic) + 2 * sizeof(DWORD), sizeof(DWORD));
    if (dwCount > ZV_FACECACHE_MAX || cbIndex > dwCount * kMaxIndexEntry ||
        cbIndex > cbFile - kHeaderSize)
        return FALSE;
    std::vector<BYTE> index(cbIndex);
    if (cbIndex != 0 && !ReadAt(h, kHeaderSize, index.data(), cbIndex))
        return FALSE;
    return Checksum(index.data(), index.size()) == dwSum &&
           ParseIndex(index, dwCount, cbFile, lpOut);
}

void LoadCache(void)
{
    if (fLoaded)
        return;
    fLoaded = TRUE;
    entries.clear();
    std::string path = IniFilePath(ZV_FACECACHE_FILE);
    HANDLE h = OpenCacheFile(path.c_str());
    if (h == INVALID_HANDLE_VALUE)
        return;
    std::vector<CACHEENTRY> parsed;
    if (ReadIndex(h, &parsed)) {
        entries.swap(parsed);
        hFile = h;
    } else {
        CloseHandle(h);
        fDirty = TRUE;    // made again at the next save
    }
}

// The entry's bits: those this run stored, or read from the file into *lpRead; NULL (and the
// entry is to be dropped) when they do not read back as they were written.
std::vector<BYTE>* EntryBits(CACHEENTRY* e, std::vector<BYTE>* lpRead)
{
    if (e->dwOffset == 0)
        return e->bits.empty() ? NULL : &e->bits;
    lpRead->resize(e->cbBits);
    if (hFile == INVALID_HANDLE_VALUE || !ReadAt(hFile, e->dwOffset, lpRead->data(), e->cbBits) ||
        Checksum(lpRead->data(), lpRead->size()) != e->dwSum)
        return NULL;
    return lpRead;
}

void DropEntry(CACHEENTRY* e)
{
    entries.erase(entries.begin() + (e - entries.data()));
    fDirty = TRUE;
}

// Only a full path names the same file whatever the current folder is.
BOOL IsFullPath(LPCSTR lpPath)
{
    return (lpPath[0] != '\0' && lpPath[1] == ':' && (lpPath[2] == '\\' || lpPath[2] == '/')) ||
           (lpPath[0] == '\\' && lpPath[1] == '\\');
}

BOOL FileStamp(LPCSTR lpPath, WIN32_FILE_ATTRIBUTE_DATA* lpData)
{
    return IsFullPath(lpPath) && lstrlenA(lpPath) < MAX_PATH &&
           GetFileAttributesExA(lpPath, GetFileExInfoStandard, lpData) &&
           !(lpData->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

CACHEENTRY* FindEntry(LPCSTR lpPath, LPCSTR lpDir, int nIndex,
                      const WIN32_FILE_ATTRIBUTE_DATA& data)
{
    // The numbers first: comparing names without regard to case is the slow part.
    for (CACHEENTRY& e : entries)
        if (e.nIndex == nIndex && e.dwSizeLow == data.nFileSizeLow &&
            e.dwSizeHigh == data.nFileSizeHigh &&
            CompareFileTime(&e.ftWrite, &data.ftLastWriteTime) == 0 &&
            lstrcmpiA(e.strPath.c_str(), lpPath) == 0 && lstrcmpiA(e.strDir.c_str(), lpDir) == 0)
            return &e;
    return NULL;
}

BOOL GetFaceFormat(BITMAP* lpbm)
{
    return App.hbmIconFace != NULL &&
           GetObjectA(App.hbmIconFace, sizeof(*lpbm), lpbm) == (int)sizeof(*lpbm);
}

void Append(std::vector<BYTE>* lp, const void* lpData, size_t cb)
{
    const BYTE* p = (const BYTE*)lpData;
    lp->insert(lp->end(), p, p + cb);
}

void AppendString(std::vector<BYTE>* lp, const std::string& s)
{
    WORD cch = (WORD)s.size();
    Append(lp, &cch, sizeof(cch));
    Append(lp, s.data(), s.size());
}

} // namespace

BOOL FindCachedFace(LPCSTR lpPath, LPCSTR lpDir, int nIndex, FACE* lpFace)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    BITMAP bm;
    if (!FileStamp(lpPath, &data) || !GetFaceFormat(&bm))
        return FALSE;
    LoadCache();
    CACHEENTRY* e = FindEntry(lpPath, ItemText(lpDir), nIndex, data);
    if (e == NULL || e->nWidth != bm.bmWidth || e->nHeight != bm.bmHeight ||
        e->nPlanes != bm.bmPlanes || e->nBitsPixel != bm.bmBitsPixel)
        return FALSE;
    std::vector<BYTE> read;
    std::vector<BYTE>* lpBits = EntryBits(e, &read);
    if (lpBits == NULL || !UnpacksWhole(lpBits->data(), (DWORD)lpBits->size(), e->nWidth,
                                        e->nHeight, e->nPlanes, e->nBitsPixel)) {
        DropEntry(e);
        return FALSE;
    }
    FACE face;
    ZeroMemory(&face, sizeof(face));
    face.lpBits = lpBits->data();
    face.cbBits = (DWORD)lpBits->size();
    face.hBits = (HGLOBAL)1;    // only marks the source as not empty for CopyFace
    face.nWidth = e->nWidth;
    face.nHeight = e->nHeight;
    face.nPlanes = e->nPlanes;
    face.nBitsPixel = e->nBitsPixel;
    if (CopyFace(lpFace, &face) != ZV_OK)
        return FALSE;
    e->dwUsed = ++dwUseCounter;
    return TRUE;
}

void StoreCachedFace(LPCSTR lpPath, LPCSTR lpDir, int nIndex, const FACE* lpFace)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The face was packed here; whether it unpacks is checked when it is read back.
    if (lpFace->lpBits == NULL ||
        !PackedSizeFits(lpFace->cbBits, lpFace->nWidth, lpFace->nHeight, lpFace->nPlanes,
                        lpFace->nBitsPixel) ||
        !FileStamp(lpPath, &data))
        return;
    LoadCache();
    CACHEENTRY* e = FindEntry(lpPath, ItemText(lpDir), nIndex, data);
    if (e == NULL) {
        entries.push_back(CACHEENTRY());
        e = &entries.back();
    }
    e->strPath = lpPath;
    e->strDir = ItemText(lpDir);
    e->nIndex = nIndex;
    e->dwSizeLow = data.nFileSizeLow;
    e->dwSizeHigh = data.nFileSizeHigh;
    e->ftWrite = data.ftLastWriteTime;
    e->nWidth = lpFace->nWidth;
    e->nHeight = lpFace->nHeight;
    e->nPlanes = lpFace->nPlanes;
    e->nBitsPixel = lpFace->nBitsPixel;
    e->cbBits = lpFace->cbBits;
    e->dwOffset = 0;
    e->dwSum = 0;
    e->bits.assign(lpFace->lpBits, lpFace->lpBits + lpFace->cbBits);
    e->dwUsed = ++dwUseCounter;
    fDirty = TRUE;
}

BOOL SaveFaceCache(void)
{
    if (!fLoaded || !fDirty)
        return TRUE;
    // The entries used in this run first, the latest first; then the others as they were.
    std::vector<CACHEENTRY*> order;
    for (CACHEENTRY& e : entries)
        order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const CACHEENTRY* a, const CACHEENTRY* b) {
        return a->dwUsed > b->dwUsed;
    });

    // Faces that no longer read back as they were written are left out.
    std::vector<BYTE> index, faces;
    DWORD dwCount = 0;
    for (CACHEENTRY* e : order) {
        if (dwCount == ZV_FACECACHE_MAX)
            break;
        std::vector<BYTE> read;
        std::vector<BYTE>* lpBits = EntryBits(e, &read);
        if (lpBits == NULL)
            continue;
        DWORD cbBits = (DWORD)lpBits->size(), dwSum = Checksum(lpBits->data(), lpBits->size());
        AppendString(&index, e->strPath);
        AppendString(&index, e->strDir);
        Append(&index, &e->nIndex, sizeof(int));
        Append(&index, &e->dwSizeLow, sizeof(DWORD));
        Append(&index, &e->dwSizeHigh, sizeof(DWORD));
        Append(&index, &e->ftWrite, sizeof(FILETIME));
        Append(&index, &e->nWidth, sizeof(int));
        Append(&index, &e->nHeight, sizeof(int));
        Append(&index, &e->nPlanes, sizeof(int));
        Append(&index, &e->nBitsPixel, sizeof(int));
        Append(&index, &cbBits, sizeof(cbBits));
        Append(&index, &dwSum, sizeof(dwSum));
        Append(&faces, lpBits->data(), cbBits);
        dwCount++;
    }
    std::vector<BYTE> file(kMagic, kMagic + sizeof(kMagic));
    DWORD cbIndex = (DWORD)index.size(), dwIndexSum = Checksum(index.data(), index.size());
    Append(&file, &dwCount, sizeof(dwCount));
    Append(&file, &cbIndex, sizeof(cbIndex));
    Append(&file, &dwIndexSum, sizeof(dwIndexSum));
    Append(&file, index.data(), index.size());
    Append(&file, faces.data(), faces.size());

    // The old file cannot be replaced while it is open. When it stays, it is unchanged: its
    // entries read from it as before.
    std::string path = IniFilePath(ZV_FACECACHE_FILE);
    CloseCacheFile();
    SAFEWRITE info = {};
    if (WriteFileSafely(path.c_str(), std::string(file.begin(), file.end()), &info) != ZV_OK) {
        ZvTrace("faces: %s not saved (error %lu)", path.c_str(), (unsigned long)info.dwError);
        hFile = OpenCacheFile(path.c_str());
        return FALSE;
    }
    // The index is read again from the new file when a face is next asked for.
    entries.clear();
    fLoaded = FALSE;
    fDirty = FALSE;
    dwUseCounter = 0;
    return TRUE;
}

void ResetFaceCache(void)
{
    CloseCacheFile();
    entries.clear();
    entries.shrink_to_fit();
    fLoaded = FALSE;
    fDirty = FALSE;
    dwUseCounter = 0;
}

// Faces kept between runs in "ZORUVU.FAC" beside ZORUVU.INI, so that an icon already seen
// is never extracted again (extracting one costs far more than reading its face back).
//
// An entry is keyed by the file the icon comes from (a full path), the working directory,
// the icon index, and the file's size and time stamp: a file that changed gets its icon
// extracted again. Only faces in the format of the "ICONFACE" of the moment are handed out.
// The file is checked whole when read (its own checksum, every length within bounds); one
// that does not read back exactly is ignored and made again at the next save. Saving writes
// a working copy, forces it to disk and renames it over the file, as the INI file is saved.
// The file holds at most ZV_FACECACHE_MAX entries, the most recently used first.
#include "items/items.h"
#include "core/core.h"
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#define ZV_FACECACHE_FILE "ZORUVU.FAC"
#define ZV_FACECACHE_WORK "ZORUVU.FA$"
#define ZV_FACECACHE_MAX  512
#define ZV_FACE_MAX_BITS  65536u

namespace {

const char kMagic[8] = { 'Z', 'V', 'F', 'A', 'C', 'E', '1', 0 };

struct CACHEENTRY {
    std::string strPath;
    std::string strDir;
    int   nIndex;
    DWORD dwSizeLow, dwSizeHigh;
    FILETIME ftWrite;
    int   nWidth, nHeight, nPlanes, nBitsPixel;
    std::vector<BYTE> bits;
    DWORD dwUsed;           // order of use in this run; 0: not used
};

std::vector<CACHEENTRY> entries;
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

// The size of a face's bits, for a format a face can have: a damaged file's numbers can be
// anything.
DWORD FaceBits(int nWidth, int nHeight, int nPlanes, int nBitsPixel)
{
    if (nWidth > 256 || nHeight > 256 || nPlanes > 8 || nBitsPixel > 32)
        return 0;
    return FaceBitsSize(nWidth, nHeight, nPlanes, nBitsPixel);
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

BOOL ParseCache(const std::vector<BYTE>& data, std::vector<CACHEENTRY>* lpOut)
{
    DWORD dwCount = 0, dwSum = 0;
    const size_t cbHeader = sizeof(kMagic) + 2 * sizeof(DWORD);
    if (data.size() < cbHeader || memcmp(data.data(), kMagic, sizeof(kMagic)) != 0)
        return FALSE;
    CopyMemory(&dwCount, data.data() + sizeof(kMagic), sizeof(DWORD));
    CopyMemory(&dwSum, data.data() + sizeof(kMagic) + sizeof(DWORD), sizeof(DWORD));
    if (dwCount > ZV_FACECACHE_MAX || Checksum(data.data() + cbHeader, data.size() - cbHeader) != dwSum)
        return FALSE;
    READER r = { data.data(), data.size(), cbHeader };
    for (DWORD i = 0; i < dwCount; i++) {
        CACHEENTRY e;
        DWORD cbBits = 0;
        if (!r.TakeString(&e.strPath) || !r.TakeString(&e.strDir) ||
            !r.Take(&e.nIndex, sizeof(e.nIndex)) || !r.Take(&e.dwSizeLow, sizeof(DWORD)) ||
            !r.Take(&e.dwSizeHigh, sizeof(DWORD)) || !r.Take(&e.ftWrite, sizeof(FILETIME)) ||
            !r.Take(&e.nWidth, sizeof(int)) || !r.Take(&e.nHeight, sizeof(int)) ||
            !r.Take(&e.nPlanes, sizeof(int)) || !r.Take(&e.nBitsPixel, sizeof(int)) ||
            !r.Take(&cbBits, sizeof(cbBits)))
            return FALSE;
        if (cbBits == 0 || cbBits > ZV_FACE_MAX_BITS ||
            cbBits != FaceBits(e.nWidth, e.nHeight, e.nPlanes, e.nBitsPixel))
            return FALSE;
        e.bits.resize(cbBits);
        if (!r.Take(e.bits.data(), cbBits))
            return FALSE;
        e.dwUsed = 0;
        lpOut->push_back(std::move(e));
    }
    return r.pos == data.size();
}

void LoadCache(void)
{
    if (fLoaded)
        return;
    fLoaded = TRUE;
    entries.clear();
    char szPath[MAX_PATH];
    if (!WindowsFolderPath(ZV_FACECACHE_FILE, szPath))
        return;
    HANDLE h = CreateFileA(szPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD cbHigh = 0, cb = GetFileSize(h, &cbHigh);
    std::vector<BYTE> data;
    BOOL fRead = FALSE;
    if (cb != INVALID_FILE_SIZE && cbHigh == 0 && cb <= 64u * 1024u * 1024u) {
        data.resize(cb);
        DWORD cbRead = 0;
        fRead = cb == 0 || (ReadFile(h, data.data(), cb, &cbRead, NULL) && cbRead == cb);
    }
    CloseHandle(h);
    std::vector<CACHEENTRY> parsed;
    if (fRead && ParseCache(data, &parsed))
        entries.swap(parsed);
    else
        fDirty = TRUE;    // made again at the next save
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
    for (CACHEENTRY& e : entries)
        if (e.nIndex == nIndex && lstrcmpiA(e.strPath.c_str(), lpPath) == 0 &&
            lstrcmpiA(e.strDir.c_str(), lpDir) == 0 && e.dwSizeLow == data.nFileSizeLow &&
            e.dwSizeHigh == data.nFileSizeHigh &&
            CompareFileTime(&e.ftWrite, &data.ftLastWriteTime) == 0)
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
    FACE face;
    ZeroMemory(&face, sizeof(face));
    face.lpBits = e->bits.data();
    face.cbBits = (DWORD)e->bits.size();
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
    if (lpFace->lpBits == NULL || lpFace->cbBits == 0 || lpFace->cbBits > ZV_FACE_MAX_BITS ||
        lpFace->cbBits != FaceBits(lpFace->nWidth, lpFace->nHeight, lpFace->nPlanes,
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
    e->bits.assign(lpFace->lpBits, lpFace->lpBits + lpFace->cbBits);
    e->dwUsed = ++dwUseCounter;
    fDirty = TRUE;
}

BOOL SaveFaceCache(void)
{
    if (!fLoaded || !fDirty)
        return TRUE;
    // The entries used in this run first, the latest first; then the others as they were.
    std::vector<const CACHEENTRY*> order;
    for (const CACHEENTRY& e : entries)
        order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const CACHEENTRY* a, const CACHEENTRY* b) {
        return a->dwUsed > b->dwUsed;
    });
    if (order.size() > ZV_FACECACHE_MAX)
        order.resize(ZV_FACECACHE_MAX);

    std::vector<BYTE> body;
    for (const CACHEENTRY* e : order) {
        AppendString(&body, e->strPath);
        AppendString(&body, e->strDir);
        Append(&body, &e->nIndex, sizeof(int));
        Append(&body, &e->dwSizeLow, sizeof(DWORD));
        Append(&body, &e->dwSizeHigh, sizeof(DWORD));
        Append(&body, &e->ftWrite, sizeof(FILETIME));
        Append(&body, &e->nWidth, sizeof(int));
        Append(&body, &e->nHeight, sizeof(int));
        Append(&body, &e->nPlanes, sizeof(int));
        Append(&body, &e->nBitsPixel, sizeof(int));
        DWORD cbBits = (DWORD)e->bits.size();
        Append(&body, &cbBits, sizeof(cbBits));
        Append(&body, e->bits.data(), cbBits);
    }
    std::vector<BYTE> file(kMagic, kMagic + sizeof(kMagic));
    DWORD dwCount = (DWORD)order.size(), dwSum = Checksum(body.data(), body.size());
    Append(&file, &dwCount, sizeof(dwCount));
    Append(&file, &dwSum, sizeof(dwSum));
    Append(&file, body.data(), body.size());

    char szPath[MAX_PATH], szWork[MAX_PATH];
    if (!WindowsFolderPath(ZV_FACECACHE_FILE, szPath) || !WindowsFolderPath(ZV_FACECACHE_WORK, szWork))
        return FALSE;
    HANDLE h = CreateFileA(szWork, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD cbWritten = 0;
    BOOL fOk = WriteFile(h, file.data(), (DWORD)file.size(), &cbWritten, NULL) &&
               cbWritten == file.size() && FlushFileBuffers(h);
    CloseHandle(h);
    if (!fOk || !MoveFileExA(szWork, szPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(szWork);
        return FALSE;
    }
    fDirty = FALSE;
    return TRUE;
}

void ResetFaceCache(void)
{
    entries.clear();
    entries.shrink_to_fit();
    fLoaded = FALSE;
    fDirty = FALSE;
    dwUseCounter = 0;
}

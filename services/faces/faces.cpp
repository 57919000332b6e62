// Item icons and faces: the bar keeps no icon handles. An item's icon is fetched once, drawn
// on "ICONFACE", and the bitmap bits are kept in the item as its face; painting rebuilds a
// bitmap from the face and stretches it to the button's icon size.
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "services/host/lazydll.h"
#include "model/items/items.h"
#include "pure/facepack.h"
#include "pure/itemdef.h"
#include "pure/layout.h"
#include "resource.h"
#include <shellapi.h>
#include <string.h>
#include <vector>

#define ZV_DOSAPP_ICON  "DOSAPPICON"
#define ZV_ICON_TIMEOUT 1000        // ms a task's window may take to hand over an icon

// ExtractIconA answers 0 (nothing) or 1 (not an executable or icon file) besides real icons;
// like the 16-bit results they stand for, they are told apart by the low word.
static BOOL IsRealIcon(HICON hIcon)
{
    return LOWORD((UINT_PTR)hIcon) > 1;
}

// FindExecutableA reports errors as values up to 32 (SE_ERR_NOASSOC and the like).
static BOOL FindAssociatedProgram(LPCSTR lpFile, LPCSTR lpDir, LPSTR lpProgram)
{
    lpProgram[0] = '\0';
    HINSTANCE h = ShellFindExecutableA(lpFile, (lpDir != NULL && *lpDir) ? lpDir : NULL, lpProgram);
    if (LOWORD((UINT_PTR)h) <= 32 || lpProgram[0] == '\0') {
        lpProgram[0] = '\0';
        return FALSE;
    }
    return TRUE;
}

// A copy of the module's MS-DOS program icon. LoadIconA hands out a shared icon that must not be
// destroyed; every icon LoadItemIcon returns is the caller's to destroy, so this one is copied.
static HICON LoadDosAppIcon(void)
{
    HICON hShared = LoadIconA(App.hModule, ZV_DOSAPP_ICON);
    return hShared != NULL ? CopyIcon(hShared) : NULL;
}

static BOOL IsDosProgram(LPCSTR lpProgram)
{
    DWORD dwType = 0;
    return GetBinaryTypeA(lpProgram, &dwType) &&
           (dwType == SCS_DOS_BINARY || dwType == SCS_PIF_BINARY);
}

// A Windows program without a single icon of its own shows the system's program icon, as the
// shell shows it; an index past the icons of a program that has some still gives nothing.
static HICON LoadGenericProgramIcon(LPCSTR lpProgram)
{
    DWORD dwType = 0;
    if (!GetBinaryTypeA(lpProgram, &dwType) ||
        (dwType != SCS_32BIT_BINARY && dwType != SCS_64BIT_BINARY && dwType != SCS_WOW_BINARY))
        return NULL;
    if (LOWORD((UINT_PTR)ShellExtractIconA(App.hInstance, lpProgram, (UINT)-1)) != 0)
        return NULL;
    HICON hShared = LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
    return hShared != NULL ? CopyIcon(hShared) : NULL;
}

// A folder has one icon: the shell's folder icon.
static HICON LoadFolderIcon(LPCSTR lpFolder)
{
    SHFILEINFOA info;
    ZeroMemory(&info, sizeof(info));
    if (!ShellGetFileInfoA(lpFolder, 0, &info, sizeof(info), SHGFI_ICON | SHGFI_LARGEICON))
        return NULL;
    return info.hIcon;
}

// A file's own icon, else its associated program's; an MS-DOS program gets the module's icon,
// a Windows program without icons the system's program icon.
// Real Windows answers 1 from ExtractIconA for an MS-DOS program. Wine answers 0 for a .COM file
// and leaves it to FindExecutableA, which names the .COM itself; GetBinaryTypeA then tells it is
// an MS-DOS program. The caller destroys the icon.
int FaceSize(void)
{
    return Dpx(ZV_FACE_SIZE);
}

HBITMAP LoadIconFace(void)
{
    HBITMAP hbm = LoadBitmapA(App.hModule, "ICONFACE");
    int nSize = FaceSize();
    BITMAP bm;
    if (hbm == NULL || GetObjectA(hbm, sizeof(bm), &bm) != (int)sizeof(bm) ||
        (bm.bmWidth == nSize && bm.bmHeight == nSize))
        return hbm;
    // The blank face at the DPI's size, in the screen's format as the loaded one is.
    HDC hdcScreen = GetDC(NULL);
    HBITMAP hbmSized = CreateCompatibleBitmap(hdcScreen, nSize, nSize);
    HDC hdcFrom = CreateCompatibleDC(hdcScreen);
    HDC hdcTo = CreateCompatibleDC(hdcScreen);
    ReleaseDC(NULL, hdcScreen);
    if (hbmSized != NULL && hdcFrom != NULL && hdcTo != NULL) {
        HGDIOBJ hbmFromOld = SelectObject(hdcFrom, hbm);
        HGDIOBJ hbmToOld = SelectObject(hdcTo, hbmSized);
        SetStretchBltMode(hdcTo, COLORONCOLOR);
        StretchBlt(hdcTo, 0, 0, nSize, nSize, hdcFrom, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        SelectObject(hdcFrom, hbmFromOld);
        SelectObject(hdcTo, hbmToOld);
    }
    if (hdcFrom != NULL)
        DeleteDC(hdcFrom);
    if (hdcTo != NULL)
        DeleteDC(hdcTo);
    if (hbmSized == NULL)
        return hbm;
    DeleteObject(hbm);
    return hbmSized;
}

void RenewFacesForDpi(void)
{
    HBITMAP hbm = LoadIconFace();
    if (hbm == NULL)
        return;
    if (App.hbmIconFace != NULL)
        DeleteObject(App.hbmIconFace);
    App.hbmIconFace = hbm;
    for (WORD s = 0; s < ZV_SECTIONS; s++) {
        WORD wCount = CountItems(s);
        ITEM* p = GetFirstItem(s);
        for (WORD n = 0; p != NULL && n < wCount; n++, p = p->lpNext)
            if (!IsSpacerItem(p) && !IsAddInItem(p))
                p->dwFlags |= IF_FACESTALE;
    }
}

namespace {

// A shortcut (".lnk"): it has no icon of its own in the file's data and its type names no
// program; the shell gives its icon (the one the shortcut names, else its target's).
BOOL IsShortcutName(LPCSTR lpFile)
{
    LPCSTR lpDot = strrchr(lpFile, '.');
    return lpDot != NULL && strchr(lpDot, '\\') == NULL && lstrcmpiA(lpDot, ".lnk") == 0;
}

// The shortcut's full path, found as the launcher finds it.
BOOL FindShortcut(LPCSTR lpFile, LPCSTR lpDir, LPSTR lpPath)
{
    DWORD cch = SearchPathA(lpDir != NULL && *lpDir ? lpDir : NULL, lpFile, NULL, ZV_PATH_BYTES,
                            lpPath, NULL);
    if (cch == 0 || cch >= ZV_PATH_BYTES)
        cch = SearchPathA(NULL, lpFile, NULL, ZV_PATH_BYTES, lpPath, NULL);
    return cch != 0 && cch < ZV_PATH_BYTES;
}

// What the shell shows for the shortcut: the shell's own answer, kept for a shortcut that
// cannot be read. (Wine 8 answers with a generic icon of its own here.)
HICON LoadShellIcon(LPCSTR lpPath)
{
    SHFILEINFOA info;
    ZeroMemory(&info, sizeof(info));
    if (!ShellGetFileInfoA(lpPath, 0, &info, sizeof(info), SHGFI_ICON | SHGFI_LARGEICON))
        return NULL;
    return info.hIcon;
}

} // namespace

// A shortcut's icon: the one it names, else its target's as the bar shows that file (a
// folder's, a program's, a document's program's), else the shell's answer.
static HICON LoadShortcutIcon(LPCSTR lpFile, LPCSTR lpDir, WORD wIndex)
{
    char szPath[ZV_PATH_BYTES];
    if (!FindShortcut(lpFile, lpDir, szPath))
        return NULL;
    char szTarget[MAX_PATH], szIconFile[MAX_PATH];
    int nIcon = 0;
    if (ShellReadShortcut(szPath, szTarget, szIconFile, &nIcon)) {
        if (szIconFile[0] != '\0') {
            HICON hIcon = wIndex == 0 ? ShellExtractIconA(App.hInstance, szIconFile, (UINT)nIcon)
                                      : NULL;
            if (IsRealIcon(hIcon))
                return hIcon;
        }
        if (szTarget[0] != '\0' && !IsShortcutName(szTarget)) {
            HICON hIcon = LoadItemIcon(szTarget, "", wIndex);
            if (hIcon != NULL)
                return hIcon;
        }
    }
    return wIndex == 0 ? LoadShellIcon(szPath) : NULL;
}

namespace {

// An icon of the file at the faces' size: the file's own image nearest that size where the
// size is not the system's icon size (which ExtractIcon gives).
HICON ExtractSizedIcon(LPCSTR lpFile, WORD wIndex)
{
    int nSize = FaceSize();
    if (nSize != GetSystemMetrics(SM_CXICON)) {
        HICON hIcon = NULL;
        UINT uId = 0;
        if (PrivateExtractIconsA(lpFile, wIndex, nSize, nSize, &hIcon, &uId, 1, 0) == 1 &&
            hIcon != NULL)
            return hIcon;
    }
    return ShellExtractIconA(App.hInstance, lpFile, wIndex);
}

} // namespace

HICON LoadItemIcon(LPCSTR lpFile, LPCSTR lpDir, WORD wIndex)
{
    if (lpFile == NULL || *lpFile == '\0')
        return NULL;

    char szFolder[ZV_PATH_BYTES];
    if (FindFolder(lpFile, lpDir, szFolder))
        return wIndex == 0 ? LoadFolderIcon(szFolder) : NULL;
    HICON hIcon = ExtractSizedIcon(lpFile, wIndex);
    if (IsRealIcon(hIcon))
        return hIcon;
    if (IsShortcutName(lpFile))
        return LoadShortcutIcon(lpFile, lpDir, wIndex);

    char szProgram[MAX_PATH];
    if (!FindAssociatedProgram(lpFile, lpDir, szProgram))
        return NULL;

    hIcon = ExtractSizedIcon(szProgram, wIndex);
    if (IsRealIcon(hIcon))
        return hIcon;
    if (LOWORD((UINT_PTR)hIcon) == 1 || IsDosProgram(szProgram))
        return LoadDosAppIcon();
    return LoadGenericProgramIcon(szProgram);
}

// How many icons a file has, or its associated program has when it has none of its own.
WORD CountFileIcons(LPCSTR lpFile, LPCSTR lpDir)
{
    if (lpFile == NULL || *lpFile == '\0')
        return 0;

    char szFolder[ZV_PATH_BYTES];
    if (FindFolder(lpFile, lpDir, szFolder))
        return 1;
    WORD wCount = LOWORD((UINT_PTR)ShellExtractIconA(App.hInstance, lpFile, (UINT)-1));
    if (wCount != 0)
        return wCount;
    if (IsShortcutName(lpFile)) {
        HICON hIcon = LoadShortcutIcon(lpFile, lpDir, 0);
        if (hIcon == NULL)
            return 0;
        DestroyIcon(hIcon);
        return 1;
    }

    char szProgram[MAX_PATH];
    if (!FindAssociatedProgram(lpFile, lpDir, szProgram))
        return 0;
    return LOWORD((UINT_PTR)ShellExtractIconA(App.hInstance, szProgram, (UINT)-1));
}


// Asks a window for an icon; FALSE only when it did not answer in time (a hung program). A
// question the window could not take (another process's window under some platforms) reads
// as no icon.
static BOOL AskWindowIcon(HWND hwnd, UINT msg, WPARAM wParam, HICON* phIcon)
{
    DWORD_PTR dwResult = 0;
    *phIcon = NULL;
    SetLastError(ERROR_SUCCESS);
    if (!SendMessageTimeoutA(hwnd, msg, wParam, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                             ZV_ICON_TIMEOUT, &dwResult))
        return GetLastError() != ERROR_TIMEOUT;
    *phIcon = (HICON)dwResult;
    return TRUE;
}

// The first icon of the program file that made the window.
static ZVSTATUS CaptureProgramFace(HWND hwndTarget, FACE* lpFace)
{
    char szProgram[MAX_PATH];
    GetTaskProgram(hwndTarget, szProgram, sizeof(szProgram));
    if (szProgram[0] == '\0')
        return ZV_NO_ICON;
    HICON hIcon = ShellExtractIconA(App.hInstance, szProgram, 0);
    if (!IsRealIcon(hIcon))
        return ZV_NO_ICON;
    ZVSTATUS status = CaptureFace(hIcon, lpFace);
    DestroyIcon(hIcon);
    return status;
}

// A task's face: the class icon, the drag icon, the window's own icon (big, then small), the
// first icon of its program's file, and last the system's generic program icon: every window
// with a title deserves a button, and many set their icon with WM_SETICON only. Once a window
// lets a question time out it is asked nothing more. The window's icons stay the window's;
// one from the file is destroyed.
static ZVSTATUS LoadTaskFace(HWND hwndTarget, FACE* lpFace)
{
    HICON hIcon = (HICON)GetClassLongPtrA(hwndTarget, GCLP_HICON);
    if (hIcon == NULL)
        hIcon = (HICON)GetClassLongPtrA(hwndTarget, GCLP_HICONSM);
    if (hIcon == NULL && AskWindowIcon(hwndTarget, WM_QUERYDRAGICON, 0, &hIcon) &&
        hIcon == NULL && AskWindowIcon(hwndTarget, WM_GETICON, ICON_BIG, &hIcon) && hIcon == NULL)
        AskWindowIcon(hwndTarget, WM_GETICON, ICON_SMALL, &hIcon);
    if (hIcon != NULL && CaptureFace(hIcon, lpFace) == ZV_OK)
        return ZV_OK;
    if (CaptureProgramFace(hwndTarget, lpFace) == ZV_OK)
        return ZV_OK;
    return CaptureFace(LoadIconA(NULL, IDI_APPLICATION), lpFace);
}

// The face of an item: -1 (a spacer, also in its 16-bit spelling) has none. A window's icon
// (task items) stays the window's; an icon loaded from a file is destroyed once captured.
ZVSTATUS LoadItemFace(LPCSTR lpIconFile, LPCSTR lpFile, LPCSTR lpDir, int nIndex, FACE* lpFace,
                      HWND hwndTarget)
{
    if (nIndex == -1 || nIndex == 0xFFFF)
        return ZV_NO_ICON;

    if (hwndTarget != NULL)
        return LoadTaskFace(hwndTarget, lpFace);

    LPCSTR lpName = (lpIconFile != NULL && *lpIconFile) ? lpIconFile : lpFile;
    if (lpName == NULL || *lpName == '\0')
        return ZV_NO_ICON;
    if (FindCachedFace(lpName, lpDir, nIndex, lpFace))
        return ZV_OK;
    HICON hIcon = LoadItemIcon(lpName, lpDir, (WORD)nIndex);
    if (hIcon == NULL)
        return ZV_NO_ICON;
    ZVSTATUS status = CaptureFace(hIcon, lpFace);
    DestroyIcon(hIcon);
    if (status == ZV_OK)
        StoreCachedFace(lpName, lpDir, nIndex, lpFace);
    return status;
}

ZVSTATUS MakeItemFace(const ITEMDEF* lpDef, FACE* lpFace)
{
    return LoadItemFace(lpDef->texts.szIconFile, lpDef->texts.szFile, lpDef->texts.szDir,
                        lpDef->nIconIndex, lpFace, lpDef->hwndTarget);
}

// Draws the icon on "ICONFACE" over light grey and keeps the bitmap's bits, packed, as the
// face. The previous bits are replaced only once the new ones are had: a capture that fails
// leaves the face as it was.
ZVSTATUS CaptureFace(HICON hIcon, FACE* lpFace)
{
    BITMAP bm;
    if (hIcon == NULL || App.hbmIconFace == NULL ||
        GetObjectA(App.hbmIconFace, sizeof(bm), &bm) != (int)sizeof(bm))
        return ZV_NO_ICON;
    DWORD cbBits = FaceBitsSize(bm.bmWidth, bm.bmHeight, bm.bmPlanes, bm.bmBitsPixel);
    if (cbBits == 0)
        return ZV_NO_ICON;

    ZVSTATUS status = ZV_NO_ICON;
    FACE captured;
    ZeroMemory(&captured, sizeof(captured));
    HDC hdcScreen = GetDC(App.hwndBar);
    HDC hdcMem = hdcScreen != NULL ? CreateCompatibleDC(hdcScreen) : NULL;
    HGDIOBJ hbmOld = hdcMem != NULL ? SelectObject(hdcMem, App.hbmIconFace) : NULL;
    if (hbmOld != NULL && hbmOld != HGDI_ERROR) {
        RECT rc = {0, 0, bm.bmWidth, bm.bmHeight};
        FillRect(hdcMem, &rc, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
        DrawIconEx(hdcMem, 0, 0, hIcon, bm.bmWidth, bm.bmHeight, 0, NULL, DI_NORMAL);
        SelectObject(hdcMem, hbmOld);
        std::vector<BYTE> bits(cbBits), packed;
        if (GetBitmapBits(App.hbmIconFace, (LONG)cbBits, bits.data()) > 0) {
            unsigned cbPixel = bm.bmPlanes == 1 ? (unsigned)bm.bmBitsPixel / 8 : 1;
            PackFaceBits(bits.data(), bits.size(), cbPixel, &packed);
            if (!AllocFaceBits(&captured, (DWORD)packed.size())) {
                status = ZV_NO_MEMORY;
            } else {
                CopyBytes(captured.lpBits, packed.data(), (DWORD)packed.size());
                captured.nWidth = bm.bmWidth;
                captured.nHeight = bm.bmHeight;
                captured.nPlanes = bm.bmPlanes;
                captured.nBitsPixel = bm.bmBitsPixel;
                FreeFace(lpFace);
                *lpFace = captured;
                status = ZV_OK;
            }
        }
    }
    if (hdcMem != NULL)
        DeleteDC(hdcMem);
    if (hdcScreen != NULL)
        ReleaseDC(App.hwndBar, hdcScreen);
    return status;
}

// Rebuilds the face's bitmap and stretches it to a square of wSize at (x, y).
// Painting replays faces through one memory DC and one bitmap of the faces' format, made at
// the first face drawn and kept until the bar ends: a repaint creates no GDI object per button.
namespace {

struct FACEPAINTER {
    HDC     hdc;
    HBITMAP hbm;
    HGDIOBJ hbmOld;
    int     nWidth, nHeight, nPlanes, nBitsPixel;
};
FACEPAINTER Painter;
std::vector<BYTE> Unpacked;         // the face being drawn, unpacked

// The painter's bitmap for this face's format, selected into its DC; NULL when GDI refuses.
HDC FacePainterFor(const FACE* lpFace)
{
    FACEPAINTER& p = Painter;
    if (p.hbm != NULL && p.nWidth == lpFace->nWidth && p.nHeight == lpFace->nHeight &&
        p.nPlanes == lpFace->nPlanes && p.nBitsPixel == lpFace->nBitsPixel)
        return p.hdc;
    if (p.hdc == NULL)
        p.hdc = CreateCompatibleDC(NULL);
    if (p.hdc == NULL)
        return NULL;
    HBITMAP hbm = CreateBitmap(lpFace->nWidth, lpFace->nHeight, (UINT)lpFace->nPlanes,
                               (UINT)lpFace->nBitsPixel, NULL);
    if (hbm == NULL)
        return NULL;
    HGDIOBJ hbmOld = SelectObject(p.hdc, hbm);
    if (hbmOld == NULL || hbmOld == HGDI_ERROR) {
        DeleteObject(hbm);
        return NULL;
    }
    if (p.hbm != NULL)
        DeleteObject(p.hbm);        // the DC's first bitmap is back only at the end
    else
        p.hbmOld = hbmOld;
    p.hbm = hbm;
    p.nWidth = lpFace->nWidth;
    p.nHeight = lpFace->nHeight;
    p.nPlanes = lpFace->nPlanes;
    p.nBitsPixel = lpFace->nBitsPixel;
    return p.hdc;
}

} // namespace

void DrawFace(HDC hdc, WORD x, WORD y, WORD wSize, const FACE* lpFace)
{
    if (lpFace->hBits == NULL || lpFace->lpBits == NULL)
        return;
    DWORD cbBits = FaceBitsSize(lpFace->nWidth, lpFace->nHeight, lpFace->nPlanes,
                                lpFace->nBitsPixel);
    if (cbBits == 0)
        return;
    Unpacked.resize(cbBits);
    if (!UnpackFaceBits(lpFace->lpBits, lpFace->cbBits, Unpacked.data(), cbBits))
        return;
    HDC hdcMem = FacePainterFor(lpFace);
    if (hdcMem == NULL)
        return;
    SetBitmapBits(Painter.hbm, cbBits, Unpacked.data());
    if (wSize == lpFace->nWidth && wSize == lpFace->nHeight) {
        BitBlt(hdc, x, y, wSize, wSize, hdcMem, 0, 0, SRCCOPY);
        return;
    }
    int nOldMode = SetStretchBltMode(hdc, COLORONCOLOR);
    StretchBlt(hdc, x, y, wSize, wSize, hdcMem, 0, 0, lpFace->nWidth, lpFace->nHeight, SRCCOPY);
    if (nOldMode != 0)
        SetStretchBltMode(hdc, nOldMode);
}

BOOL BlitBitmap(HDC hdc, int x, int y, HBITMAP hbm)
{
    return BlitBitmapAtDpi(hdc, x, y, hbm, ZV_BASE_DPI);
}

BOOL BlitBitmapAtDpi(HDC hdc, int x, int y, HBITMAP hbm, int nDpi)
{
    BITMAP bm;
    if (hbm == NULL || GetObjectA(hbm, sizeof(bm), &bm) != (int)sizeof(bm))
        return FALSE;
    FACEPAINTER& p = Painter;
    if (p.hdc == NULL)
        p.hdc = CreateCompatibleDC(NULL);
    if (p.hdc == NULL)
        return FALSE;
    HGDIOBJ hbmPrev = SelectObject(p.hdc, hbm);
    if (hbmPrev == NULL || hbmPrev == HGDI_ERROR)
        return FALSE;
    int cx = ScaleToDpi(bm.bmWidth, nDpi), cy = ScaleToDpi(bm.bmHeight, nDpi);
    BOOL fOk;
    if (cx == bm.bmWidth && cy == bm.bmHeight) {
        fOk = BitBlt(hdc, x, y, cx, cy, p.hdc, 0, 0, SRCCOPY);
    } else {
        int nOldMode = SetStretchBltMode(hdc, HALFTONE);
        POINT ptOld;
        SetBrushOrgEx(hdc, 0, 0, &ptOld);
        fOk = StretchBlt(hdc, x, y, cx, cy, p.hdc, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        SetBrushOrgEx(hdc, ptOld.x, ptOld.y, NULL);
        if (nOldMode != 0)
            SetStretchBltMode(hdc, nOldMode);
    }
    SelectObject(p.hdc, hbmPrev);
    return fOk;
}

void ReleaseFacePainter(void)
{
    FACEPAINTER& p = Painter;
    if (p.hdc != NULL && p.hbm != NULL)
        SelectObject(p.hdc, p.hbmOld);
    if (p.hbm != NULL)
        DeleteObject(p.hbm);
    if (p.hdc != NULL)
        DeleteDC(p.hdc);
    ZeroMemory(&p, sizeof(p));
    std::vector<BYTE>().swap(Unpacked);
}

// An icon at any size. At 32 it is drawn as it is, over what is there; other sizes are
// stretched from "ICONFACE" (the blank face at the bar's DPI, as the bar's own faces are), so
// their transparent parts show light grey. The icon is always drawn at a size named here:
// DrawIcon takes the system's icon size, 48 pixels at 144 DPI, and a 32-pixel square taken
// from that is the icon's corner. ZV_NO_ICON when nothing could be drawn.
ZVSTATUS DrawIconSized(HDC hdc, int x, int y, int nSize, HICON hIcon)
{
    if (hIcon == NULL)
        return ZV_NO_ICON;
    if (nSize == ZV_FACE_SIZE)
        return DrawIconEx(hdc, x, y, hIcon, nSize, nSize, 0, NULL, DI_NORMAL) ? ZV_OK : ZV_NO_ICON;
    BITMAP bm;
    if (App.hbmIconFace == NULL ||
        GetObjectA(App.hbmIconFace, sizeof(bm), &bm) != (int)sizeof(bm) || bm.bmWidth <= 0 ||
        bm.bmHeight <= 0)
        return ZV_NO_ICON;
    HDC hdcMem = CreateCompatibleDC(hdc);
    if (hdcMem == NULL)
        return ZV_NO_MEMORY;
    ZVSTATUS status = ZV_NO_ICON;
    HGDIOBJ hbmOld = SelectObject(hdcMem, App.hbmIconFace);
    if (hbmOld != NULL && hbmOld != HGDI_ERROR) {
        RECT rc = {0, 0, bm.bmWidth, bm.bmHeight};
        FillRect(hdcMem, &rc, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
        DrawIconEx(hdcMem, 0, 0, hIcon, bm.bmWidth, bm.bmHeight, 0, NULL, DI_NORMAL);
        int nOldMode = SetStretchBltMode(hdc, COLORONCOLOR);
        if (StretchBlt(hdc, x, y, nSize, nSize, hdcMem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY))
            status = ZV_OK;
        if (nOldMode != 0)
            SetStretchBltMode(hdc, nOldMode);
        SelectObject(hdcMem, hbmOld);
    }
    DeleteDC(hdcMem);
    return status;
}

// Faces: icons of programs, documents and windows captured as bitmap bits in the format of
// "ICONFACE" and replayed at any size (faces.cpp), and the faces kept between runs beside the
// INI file (facecache.cpp).
#ifndef ZORUVU_FACES_H
#define ZORUVU_FACES_H

#include <windows.h>
#include "services/host/host.h"
#include "model/items/items.h"

#define ZV_FACE_SIZE    32          // the face bitmap and DrawIcon's size at 96 DPI

// ---- faces.cpp --------------------------------------------------------------------------
// The faces' size at the bar's DPI.
int   FaceSize(void);
// "ICONFACE" at FaceSize (stretched when the DPI is not 96): the bitmap faces are captured in
// (App.hbmIconFace). NULL when the module has none.
HBITMAP LoadIconFace(void);
// The DPI changed: the face bitmap is made anew at the new size and every item's face is to
// be captured again (the view does that as it shows them).
void  RenewFacesForDpi(void);
HICON LoadItemIcon(LPCSTR lpFile, LPCSTR lpDir, WORD wIndex);
WORD  CountFileIcons(LPCSTR lpFile, LPCSTR lpDir);
ZVSTATUS LoadItemFace(LPCSTR lpIconFile, LPCSTR lpFile, LPCSTR lpDir, int nIndex,
                      FACE* lpFace, HWND hwndTarget);
ZVSTATUS CaptureFace(HICON hIcon, FACE* lpFace);
// The store's face procedure: the face of a new item from its icon file (or file), icon
// index and, for a task, its window.
ZVSTATUS MakeItemFace(const ITEMDEF* lpDef, FACE* lpFace);
void  DrawFace(HDC hdc, WORD x, WORD y, WORD wSize, const FACE* lpFace);
// Copies the whole bitmap to (x, y) through DrawFace's kept memory DC: under Wine a DC made
// for every copy costs round trips to the window system. FALSE when nothing was copied.
BOOL  BlitBitmap(HDC hdc, int x, int y, HBITMAP hbm);
// The same at nDpi: the bitmap's 96-DPI size scaled (stretched smoothly when it differs).
BOOL  BlitBitmapAtDpi(HDC hdc, int x, int y, HBITMAP hbm, int nDpi);
// Frees the memory DC and bitmap DrawFace keeps between calls.
void  ReleaseFacePainter(void);
ZVSTATUS DrawIconSized(HDC hdc, int x, int y, int nSize, HICON hIcon);

// ---- facecache.cpp: faces kept between runs beside the INI file ---------------------
// A copy of the face kept for this icon of this file as it is now (size and time stamp);
// FALSE when there is none in the format of "ICONFACE".
BOOL  FindCachedFace(LPCSTR lpPath, LPCSTR lpDir, int nIndex, FACE* lpFace);
void  StoreCachedFace(LPCSTR lpPath, LPCSTR lpDir, int nIndex, const FACE* lpFace);
// Writes the file when a face was added since it was read; FALSE when it could not.
BOOL  SaveFaceCache(void);
// Forgets what was read or stored (the file stays).
void  ResetFaceCache(void);

#endif

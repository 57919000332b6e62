// Dialog procedures; templates come from the resource and hook module.
#ifndef ZORUVU_DIALOGS_H
#define ZORUVU_DIALOGS_H

#include <windows.h>
#include "core/core.h"

#define ZV_LOGO_TEMPLATE "IDD_LOGODLG"
#define ZV_LOGO_BITMAP   "LOGOBMP"

ZV_EXPORT INT_PTR CALLBACK LogoDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

#define ZV_PROP_TEMPLATE       "IDD_PREFDLG"
#define ZV_PROPADDIN_TEMPLATE  "IDD_PREFADDINDLG"
#define ZV_ADDINABOUT_TEMPLATE "IDD_ADDINABOUTDLG"
ZV_EXPORT INT_PTR CALLBACK PropDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
ZV_EXPORT INT_PTR CALLBACK AddInAboutDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Hands an icon to a dialog's size preview list (the icon stays the caller's).
void ShowIconSizePreview(HWND hDlg, HICON hIcon);

#endif

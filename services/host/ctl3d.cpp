// The optional 3-D controls library: loaded from the system folder only, registered,
// released. No Windows of today ships it there, so where it is missing the bar runs without.
#include "services/host/host.h"


typedef BOOL (WINAPI *CTL3DPROC)(HINSTANCE);

static HMODULE   hCtl3d;
static BOOL      fCtl3dLoaded;
static HINSTANCE hCtl3dInstance;

BOOL LoadCtl3d(HINSTANCE hInstance)
{
    hCtl3dInstance = hInstance;

    if (fCtl3dLoaded)
        return TRUE;

    hCtl3d = LoadSystemLibrary(L"ctl3d32.dll");
    if (hCtl3d == NULL)
        return FALSE;
    CTL3DPROC lpfnRegister = (CTL3DPROC)(void*)GetProcAddress(hCtl3d, "Ctl3dRegister");
    CTL3DPROC lpfnAutoSubclass = (CTL3DPROC)(void*)GetProcAddress(hCtl3d, "Ctl3dAutoSubclass");
    // Unregister is needed at the end; a library without it is as unusable as one without
    // the other two.
    if (lpfnRegister == NULL || lpfnAutoSubclass == NULL ||
        GetProcAddress(hCtl3d, "Ctl3dUnregister") == NULL) {
        FreeLibrary(hCtl3d);
        hCtl3d = NULL;
        return FALSE;
    }
    fCtl3dLoaded = TRUE;
    lpfnRegister(hCtl3dInstance);
    lpfnAutoSubclass(hCtl3dInstance);
    return TRUE;
}

void FreeCtl3d(void)
{
    if (!fCtl3dLoaded)
        return;
    fCtl3dLoaded = FALSE;
    CTL3DPROC lpfnUnregister = (CTL3DPROC)(void*)GetProcAddress(hCtl3d, "Ctl3dUnregister");
    if (lpfnUnregister != NULL)
        lpfnUnregister(hCtl3dInstance);
    FreeLibrary(hCtl3d);
    hCtl3d = NULL;
}

BOOL IsCtl3dLoaded(void)
{
    return fCtl3dLoaded;
}

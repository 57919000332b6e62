// Stand-in for the 3-D controls library: the three entry points the bar calls, each
// recording its call so a test can read the order back through Ctl3dStubCalls.
#include <windows.h>
#include <string.h>

static char szCalls[512];
static HINSTANCE hRegistered;

static void Record(const char* lpName)
{
    size_t used = strlen(szCalls);
    size_t room = sizeof(szCalls) - used - 1;
    size_t n = strlen(lpName);
    if (n + 1 > room)
        return;
    memcpy(szCalls + used, lpName, n);
    szCalls[used + n] = ';';
    szCalls[used + n + 1] = '\0';
}

extern "C" __declspec(dllexport) BOOL WINAPI Ctl3dRegister(HINSTANCE hInstance)
{
    hRegistered = hInstance;
    Record("Register");
    return TRUE;
}

#ifndef CTL3D_WITHOUT_AUTOSUBCLASS
extern "C" __declspec(dllexport) BOOL WINAPI Ctl3dAutoSubclass(HINSTANCE hInstance)
{
    Record(hInstance == hRegistered ? "AutoSubclass" : "AutoSubclass(other)");
    return TRUE;
}
#endif

extern "C" __declspec(dllexport) BOOL WINAPI Ctl3dUnregister(HINSTANCE hInstance)
{
    Record(hInstance == hRegistered ? "Unregister" : "Unregister(other)");
    return TRUE;
}

extern "C" __declspec(dllexport) const char* WINAPI Ctl3dStubCalls(void)
{
    return szCalls;
}

extern "C" __declspec(dllexport) void WINAPI Ctl3dStubReset(void)
{
    szCalls[0] = '\0';
    hRegistered = NULL;
}

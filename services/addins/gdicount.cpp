// How many GDI objects this process holds: the add-in host counts them around every call into
// an add-in, the timing probe reports them.
#include "services/addins/addins.h"

// The platform's count when it keeps one. Wine's GetGuiResources answers 0: there every live
// handle of the process's GDI table is looked at instead (Wine accepts a handle's table index
// alone), which takes about 0.2 ms with Wine 8.
LONG CountGdiObjects(void)
{
    DWORD dw = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (dw != 0)
        return (LONG)dw;
    LONG n = 0;
    for (UINT_PTR i = 1; i < 0x10000; i++)
        if (GetObjectType((HGDIOBJ)i) != 0)
            n++;
    return n;
}

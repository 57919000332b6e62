// Entry point of ZORUVU.EXE: everything else lives in the program's library.
#include "app/app.h"
#include <stdlib.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    return RunBar(hInstance, __argc, __argv);
}

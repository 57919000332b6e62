// The program launcher.
// FIXME: not built yet. Items marked for automatic start call this in its place; it starts
// nothing and reports a refusal.
#include "launch/launch.h"

int LaunchProgram(LPCSTR, LPCSTR, LPCSTR, LPCSTR, WORD, BOOL)
{
    return 1;
}

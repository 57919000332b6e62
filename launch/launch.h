// Launching: turning an item or a typed command into a running process.
#ifndef ZORUVU_LAUNCH_H
#define ZORUVU_LAUNCH_H

#include <windows.h>

// Starts a program or document; 0 when the process was created, 1 when not (the user was told).
int LaunchProgram(LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpParam, LPCSTR lpDir, WORD wShow,
                  BOOL fSeparate);

#endif

// The few Win32 types the pure code (item lines, setting values, layout) is written in. In the program
// they come from <windows.h>; a host build of that code (the fuzzers in fuzz/) has no Win32
// headers and gets the same types defined here.
#ifndef ZORUVU_PURETYPES_H
#define ZORUVU_PURETYPES_H

#ifdef _WIN32
#include <windows.h>
#else
#include <stdint.h>
typedef int             BOOL;
typedef unsigned char   BYTE;
typedef unsigned short  WORD;
typedef uint32_t        DWORD;
typedef char*           LPSTR;
typedef const char*     LPCSTR;
typedef struct HWND__*  HWND;
typedef struct tagRECT {
    long left, top, right, bottom;
} RECT;
#ifndef TRUE
#define TRUE  1
#define FALSE 0
#endif
#endif

#endif

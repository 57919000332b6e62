// zvhold.exe: holds a file open as a backup, sync or virus scanner does, with no sharing at
// all, so that no other program can open it meanwhile. Usage:
//   zvhold PATH SECONDS
// Prints "held" once the file is open, then holds it for SECONDS (or until it is ended).
// Exit code 0 after the time; 1 for a bad command line; 2 when the file could not be opened.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: zvhold PATH SECONDS\n");
        return 1;
    }
    HANDLE h = CreateFileA(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "zvhold: %s cannot be opened (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    printf("held\n");
    fflush(stdout);
    Sleep((DWORD)atoi(argv[2]) * 1000);
    CloseHandle(h);
    return 0;
}

/* zvdep.dll: a library a test add-in needs (the REC_NEEDS_DEP variant of zvrec imports it),
 * built into a folder of its own so that only the places the tests put it in hold it. */
#include <windows.h>

__declspec(dllexport) int ZvDepAnswer(void)
{
    return 42;
}

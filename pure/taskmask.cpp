// The window-class mask list of the task section. Pure: string work and the C heap only, so
// tables can test the parsing of the Mask value.
#include "pure/taskmask.h"
#include <stdlib.h>
#include <string.h>

namespace {

struct MASKLIST {
    char* aszMasks[ZV_TASK_MASKS];
    WORD  wCount;
};
MASKLIST Masks;

const char* const aszFixedExclusions[] = {
    "#32770",           // dialog boxes
    "#32768",           // menus
    "KOVTaskClass",     // the task manager's own window
};

} // namespace

void ClearTaskMasks(void)
{
    for (WORD w = 0; w < ZV_TASK_MASKS; w++) {
        free(Masks.aszMasks[w]);
        Masks.aszMasks[w] = NULL;
    }
    Masks.wCount = 0;
}

BOOL IsMaskedClass(LPCSTR lpName)
{
    if (lpName == NULL)
        return FALSE;
    for (WORD w = 0; w < Masks.wCount; w++)
        if (Masks.aszMasks[w] != NULL && strcmp(Masks.aszMasks[w], lpName) == 0)
            return TRUE;
    return FALSE;
}

void AddTaskMask(LPCSTR lpName)
{
    if (lpName == NULL || *lpName == '\0' || Masks.wCount >= ZV_TASK_MASKS ||
        IsMaskedClass(lpName))
        return;
    size_t cb = strlen(lpName) + 1;
    char* lpCopy = (char*)malloc(cb);
    if (lpCopy == NULL)
        return;         // not stored; the window stays a task
    memcpy(lpCopy, lpName, cb);
    Masks.aszMasks[Masks.wCount++] = lpCopy;
}

WORD CountTaskMasks(void)
{
    return Masks.wCount;
}

LPCSTR GetTaskMask(WORD wSlot)
{
    return wSlot < Masks.wCount ? Masks.aszMasks[wSlot] : NULL;
}

void ParseTaskMasks(LPCSTR lpValue)
{
    if (lpValue == NULL)
        return;
    char szPiece[ZV_TASK_MASK_VALUE + 1];
    size_t cch = 0;
    for (LPCSTR p = lpValue;; p++) {
        if (*p == ',' || *p == '\0') {
            szPiece[cch] = '\0';
            AddTaskMask(szPiece);       // an empty piece is ignored there
            cch = 0;
            if (*p == '\0')
                break;
        } else if (cch < ZV_TASK_MASK_VALUE) {
            szPiece[cch++] = *p;        // a longer piece is cut, never overrun
        }
    }
}

BOOL IsFixedExclusion(LPCSTR lpClass)
{
    if (lpClass == NULL)
        return FALSE;
    for (const char* lpFixed : aszFixedExclusions)
        if (strcmp(lpFixed, lpClass) == 0)
            return TRUE;
    return FALSE;
}

// The window-class masks that keep windows out of the task section. Pure: no Win32 calls
// (pure/puretypes.h), so it builds on the host as well.
#ifndef ZORUVU_TASKMASK_H
#define ZORUVU_TASKMASK_H

#include "pure/puretypes.h"

#define ZV_TASK_MASKS       32      // class names the mask list can hold
#define ZV_TASK_MASK_VALUE  511     // characters of the Mask value read

void ClearTaskMasks(void);
// Ignored when empty, already present (exact, case-sensitive) or the list is full.
void AddTaskMask(LPCSTR lpName);
BOOL IsMaskedClass(LPCSTR lpName);
WORD CountTaskMasks(void);
// The name in a slot, or NULL.
LPCSTR GetTaskMask(WORD wSlot);
// Adds each comma-separated piece of a Mask value; empty pieces are skipped, blanks kept.
void ParseTaskMasks(LPCSTR lpValue);
// One of the classes that never becomes a task: dialog boxes, menus, the task manager.
BOOL IsFixedExclusion(LPCSTR lpClass);

#endif

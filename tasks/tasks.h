// The task section: one button per running top-level window, and the window-class masks
// that keep windows out of it.
#ifndef ZORUVU_TASKS_H
#define ZORUVU_TASKS_H

#include <windows.h>

#define ZV_TASK_MASKS       32      // class names the mask list can hold
#define ZV_TASK_MASK_VALUE  511     // characters of the Mask value read
#define ZV_TASK_TITLE_MAX   126     // characters of a window title read for a task
#define ZV_TASK_INI         "KOVTASK.INI"
#define ZV_TASK_INI_SECTION "KOV Task Manager"
#define ZV_TASK_INI_KEY     "Mask"

// ---- taskmask.cpp: the mask list (no Win32 calls) ------------------------------------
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

// ---- tasklist.cpp ----------------------------------------------------------------------
// Empties the mask list and fills it from KOVTASK.INI.
void LoadTaskMasks(void);
// TRUE when the window's class is masked or one of the fixed exclusions.
BOOL IsExcludedWindow(HWND hwnd);
// Rebuilds the task section from the top-level windows; nothing unless it is shown.
void BuildTaskList(void);
void ActivateTask(WORD wIndex);
// To the top of the z-order; restored unless maximised.
void BringWindowForward(HWND hwnd);
// The title of a window read without sending it anything (a hung window cannot stop the
// caller); empty when it has none.
void GetTaskTitle(HWND hwnd, LPSTR lpTitle, int cchTitle);
// The program a window belongs to, full path, or an empty text.
void GetTaskProgram(HWND hwndTarget, LPSTR lpName, DWORD cchName);

#endif

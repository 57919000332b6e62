// The task section: one button per running top-level window, and the window-class masks
// that keep windows out of it.
#ifndef ZORUVU_TASKS_H
#define ZORUVU_TASKS_H

#include <windows.h>
#include "services/host/host.h"
#include "model/items/items.h"
#include "pure/taskmask.h"
#include <vector>

#define ZV_TASK_TITLE_MAX   126     // characters of a window title read for a task
#define ZV_TASK_INI         "KOVTASK.INI"
#define ZV_TASK_INI_SECTION "KOV Task Manager"
#define ZV_TASK_INI_KEY     "Mask"

// ---- tasklist.cpp ----------------------------------------------------------------------
// Empties the mask list and fills it from KOVTASK.INI.
void LoadTaskMasks(void);
// TRUE when the window's class is masked or one of the fixed exclusions.
BOOL IsExcludedWindow(HWND hwnd);
// Fills the task section anew: one item for each top-level window that is a task. The store's
// answer for each window it refused (the section full, no icon), in order.
std::vector<ZVSTATUS> FillTaskSection(void);
// The task section brought in line with the desktop without being rebuilt: the items of
// windows gone or hidden go, changed titles are taken, new windows come at the end and the
// rest keep their places. TRUE when anything changed.
BOOL FollowTaskWindows(void);
void ActivateTask(WORD wIndex);
// To the top of the z-order; restored unless maximised.
void BringWindowForward(HWND hwnd);
// The title of a window read without sending it anything (a hung window cannot stop the
// caller); empty when it has none.
void GetTaskTitle(HWND hwnd, LPSTR lpTitle, int cchTitle);

#endif

// The task section: one button per running top-level window.
#ifndef ZORUVU_TASKS_H
#define ZORUVU_TASKS_H

#include <windows.h>

void LoadTaskMasks(void);
void BuildTaskList(void);
void ActivateTask(WORD wIndex);

#endif

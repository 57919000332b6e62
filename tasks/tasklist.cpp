// The task section: one button per running top-level window.
#include "tasks/tasks.h"
#include "items/items.h"

// FIXME: the window-class masks and the task list are not built yet; the task section
// shows no buttons so far.
void LoadTaskMasks(void)
{
}

void ActivateTask(WORD)
{
}

void BuildTaskList(void)
{
    DeleteAllItems(ZV_TASK_SECTION);
    RebuildButtons();
}

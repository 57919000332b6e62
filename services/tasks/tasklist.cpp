// The task section: one button per running top-level window, rebuilt from the desktop's
// windows each time it is shown or refreshed, and bringing a task's window forward.
#include "services/tasks/tasks.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "pure/itemdef.h"
#include "pure/taskmask.h"
#include "model/settings/settings.h"
#include <string.h>

typedef int (WINAPI *INTERNALGETWINDOWTEXT)(HWND, LPWSTR, int);

#define ZV_TITLE_TIMEOUT  500   // ms a window may take to give its title (no lookup found)
#define ZV_CLASS_MAX      256

namespace {

// The class name of the window IsExcludedWindow tested last.
char szClassName[ZV_CLASS_MAX];

struct TASKWALK {
    WORD                   wSection;
    std::vector<ZVSTATUS>* lpRefusals;
};

// Whether a top-level window becomes a task, and its title. The title is read last: the
// cheaper tests leave out most windows first.
BOOL IsTaskWindow(HWND hwnd, LPSTR lpTitle, int cchTitle)
{
    lpTitle[0] = '\0';
    if (hwnd == App.hwndBar || GetWindow(hwnd, GW_OWNER) != NULL || !IsWindowVisible(hwnd) ||
        GetParent(hwnd) != NULL || IsExcludedWindow(hwnd))
        return FALSE;
    GetTaskTitle(hwnd, lpTitle, cchTitle);
    return lpTitle[0] != '\0';
}

// A task item for a window, at the end of the section.
ZVSTATUS AddTaskItem(WORD wSection, HWND hwnd, LPCSTR lpTitle)
{
    ITEMDEF def;
    ZeroMemory(&def, sizeof(def));
    def.texts.szFile = " ";         // an empty file would make a spacer
    def.texts.szParam = "";
    def.texts.szCom = lpTitle;
    def.texts.szDir = "";
    def.texts.szIconFile = "";
    def.nIconSize = Settings.nDxpIcon;
    def.hwndTarget = hwnd;
    return AddItem(wSection, &def);
}

BOOL CALLBACK AddTaskWindow(HWND hwnd, LPARAM lParam)
{
    TASKWALK* lpWalk = (TASKWALK*)lParam;
    char szTitle[ZV_TASK_TITLE_MAX + 1];
    if (!IsTaskWindow(hwnd, szTitle, sizeof(szTitle)))
        return TRUE;
    // A full section or a window without any icon: noted, and the walk goes on.
    ZVSTATUS status = AddTaskItem(lpWalk->wSection, hwnd, szTitle);
    if (status != ZV_OK)
        lpWalk->lpRefusals->push_back(status);
    return TRUE;
}

// The task windows of the desktop as a walk finds them, topmost first: more than a section
// holds, so a window that closes makes room for the next one.
#define ZV_TASKS_SEEN_MAX (4 * ZV_SECTION_ITEMS)

struct TASKSEEN {
    HWND hwnd;
    BOOL fListed;       // an item stands for it already
    char szTitle[ZV_TASK_TITLE_MAX + 1];
};

struct TASKSCAN {
    int nSeen;
    TASKSEEN aSeen[ZV_TASKS_SEEN_MAX];
};

TASKSCAN Scan;

BOOL CALLBACK NoteTaskWindow(HWND hwnd, LPARAM lParam)
{
    (void)lParam;
    if (Scan.nSeen >= ZV_TASKS_SEEN_MAX)
        return FALSE;
    TASKSEEN& seen = Scan.aSeen[Scan.nSeen];
    if (IsTaskWindow(hwnd, seen.szTitle, sizeof(seen.szTitle))) {
        seen.hwnd = hwnd;
        seen.fListed = FALSE;
        Scan.nSeen++;
    }
    return TRUE;
}

TASKSEEN* FindSeen(HWND hwnd)
{
    for (int n = 0; n < Scan.nSeen; n++)
        if (Scan.aSeen[n].hwnd == hwnd)
            return &Scan.aSeen[n];
    return NULL;
}

} // namespace

void LoadTaskMasks(void)
{
    ClearTaskMasks();
    char szValue[ZV_TASK_MASK_VALUE + 1];
    GetPrivateProfileStringA(ZV_TASK_INI_SECTION, ZV_TASK_INI_KEY, "", szValue, sizeof(szValue),
                             ZV_TASK_INI);
    ParseTaskMasks(szValue);
}

BOOL IsExcludedWindow(HWND hwnd)
{
    szClassName[0] = '\0';
    GetClassNameA(hwnd, szClassName, sizeof(szClassName));
    return (CountTaskMasks() != 0 && IsMaskedClass(szClassName)) ||
           IsFixedExclusion(szClassName);
}

// GetWindowText sends WM_GETTEXT to another thread's window and waits for as long as that
// thread does not answer: one hung program would freeze the bar. InternalGetWindowText reads
// the title the system keeps and sends nothing; it is looked up at run time as not every
// import library has it.
void GetTaskTitle(HWND hwnd, LPSTR lpTitle, int cchTitle)
{
    if (cchTitle <= 0)
        return;
    lpTitle[0] = '\0';
    static INTERNALGETWINDOWTEXT lpfnInternal = (INTERNALGETWINDOWTEXT)(void*)GetProcAddress(
        GetModuleHandleA("user32.dll"), "InternalGetWindowText");
    if (lpfnInternal != NULL) {
        WCHAR szWide[ZV_TASK_TITLE_MAX + 1];
        int cchWide = lpfnInternal(hwnd, szWide, ZV_TASK_TITLE_MAX + 1);
        if (cchWide <= 0)
            return;
        szWide[ZV_TASK_TITLE_MAX] = L'\0';
        // Room for UTF-8 (three bytes for a character of the title, four for a pair), then
        // cut to the caller's buffer in whole characters.
        char szAnsi[3 * ZV_TASK_TITLE_MAX + 1];
        int cb = WideCharToMultiByte(CP_ACP, 0, szWide, -1, szAnsi, sizeof(szAnsi), NULL, NULL);
        if (cb <= 0)
            return;
        szAnsi[sizeof(szAnsi) - 1] = '\0';
        CopyTextCut(lpTitle, szAnsi, cchTitle);
        return;
    }
    DWORD_PTR dwResult = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, (WPARAM)cchTitle, (LPARAM)lpTitle,
                             SMTO_ABORTIFHUNG | SMTO_BLOCK, ZV_TITLE_TIMEOUT, &dwResult))
        lpTitle[0] = '\0';
    lpTitle[cchTitle - 1] = '\0';
}


// EnumWindows goes through the top-level windows in z-order, topmost first, from a list
// taken when it starts: a window closing during the walk cannot cut it short.
std::vector<ZVSTATUS> FillTaskSection(void)
{
    DeleteAllItems(ZV_TASK_SECTION);
    std::vector<ZVSTATUS> refusals;
    TASKWALK walk = { ZV_TASK_SECTION, &refusals };
    EnumWindows(AddTaskWindow, (LPARAM)&walk);
    return refusals;
}

BOOL FollowTaskWindows(void)
{
    Scan.nSeen = 0;
    EnumWindows(NoteTaskWindow, 0);
    BOOL fChanged = FALSE;
    // Records stay where they are when another is deleted: the items are taken first.
    ITEM* apItems[ZV_SECTION_ITEMS];
    WORD wCount = CountItems(ZV_TASK_SECTION);
    ITEM* p = GetFirstItem(ZV_TASK_SECTION);
    WORD wTaken = 0;
    for (; p != NULL && wTaken < wCount && wTaken < ZV_SECTION_ITEMS; p = p->lpNext)
        apItems[wTaken++] = p;
    for (WORD w = 0; w < wTaken; w++) {
        ITEM* lpItem = apItems[w];
        WORD wIndex = GetItemIndex(lpItem);
        TASKSEEN* lpSeen = FindSeen(lpItem->hwndTarget);
        if (lpSeen == NULL) {
            DeleteItem(ZV_TASK_SECTION, wIndex);
            fChanged = TRUE;
            continue;
        }
        lpSeen->fListed = TRUE;
        if (strcmp(ItemText(lpItem->texts.szCom), lpSeen->szTitle) != 0) {
            ITEMDEF def;
            GetItemDef(lpItem, &def);
            def.texts.szCom = lpSeen->szTitle;
            if (UpdateItem(ZV_TASK_SECTION, wIndex, &def) == ZV_OK)
                fChanged = TRUE;
        }
    }
    // New windows at the end, in z-order, while there is room. Nothing is reported: a
    // window that cannot be listed is tried again at the next look.
    for (int n = 0; n < Scan.nSeen && CountItems(ZV_TASK_SECTION) < ZV_SECTION_ITEMS; n++) {
        const TASKSEEN& seen = Scan.aSeen[n];
        if (!seen.fListed && AddTaskItem(ZV_TASK_SECTION, seen.hwnd, seen.szTitle) == ZV_OK)
            fChanged = TRUE;
    }
    return fChanged;
}

void ActivateTask(WORD wIndex)
{
    ITEM* lpItem = GetUsedItem(Settings.wCurrentSection, wIndex);
    if (lpItem != NULL)
        BringWindowForward(lpItem->hwndTarget);
}

// A stale handle (the window closed since the rebuild) is ignored by every call here.
void BringWindowForward(HWND hwnd)
{
    if (hwnd == NULL)
        return;
    HDWP hdwp = BeginDeferWindowPos(4);
    if (hdwp != NULL) {
        hdwp = DeferWindowPos(hdwp, hwnd, HWND_TOP, 0, 0, 0, 0,
                              SWP_NOMOVE | SWP_NOSIZE);
        if (hdwp != NULL)
            EndDeferWindowPos(hdwp);
    }
    HWND hwndPopup = GetLastActivePopup(hwnd);
    if (hwndPopup == NULL)
        hwndPopup = hwnd;
    if (!IsZoomed(hwndPopup)) {
        // Posted: a window that has stopped answering must not stop the bar with it.
        PostMessageA(hwndPopup, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
}

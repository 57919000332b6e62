// Files dragged onto the bar, a tab or the clip: each window has an OLE drop target, so the
// names come from the data object of the system's drag and from nowhere else. WM_DROPFILES is
// not taken: any program can post it with any number, and no look at the number can tell a
// drop block from another block of the bar's memory that would then be freed.
#include "app/app.h"
#include "views/buttons/buttons.h"
#include "services/host/host.h"
#include "services/host/lazydll.h"
#include "model/items/items.h"
#include "model/settings/settings.h"
#include "views/ui/ui.h"
#include "resource.h"
#include <shlobj.h>
#include <vector>

namespace {

// Where a drop target sits: the bar, a tab (its section) or the clip.
#define ZV_DROP_ON_BAR   0xFFFF
#define ZV_DROP_ON_CLIP  ZV_SECTIONS

// The drop target of one window. The targets live as long as the process; OLE's references
// only keep count.
class BarDropTarget : public IDropTarget {
public:
    HWND hwnd = NULL;           // registered on this window; NULL: not registered
    WORD wWhere = ZV_DROP_ON_BAR;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(IDropTarget))) {
            *ppv = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)InterlockedIncrement(&m_cRef); }
    STDMETHODIMP_(ULONG) Release() override { return (ULONG)InterlockedDecrement(&m_cRef); }

    STDMETHODIMP DragEnter(IDataObject* lpData, DWORD, POINTL, DWORD* pdwEffect) override
    {
        FORMATETC fe = kFileNames;
        m_fFiles = lpData != NULL && lpData->QueryGetData(&fe) == S_OK;
        return Answer(pdwEffect);
    }
    STDMETHODIMP DragOver(DWORD, POINTL, DWORD* pdwEffect) override { return Answer(pdwEffect); }
    STDMETHODIMP DragLeave() override
    {
        m_fFiles = FALSE;
        return S_OK;
    }
    STDMETHODIMP Drop(IDataObject* lpData, DWORD, POINTL ptl, DWORD* pdwEffect) override;

    static const FORMATETC kFileNames;

private:
    LONG m_cRef = 0;
    BOOL m_fFiles = FALSE;

    HRESULT Answer(DWORD* pdwEffect)
    {
        if (pdwEffect == NULL)
            return E_INVALIDARG;
        *pdwEffect = m_fFiles ? ChooseEffect(*pdwEffect) : DROPEFFECT_NONE;
        return S_OK;
    }
    // The files stay where they are: a copy where the source allows one, else a link.
    static DWORD ChooseEffect(DWORD dwAllowed)
    {
        if (dwAllowed & DROPEFFECT_COPY)
            return DROPEFFECT_COPY;
        return dwAllowed & DROPEFFECT_LINK;
    }
};

const FORMATETC BarDropTarget::kFileNames = { CF_HDROP, NULL, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };

// A drop taken and not yet acted on: the drag's source waits for Drop to return, so what the
// files do (which may show a message) happens from the bar's queue.
struct WAITINGDROP {
    HDROP hDrop;        // the bar's own copy of the names
    WORD  wWhere;
};

BarDropTarget aTargets[1 + ZV_TABS + 1];     // the bar, the tabs, the clip
std::vector<WAITINGDROP> aWaiting;

// The names of the data object as a drop block of the bar's own: the block the data object
// hands over is copied whole, its point set to pt (bar client coordinates). NULL when the
// object has no names or they are not a whole drop block.
HDROP CopyDroppedNames(IDataObject* lpData, POINT pt)
{
    FORMATETC fe = BarDropTarget::kFileNames;
    STGMEDIUM medium;
    ZeroMemory(&medium, sizeof(medium));
    if (FAILED(lpData->GetData(&fe, &medium)))
        return NULL;
    HGLOBAL hCopy = NULL;
    SIZE_T cb = medium.tymed == TYMED_HGLOBAL && medium.hGlobal != NULL ? GlobalSize(medium.hGlobal) : 0;
    const BYTE* lpFrom = cb >= sizeof(DROPFILES) + 2 ? (const BYTE*)GlobalLock(medium.hGlobal) : NULL;
    if (lpFrom != NULL) {
        hCopy = GlobalAlloc(GMEM_MOVEABLE, cb);
        DROPFILES* lpTo = hCopy != NULL ? (DROPFILES*)GlobalLock(hCopy) : NULL;
        if (lpTo != NULL) {
            CopyMemory(lpTo, lpFrom, cb);
            lpTo->pt = pt;
            lpTo->fNC = FALSE;
            GlobalUnlock(hCopy);
        }
        GlobalUnlock(medium.hGlobal);
    }
    OleReleaseStgMedium(&medium);
    if (hCopy != NULL && !IsDropBlock((HDROP)hCopy)) {
        GlobalFree(hCopy);
        hCopy = NULL;
    }
    return (HDROP)hCopy;
}

STDMETHODIMP BarDropTarget::Drop(IDataObject* lpData, DWORD, POINTL ptl, DWORD* pdwEffect)
{
    if (pdwEffect == NULL)
        return E_INVALIDARG;
    DWORD dwEffect = m_fFiles ? ChooseEffect(*pdwEffect) : DROPEFFECT_NONE;
    m_fFiles = FALSE;
    *pdwEffect = DROPEFFECT_NONE;
    if (dwEffect == DROPEFFECT_NONE || lpData == NULL || App.hwndBar == NULL)
        return S_OK;
    POINT pt = { ptl.x, ptl.y };
    ScreenToClient(App.hwndBar, &pt);
    HDROP hDrop = CopyDroppedNames(lpData, pt);
    if (hDrop == NULL)
        return S_OK;
    aWaiting.push_back({ hDrop, wWhere });
    PostMessageA(App.hwndBar, ZV_WM_DROPSWAITING, 0, 0);
    *pdwEffect = dwEffect;
    return S_OK;
}

// Files dropped on the bar: on a button they go to its program, elsewhere they become items.
// The history and the task list take none.
void DropOnBar(HDROP hDrop)
{
    if (IsUserSection(Settings.wCurrentSection)) {
        DropFilesOnBar(App.hwndBar, hDrop, FALSE);
        return;
    }
    WarningBeep();
    ShellDragFinish(hDrop);
    StringMessageBox("", MB_OK | MB_ICONEXCLAMATION, IDS_DROP_REFUSED);
}

// Files dropped on a tab become items of its section (the history and the task list take
// none: their tabs give them to the first section); on the clip, of the section shown.
void DropOnTabArea(HDROP hDrop, WORD wSection)
{
    if (wSection < ZV_SECTIONS)
        SwitchSection(wSection < ZV_USER_SECTIONS ? wSection : 0);
    DropFilesOnBar(App.hwndBar, hDrop, TRUE);
}

void Register(BarDropTarget* lpTarget, HWND hwnd, WORD wWhere)
{
    if (lpTarget->hwnd != NULL || hwnd == NULL)
        return;
    lpTarget->wWhere = wWhere;
    if (SUCCEEDED(OleRegisterDragDrop(hwnd, lpTarget)))
        lpTarget->hwnd = hwnd;
}

} // namespace

void TakeDrops(void)
{
    if (App.hwndBar == NULL || !OleReadyForDrops())
        return;
    Register(&aTargets[0], App.hwndBar, ZV_DROP_ON_BAR);
    for (WORD w = 0; w < ZV_TABS; w++)
        Register(&aTargets[1 + w], Tabs.ahwndTab[w], w);
    Register(&aTargets[1 + ZV_TABS], Tabs.hwndClip, ZV_DROP_ON_CLIP);
}

void StopTakingDrops(void)
{
    for (BarDropTarget& target : aTargets) {
        if (target.hwnd != NULL)
            OleRevokeDragDrop(target.hwnd);
        target.hwnd = NULL;
    }
    for (const WAITINGDROP& drop : aWaiting)
        GlobalFree((HGLOBAL)drop.hDrop);
    aWaiting.clear();
}

void TakeWaitingDrops(void)
{
    // A drop's message box lets the next drop in: each is taken off the list before it acts.
    while (!aWaiting.empty()) {
        WAITINGDROP drop = aWaiting.front();
        aWaiting.erase(aWaiting.begin());
        if (drop.wWhere == ZV_DROP_ON_BAR)
            DropOnBar(drop.hDrop);
        else
            DropOnTabArea(drop.hDrop, drop.wWhere);
    }
}

/* A drag's hand-over as the system makes it for a window with an OLE drop target: a data object
   holding file names (CF_HDROP in global memory, a fresh block for each GetData, freed by the
   taker), and the drop target's calls in the order the system's drag loop makes them. Used by
   the tests in the bar's process and by zvdrophook.dll, which runs there. */
#ifndef ZVDROPDATA_H
#define ZVDROPDATA_H

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <string.h>

class ZvDropData : public IDataObject {
public:
    /* names: each ended, and one more end (wide when fWide, else ANSI), cb bytes in all. */
    ZvDropData(const void* names, size_t cb, BOOL fWide) : m_names(NULL), m_cb(cb), m_fWide(fWide)
    {
        m_names = (BYTE*)HeapAlloc(GetProcessHeap(), 0, cb ? cb : 1);
        if (m_names != NULL)
            memcpy(m_names, names, cb);
    }
    ~ZvDropData() { HeapFree(GetProcessHeap(), 0, m_names); }
    ZvDropData(const ZvDropData&) = delete;
    ZvDropData& operator=(const ZvDropData&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(IDataObject))) {
            *ppv = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    /* The object lives on the caller's stack: references are only counted. */
    STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)InterlockedIncrement(&m_cRef); }
    STDMETHODIMP_(ULONG) Release() override { return (ULONG)InterlockedDecrement(&m_cRef); }

    STDMETHODIMP GetData(FORMATETC* pfe, STGMEDIUM* pmedium) override
    {
        HRESULT hr = QueryGetData(pfe);
        if (hr != S_OK)
            return hr;
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + m_cb);
        DROPFILES* pdf = h != NULL ? (DROPFILES*)GlobalLock(h) : NULL;
        if (pdf == NULL) {
            if (h != NULL)
                GlobalFree(h);
            return E_OUTOFMEMORY;
        }
        pdf->pFiles = sizeof(DROPFILES);
        pdf->fWide = m_fWide;
        memcpy(pdf + 1, m_names, m_cb);
        GlobalUnlock(h);
        pmedium->tymed = TYMED_HGLOBAL;
        pmedium->hGlobal = h;
        pmedium->pUnkForRelease = NULL;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* pfe) override
    {
        if (pfe == NULL || m_names == NULL)
            return E_INVALIDARG;
        if (pfe->cfFormat != CF_HDROP || !(pfe->tymed & TYMED_HGLOBAL) || pfe->dwAspect != DVASPECT_CONTENT)
            return DV_E_FORMATETC;
        return S_OK;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pfeOut) override
    {
        if (pfeOut != NULL)
            pfeOut->ptd = NULL;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    BYTE* m_names;
    size_t m_cb;
    BOOL m_fWide;
    LONG m_cRef = 1;
};

/* The drop target the system's drag would find for the window under ptScreen: the one of that
   window or of its nearest ancestor that has one ("OleDropTargetInterface" is where OLE keeps
   a window's target, on Windows and under Wine). */
static inline IDropTarget* ZvFindDropTarget(HWND hwnd)
{
    for (; hwnd != NULL; hwnd = GetParent(hwnd)) {
        IDropTarget* p = (IDropTarget*)GetPropW(hwnd, L"OleDropTargetInterface");
        if (p != NULL)
            return p;
    }
    return NULL;
}

/* Drags data onto hwnd at ptScreen and lets go, as the drag loop does: enter, one move, drop.
   Returns the effect the target answered to the drop (DROPEFFECT_NONE: refused), or -1 when
   the window has no drop target. */
static inline LONG ZvDragAndDrop(HWND hwnd, POINT ptScreen, IDataObject* pData)
{
    IDropTarget* pTarget = ZvFindDropTarget(hwnd);
    if (pTarget == NULL)
        return -1;
    pTarget->AddRef();
    POINTL ptl = { ptScreen.x, ptScreen.y };
    const DWORD dwAllowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    DWORD dwEffect = dwAllowed;
    LONG nResult = DROPEFFECT_NONE;
    if (SUCCEEDED(pTarget->DragEnter(pData, MK_LBUTTON, ptl, &dwEffect))) {
        dwEffect = dwAllowed;
        if (SUCCEEDED(pTarget->DragOver(MK_LBUTTON, ptl, &dwEffect)) && dwEffect != DROPEFFECT_NONE) {
            dwEffect = dwAllowed;
            if (SUCCEEDED(pTarget->Drop(pData, 0, ptl, &dwEffect)))
                nResult = (LONG)dwEffect;
        } else {
            pTarget->DragLeave();
        }
    }
    pTarget->Release();
    return nResult;
}

#endif

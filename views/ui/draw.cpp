// The 3-D look of the bar: frames, tab outlines, colour chips, spacer and button designs.
// Every routine creates its one-pixel pens for the call, restores what it selected and
// deletes what it created before returning. Lines follow MoveToEx/LineTo: the first point
// is painted, the last is not.
#include "views/ui/ui.h"
#include "services/addins/addins.h"
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "model/settings/settings.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kFrameGrey = RGB(128, 128, 128);
const COLORREF kButtonGrey = RGB(127, 127, 127);
const COLORREF kAutoStartRed = RGB(255, 0, 0);

// Horizontal spacer lines run this far whatever the button is wide.
const int kSpacerLineEnd = 41;

void Line(HDC hdc, int x1, int y1, int x2, int y2)
{
    MoveToEx(hdc, x1, y1, NULL);
    LineTo(hdc, x2, y2);
}

// The closed outline the engraved designs are made of.
void Outline(HDC hdc, int l, int t, int r, int b)
{
    MoveToEx(hdc, l, b, NULL);
    LineTo(hdc, l, t);
    LineTo(hdc, r, t);
    LineTo(hdc, r, b);
    LineTo(hdc, l, b);
}

HPEN CreateLinePen(COLORREF cr)
{
    return CreatePen(PS_SOLID, 1, cr);
}

// A pen from CreatePen may be NULL when GDI is out of handles; selecting NULL fails and
// leaves the DC as it was, so drawing simply uses whatever pen is there.
void SelectPen(HDC hdc, HPEN hpen)
{
    if (hpen != NULL)
        SelectObject(hdc, hpen);
}

void DeletePen(HPEN hpen)
{
    if (hpen != NULL)
        DeleteObject(hpen);
}

// The red corner triangle of an item that starts with the bar.
void DrawAutoStartMark(HDC hdc, const RECT* lprc)
{
    int s = Settings.nDxpIcon / 3;
    HPEN hpen = CreateLinePen(kAutoStartRed);
    HBRUSH hbr = CreateSolidBrush(kAutoStartRed);
    if (hpen == NULL || hbr == NULL) {
        DeletePen(hpen);
        if (hbr != NULL)
            DeleteObject(hbr);
        return;
    }
    HGDIOBJ hpenOld = SelectObject(hdc, hpen);
    HGDIOBJ hbrOld = SelectObject(hdc, hbr);
    POINT apt[3] = {
        {lprc->right - s, lprc->top + 2},
        {lprc->right - 3, lprc->top + 2},
        {lprc->right - 3, lprc->top + s - 1},
    };
    Polygon(hdc, apt, 3);
    SelectObject(hdc, hbrOld);
    SelectObject(hdc, hpenOld);
    DeleteObject(hbr);
    DeleteObject(hpen);
}

// Designs 0 and 1: a push button. Design 1 swaps the light and shadow colours.
void DrawPushFrame(HDC hdc, const RECT* lprc, BOOL fPressed, HPEN hpenShadow, HPEN hpenLight)
{
    int l = lprc->left, t = lprc->top, r = lprc->right, b = lprc->bottom;

    // Black outline without the four corner pixels.
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    Line(hdc, l + 1, t, r - 1, t);
    Line(hdc, l + 1, b - 1, r - 1, b - 1);
    Line(hdc, l, t + 1, l, b - 1);
    Line(hdc, r - 1, t + 1, r - 1, b - 1);

    if (fPressed) {
        // Pushed in: no shadow, the top-left edge drawn in the shadow colour.
        SelectPen(hdc, hpenShadow);
    } else {
        SelectPen(hdc, hpenShadow);
        MoveToEx(hdc, r - 2, t + 1, NULL);
        LineTo(hdc, r - 2, b - 2);
        LineTo(hdc, l, b - 2);
        MoveToEx(hdc, r - 3, t + 2, NULL);
        LineTo(hdc, r - 3, b - 3);
        LineTo(hdc, l + 1, b - 3);
        SelectPen(hdc, hpenLight);
    }
    MoveToEx(hdc, l + 1, b - 3, NULL);
    LineTo(hdc, l + 1, t + 1);
    LineTo(hdc, r - 2, t + 1);
}

// Designs 2 and 3: two outlines, the lower one shifted by a pixel right and down.
void DrawEngravedFrame(HDC hdc, const RECT* lprc, HPEN hpenShifted, HPEN hpenTop)
{
    int l = lprc->left, t = lprc->top, r = lprc->right - 2, b = lprc->bottom - 2;
    SelectPen(hdc, hpenShifted);
    Outline(hdc, l + 1, t + 1, r + 1, b + 1);
    SelectPen(hdc, hpenTop);
    Outline(hdc, l, t, r, b);
}

// Where the face goes inside a button: a base offset, and the move when pushed in.
struct ICONOFFSET {
    int nBase;
    int nPressed;
};

// Designs without an entry draw no frame; their face sits at the base offset of design 0
// and does not move when pushed in.
ICONOFFSET IconOffset(WORD wDesign)
{
    static const ICONOFFSET aOffsets[] = {{2, 1}, {3, -1}, {2, 1}, {3, -1}};
    if (wDesign < sizeof(aOffsets) / sizeof(aOffsets[0]))
        return aOffsets[wDesign];
    ICONOFFSET other = {2, 0};
    return other;
}

} // namespace

void DrawRaisedFrame(HDC hdc, const RECT* lprc)
{
    int r = lprc->right - 1, b = lprc->bottom - 1;
    HPEN hpenWhite = CreateLinePen(kWhite);
    HPEN hpenGrey = CreateLinePen(kFrameGrey);
    HGDIOBJ hpenOld = GetCurrentObject(hdc, OBJ_PEN);

    SelectPen(hdc, hpenWhite);
    MoveToEx(hdc, r, lprc->top, NULL);
    LineTo(hdc, lprc->left, lprc->top);
    LineTo(hdc, lprc->left, b);
    SelectPen(hdc, hpenGrey);
    LineTo(hdc, r, b);
    LineTo(hdc, r, lprc->top);

    SelectObject(hdc, hpenOld);
    DeletePen(hpenGrey);
    DeletePen(hpenWhite);
}

void DrawColorChip(HDC hdc, WORD x1, WORD y1, WORD x2, WORD y2, COLORREF crTopLeft,
                   COLORREF crBottomRight, COLORREF crFill, HBITMAP hbmPattern)
{
    int l = x1, t = y1, r = (int)x2 - 1, b = (int)y2 - 1;
    HPEN hpenTopLeft = CreateLinePen(crTopLeft);
    HPEN hpenBottomRight = CreateLinePen(crBottomRight);
    HGDIOBJ hpenOld = GetCurrentObject(hdc, OBJ_PEN);

    SelectPen(hdc, hpenTopLeft);
    MoveToEx(hdc, l, b, NULL);
    LineTo(hdc, l, t);
    LineTo(hdc, r, t);
    SelectPen(hdc, hpenBottomRight);
    LineTo(hdc, r, b);
    LineTo(hdc, l, b);
    SelectObject(hdc, hpenOld);
    DeletePen(hpenBottomRight);
    DeletePen(hpenTopLeft);

    // A monochrome pattern paints its 0 bits in the text colour, its 1 bits in the
    // background colour. An empty interior is skipped: FillRect would paint a reversed one.
    RECT rcFill = {l + 1, t + 1, r, b};
    if (hbmPattern == NULL || rcFill.right <= rcFill.left || rcFill.bottom <= rcFill.top)
        return;
    HBRUSH hbr = CreatePatternBrush(hbmPattern);
    if (hbr == NULL)
        return;
    COLORREF crOldText = SetTextColor(hdc, crFill);
    FillRect(hdc, &rcFill, hbr);
    SetTextColor(hdc, crOldText);
    DeleteObject(hbr);
}

void DrawTabOutline(HDC hdc, const RECT* lprc, BOOL fSelected, BOOL fPlaceLeftSide)
{
    int l = lprc->left, t = lprc->top, r = lprc->right - 1, b = lprc->bottom - 1;
    HPEN hpenWhite = CreateLinePen(kWhite);
    HGDIOBJ hpenOld = GetCurrentObject(hdc, OBJ_PEN);

    SelectPen(hdc, hpenWhite);
    if (fPlaceLeftSide) {
        // The bar is on the left of the screen: the tab opens to the left.
        MoveToEx(hdc, l, t, NULL);
        LineTo(hdc, r - 3, t);
        LineTo(hdc, r - 1, t + 5);
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        LineTo(hdc, r - 1, b - 4);
        LineTo(hdc, r - 3, b);
        LineTo(hdc, l, b);
        if (!fSelected) {
            SelectPen(hdc, hpenWhite);
            Line(hdc, l, b, l, t - 1);
        }
    } else {
        MoveToEx(hdc, r, t, NULL);
        LineTo(hdc, l + 4, t);
        LineTo(hdc, l, t + 5);
        LineTo(hdc, l, b - 4);
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        LineTo(hdc, l + 4, b);
        LineTo(hdc, r, b);
        if (!fSelected) {
            SelectPen(hdc, hpenWhite);
            Line(hdc, r, b, r, t - 1);
        }
    }

    SelectObject(hdc, hpenOld);
    DeletePen(hpenWhite);
}

void DrawSpacerDesign(HDC hdc, const RECT* lprc, WORD wDesign)
{
    int mid = lprc->top + (lprc->bottom - lprc->top) / 2;
    HPEN hpenWhite = NULL, hpenGrey = NULL;
    HGDIOBJ hpenOld = GetCurrentObject(hdc, OBJ_PEN);

    switch (wDesign) {
    case 1:
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        Line(hdc, 0, mid - 1, kSpacerLineEnd, mid - 1);
        break;
    case 2:
    case 3:
        // 2 is a groove (grey above white), 3 a ridge (white above grey).
        hpenWhite = CreateLinePen(kWhite);
        hpenGrey = CreateLinePen(kFrameGrey);
        SelectPen(hdc, wDesign == 2 ? hpenGrey : hpenWhite);
        Line(hdc, 0, mid - 1, kSpacerLineEnd, mid - 1);
        SelectPen(hdc, wDesign == 2 ? hpenWhite : hpenGrey);
        Line(hdc, 0, mid, kSpacerLineEnd, mid);
        break;
    case 4:
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        Line(hdc, 0, lprc->top, lprc->right, lprc->bottom);
        break;
    case 5:
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        Line(hdc, 0, lprc->bottom, kSpacerLineEnd, lprc->top);
        break;
    default:
        break;
    }

    SelectObject(hdc, hpenOld);
    DeletePen(hpenGrey);
    DeletePen(hpenWhite);
}

void DrawButtonFrame(HDC hdc, const RECT* lprc, BOOL fPressed, BOOL fAutoStart, WORD wDesign)
{
    if (wDesign <= 3) {
        HPEN hpenWhite = CreateLinePen(kWhite);
        HPEN hpenGrey = CreateLinePen(kButtonGrey);
        HGDIOBJ hpenOld = GetCurrentObject(hdc, OBJ_PEN);
        switch (wDesign) {
        case 0:
            DrawPushFrame(hdc, lprc, fPressed, hpenGrey, hpenWhite);
            break;
        case 1:
            DrawPushFrame(hdc, lprc, fPressed, hpenWhite, hpenGrey);
            break;
        default:
            // Design 3 is design 2 inverted: engraved when up, embossed when pushed.
            if ((wDesign == 2) != (fPressed != FALSE))
                DrawEngravedFrame(hdc, lprc, hpenGrey, hpenWhite);
            else
                DrawEngravedFrame(hdc, lprc, hpenWhite, hpenGrey);
            break;
        }
        SelectObject(hdc, hpenOld);
        DeletePen(hpenGrey);
        DeletePen(hpenWhite);
    }
    if (Settings.fDisplayAutoStart && fAutoStart)
        DrawAutoStartMark(hdc, lprc);
}

void DrawItemButton(const DRAWITEMSTRUCT* lpdis)
{
    // A button draws the item of the section shown at its position, whatever any other
    // section holds there.
    ITEM* lpItem = GetUsedItem(Settings.wCurrentSection, (WORD)lpdis->CtlID);
    if (lpItem == NULL)
        return;
    HDC hdc = lpdis->hDC;
    const RECT* lprc = &lpdis->rcItem;

    if (IsSpacerItem(lpItem)) {
        FillRect(hdc, lprc, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
        if (Settings.wSpacerDesign != 0)
            DrawSpacerDesign(hdc, lprc, Settings.wSpacerDesign);
        return;
    }
    // The focus alone changes the button only while the keyboard is on the bar: its mark.
    UINT uActions = ODA_DRAWENTIRE | ODA_SELECT | (IsKeyboardOn() ? ODA_FOCUS : 0);
    if (lpdis->CtlType != ODT_BUTTON || !(lpdis->itemAction & uActions))
        return;

    // The icon and its inset at the bar's DPI; the press still moves it by one pixel, as the
    // frames' lines stay one pixel wide.
    BOOL fPressed = (lpdis->itemState & ODS_SELECTED) != 0;
    ICONOFFSET off = IconOffset(Settings.wButtonDesign);
    int nShift = Dpx(off.nBase) + (fPressed ? off.nPressed : 0);
    int x = lprc->left + nShift, y = lprc->top + nShift;
    int nSize = Dpx(lpItem->nIconSize);

    FillRect(hdc, lprc, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    if (IsAddInItem(lpItem)) {
        RECT rcIcon = {x, y, x + nSize, y + nSize};
        PaintAddIn(lpItem, hdc, &rcIcon, fPressed);
    } else if (nSize > 0) {
        DrawFace(hdc, (WORD)x, (WORD)y, (WORD)nSize, &lpItem->face);
    }
    DrawButtonFrame(hdc, lprc, fPressed, (lpItem->dwFlags & IF_AUTOSTART) != 0,
                    Settings.wButtonDesign);
    if ((lpdis->itemState & ODS_FOCUS) && IsKeyboardOn())
        DrawFocusMark(hdc, lprc);
}

// The keyboard's place: a ring in the selection colour just inside the frame, two pixels
// wide at 96 DPI, over the icon's edge where it must.
void DrawFocusMark(HDC hdc, const RECT* lprc)
{
    HBRUSH hbr = GetSysColorBrush(COLOR_HIGHLIGHT);
    RECT rc = *lprc;
    InflateRect(&rc, -Dpx(ZV_FOCUS_INSET), -Dpx(ZV_FOCUS_INSET));
    for (int n = Dpx(ZV_FOCUS_WIDTH); n > 0 && rc.right > rc.left && rc.bottom > rc.top; n--) {
        FrameRect(hdc, &rc, hbr);
        InflateRect(&rc, -1, -1);
    }
}

void DrawDownwardText(HDC hdc, const RECT* lprc, LPCWSTR lpText)
{
    LOGFONTW lf;
    ZeroMemory(&lf, sizeof(lf));
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // Escapement 2700 runs the text downwards; its reference point is the text's top right.
    lf.lfEscapement = 2700;
    lf.lfOrientation = 2700;
    HFONT hfont = CreateFontIndirectW(&lf);
    if (hfont == NULL)
        return;
    HGDIOBJ hfontOld = SelectObject(hdc, hfont);
    TEXTMETRICW tm;
    GetTextMetricsW(hdc, &tm);
    int nOldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF crOld = SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    int x = lprc->right;
    // A first letter's stroke may start at the very origin: a small lead keeps it whole
    // inside the clip.
    int y = lprc->top + 2;
    for (LPCWSTR p = lpText; *p != L'\0' && x - tm.tmHeight >= lprc->left;) {
        LPCWSTR pEnd = wcschr(p, L'\n');
        int cch = pEnd != NULL ? (int)(pEnd - p) : lstrlenW(p);
        ExtTextOutW(hdc, x, y, ETO_CLIPPED, lprc, p, (UINT)cch, NULL);
        x -= tm.tmHeight;
        p += cch + (pEnd != NULL ? 1 : 0);
    }
    SetTextColor(hdc, crOld);
    SetBkMode(hdc, nOldMode);
    SelectObject(hdc, hfontOld);
    DeleteObject(hfont);
}

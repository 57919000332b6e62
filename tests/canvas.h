// A 32-bit DIB section in a memory DC for drawing tests: pixels as 0xRRGGBB, and a check
// that the DC holds the objects it started with.
#ifndef ZORUVU_CANVAS_H
#define ZORUVU_CANVAS_H

#include <windows.h>
#include <gtest/gtest.h>
#include <vector>

inline COLORREF ColorRefOf(DWORD px)
{
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

class Canvas {
public:
    Canvas(int cxCanvas, int cyCanvas, DWORD fill) : cx(cxCanvas), cy(cyCanvas)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = cx;
        bmi.bmiHeader.biHeight = -cy;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        hdc = CreateCompatibleDC(NULL);
        m_hbm = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, (void**)&m_lpBits, NULL, 0);
        m_hbmOld = SelectObject(hdc, m_hbm);
        Fill(0, 0, cx, cy, fill);
        m_hpen = GetCurrentObject(hdc, OBJ_PEN);
        m_hbr = GetCurrentObject(hdc, OBJ_BRUSH);
    }
    ~Canvas()
    {
        SelectObject(hdc, m_hbmOld);
        DeleteObject(m_hbm);
        DeleteDC(hdc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ok() const { return hdc != NULL && m_hbm != NULL && m_lpBits != NULL; }
    HBITMAP Bitmap() const { return m_hbm; }

    void Fill(int x, int y, int cxFill, int cyFill, DWORD px)
    {
        HBRUSH hbr = CreateSolidBrush(ColorRefOf(px));
        RECT rc = { x, y, x + cxFill, y + cyFill };
        FillRect(hdc, &rc, hbr);
        DeleteObject(hbr);
    }
    DWORD Pixel(int x, int y) const
    {
        GdiFlush();
        return m_lpBits[y * cx + x] & 0xFFFFFF;
    }
    // The pixels of a rectangle, row by row.
    std::vector<DWORD> Pixels(int x, int y, int cxPart, int cyPart) const
    {
        GdiFlush();
        std::vector<DWORD> v;
        for (int j = y; j < y + cyPart; j++)
            for (int i = x; i < x + cxPart; i++)
                v.push_back(m_lpBits[j * cx + i] & 0xFFFFFF);
        return v;
    }
    std::vector<DWORD> Pixels() const { return Pixels(0, 0, cx, cy); }
    void ExpectBalanced() const
    {
        EXPECT_EQ(m_hpen, GetCurrentObject(hdc, OBJ_PEN));
        EXPECT_EQ(m_hbr, GetCurrentObject(hdc, OBJ_BRUSH));
        EXPECT_EQ((HGDIOBJ)m_hbm, GetCurrentObject(hdc, OBJ_BITMAP));
    }

    HDC hdc = NULL;
    const int cx, cy;

private:
    HBITMAP m_hbm = NULL;
    HGDIOBJ m_hbmOld = NULL;
    HGDIOBJ m_hpen = NULL;
    HGDIOBJ m_hbr = NULL;
    DWORD* m_lpBits = nullptr;
};

#endif

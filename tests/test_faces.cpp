// Icons and faces: where an item's icon comes from (the file, its associated program, the
// MS-DOS icon, a window), the face captured from it, and drawing faces and icons at any size.
// Pixels are read from 32-bit DIB sections the code under test paints into.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "pure/facepack.h"
#include "testutil.h"
#include "canvas.h"
#include "views/dialogs/dialogs.h"

#include <shellapi.h>
#include <string.h>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const DWORD kLightGrey = 0xC0C0C0;      // LTGRAY_BRUSH as a DIB pixel
const DWORD kSentinel = 0x123456;
const DWORD kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

// A COLORREF (0x00BBGGRR) as a 32-bit DIB pixel (0x00RRGGBB).
DWORD PixelOf(COLORREF cr)
{
    return ((DWORD)GetRValue(cr) << 16) | ((DWORD)GetGValue(cr) << 8) | GetBValue(cr);
}

// Pixel lists compared with the first few differences named.
::testing::AssertionResult SamePixels(const std::vector<DWORD>& expected,
                                      const std::vector<DWORD>& actual, int cx)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " and "
                                             << actual.size();
    std::ostringstream os;
    int nDiff = 0;
    for (size_t i = 0; i < expected.size(); i++) {
        if (expected[i] == actual[i])
            continue;
        if (nDiff++ < 5)
            os << std::hex << " (" << std::dec << i % cx << "," << i / cx << "): expected "
               << std::hex << expected[i] << " got " << actual[i] << ";";
    }
    if (nDiff == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << nDiff << " pixels differ:" << os.str();
}

// Every pixel of a rectangle has one colour.
::testing::AssertionResult AllPixels(const Canvas& c, int x, int y, int cx, int cy, DWORD px)
{
    for (int j = y; j < y + cy; j++)
        for (int i = x; i < x + cx; i++)
            if (c.Pixel(i, j) != px)
                return ::testing::AssertionFailure()
                       << std::hex << "pixel (" << std::dec << i << "," << j << ") is "
                       << std::hex << c.Pixel(i, j) << ", not " << px;
    return ::testing::AssertionSuccess();
}

// What a face must look like: the icon drawn with DrawIcon on light grey.
std::vector<DWORD> IconOnGrey(HICON hIcon)
{
    Canvas c(32, 32, kLightGrey);
    DrawIcon(c.hdc, 0, 0, hIcon);
    return c.Pixels();
}

std::vector<DWORD> FacePixels(const FACE& face, int nSize)
{
    Canvas c(nSize, nSize, kSentinel);
    DrawFace(c.hdc, 0, 0, (WORD)nSize, &face);
    return c.Pixels();
}

bool IsEmptyFace(const FACE& face)
{
    FACE empty;
    ZeroMemory(&empty, sizeof(empty));
    return memcmp(&face, &empty, sizeof(face)) == 0;
}

// A 32x32 icon from a colour for each quadrant (top left, top right, bottom left, bottom
// right); a quadrant whose colour is ~0u is transparent.
HICON CreateQuadrantIcon(const DWORD (&quad)[4])
{
    HDC hdcScreen = GetDC(NULL);
    HBITMAP hbmColor = CreateCompatibleBitmap(hdcScreen, 32, 32);
    ReleaseDC(NULL, hdcScreen);
    // Mask scan lines are 16-bit aligned: 4 bytes for 32 pixels; a set bit is transparent.
    BYTE abMask[32 * 4];
    ZeroMemory(abMask, sizeof(abMask));
    HDC hdc = CreateCompatibleDC(NULL);
    HGDIOBJ hbmOld = SelectObject(hdc, hbmColor);
    for (int q = 0; q < 4; q++) {
        int x = (q % 2) * 16, y = (q / 2) * 16;
        bool fClear = quad[q] == ~0u;
        HBRUSH hbr = CreateSolidBrush(fClear ? RGB(0, 0, 0) : ColorRefOf(quad[q]));
        RECT rc = {x, y, x + 16, y + 16};
        FillRect(hdc, &rc, hbr);
        DeleteObject(hbr);
        if (fClear)
            for (int j = y; j < y + 16; j++)
                abMask[j * 4 + x / 8] = abMask[j * 4 + x / 8 + 1] = 0xFF;
    }
    SelectObject(hdc, hbmOld);
    DeleteDC(hdc);
    HBITMAP hbmMask = CreateBitmap(32, 32, 1, 1, abMask);
    ICONINFO ii;
    ZeroMemory(&ii, sizeof(ii));
    ii.fIcon = TRUE;
    ii.hbmMask = hbmMask;
    ii.hbmColor = hbmColor;
    HICON hIcon = CreateIconIndirect(&ii);
    DeleteObject(hbmMask);
    DeleteObject(hbmColor);
    return hIcon;
}

bool IsValidIcon(HICON hIcon)
{
    ICONINFO ii;
    if (!GetIconInfo(hIcon, &ii))
        return false;
    DeleteObject(ii.hbmMask);
    if (ii.hbmColor != NULL)
        DeleteObject(ii.hbmColor);
    return true;
}

// The globals the bar sets up at start-up, as the face functions need them.
class FaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems()) << "error " << GetLastError();
        m_exe = BinDir() + "\\ZORUVU.EXE";
    }
    void TearDown() override
    {
        CloseAppForItems();
    }

    // The face of the module's MS-DOS program icon, captured directly.
    void CaptureDosFace(FACE* lpFace)
    {
        HICON hDos = LoadIconA(App.hModule, "DOSAPPICON");
        ASSERT_NE(nullptr, hDos);
        ASSERT_EQ(ZV_OK, CaptureFace(hDos, lpFace));
    }

    std::string m_exe;
};

// ---- Where icons come from -----------------------------------------------------------

TEST_F(FaceTest, ProgramWithIconsGivesItsIconAndFace)
{
    HICON hIcon = LoadItemIcon(m_exe.c_str(), BinDir().c_str(), 0);
    ASSERT_NE(nullptr, hIcon);
    EXPECT_GE(CountFileIcons(m_exe.c_str(), BinDir().c_str()), 1);

    OwnedFace f;
    ASSERT_EQ(ZV_OK, LoadItemFace("", m_exe.c_str(), BinDir().c_str(), 0, &f.face, NULL));
    EXPECT_EQ(32, f.face.nWidth);
    EXPECT_EQ(32, f.face.nHeight);
    // Kept packed: the bits of the face bitmap come back exactly, from fewer bytes.
    DWORD cbLine = ((DWORD)f.face.nBitsPixel * f.face.nWidth + 15) / 16 * 2;
    DWORD cbBits = cbLine * f.face.nPlanes * f.face.nHeight;
    EXPECT_LT(f.face.cbBits, cbBits);
    std::vector<BYTE> bits(cbBits);
    EXPECT_TRUE(UnpackFaceBits(f.face.lpBits, f.face.cbBits, bits.data(), cbBits));
    BITMAP bm;
    ASSERT_EQ((int)sizeof(bm), GetObjectA(App.hbmIconFace, sizeof(bm), &bm));
    EXPECT_EQ(bm.bmPlanes, f.face.nPlanes);
    EXPECT_EQ(bm.bmBitsPixel, f.face.nBitsPixel);
    ASSERT_NE(nullptr, f.face.hBits);
    EXPECT_EQ(f.face.lpBits, GlobalLock(f.face.hBits));
    GlobalUnlock(f.face.hBits);
    EXPECT_GE(GlobalSize(f.face.hBits), f.face.cbBits + 1);

    EXPECT_TRUE(SamePixels(IconOnGrey(hIcon), FacePixels(f.face, 32), 32));
    DestroyIcon(hIcon);
}

// An icon file with one solid image per size given: 32-bit pixels, all opaque.
std::string SolidIconFile(const std::vector<std::pair<int, DWORD>>& images)
{
    std::string out;
    auto put16 = [&](WORD w) { out.append((const char*)&w, 2); };
    auto put32 = [&](DWORD d) { out.append((const char*)&d, 4); };
    std::vector<std::string> datas;
    for (const auto& im : images) {
        int n = im.first;
        std::string d;
        BITMAPINFOHEADER bih = {};
        bih.biSize = sizeof(bih);
        bih.biWidth = n;
        bih.biHeight = 2 * n;
        bih.biPlanes = 1;
        bih.biBitCount = 32;
        d.append((const char*)&bih, sizeof(bih));
        DWORD px = im.second | 0xFF000000;     // 0xAARRGGBB is BGRA in memory
        for (int i = 0; i < n * n; i++)
            d.append((const char*)&px, 4);
        d.append((size_t)((n + 31) / 32 * 4 * n), '\0');
        datas.push_back(d);
    }
    put16(0);
    put16(1);
    put16((WORD)images.size());
    DWORD dwOffset = 6 + 16 * (DWORD)images.size();
    for (size_t i = 0; i < images.size(); i++) {
        out.push_back((char)images[i].first);
        out.push_back((char)images[i].first);
        out.push_back(0);
        out.push_back(0);
        put16(1);
        put16(32);
        put32((DWORD)datas[i].size());
        put32(dwOffset);
        dwOffset += (DWORD)datas[i].size();
    }
    for (const std::string& d : datas)
        out += d;
    return out;
}

// A face is captured at the bar's DPI from the icon's own image nearest that size: at 144
// DPI the 48-pixel image (blue) of a file that also has a 32-pixel one (red), at 96 the 32.
TEST_F(FaceTest, FacesAreCapturedFromTheImageOfTheirSize)
{
    TempFolder tmp;
    std::string data = SolidIconFile({ { 32, 0xFF0000 }, { 48, 0x0000FF }, { 16, 0xFF0000 } });
    std::string ico = tmp.Write("sizes.ico", data.data(), (DWORD)data.size());
    struct Case { int dpi; int size; DWORD rgb; } cases[] = { { 96, 32, 0xFF0000 }, { 144, 48, 0x0000FF } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        SetBarDpi(c.dpi);
        RenewFacesForDpi();
        OwnedFace f;
        ASSERT_EQ(ZV_OK, LoadItemFace(ico.c_str(), ico.c_str(), "", 0, &f.face, NULL));
        EXPECT_EQ(c.size, f.face.nWidth);
        EXPECT_EQ(c.size, f.face.nHeight);
        std::vector<DWORD> px = FacePixels(f.face, c.size);
        size_t nMatch = (size_t)std::count(px.begin(), px.end(), c.rgb);
        EXPECT_EQ(px.size(), nMatch) << "not the " << c.size << "-pixel image throughout";
    }
    SetBarDpi(0);
    RenewFacesForDpi();
}

// Which name is used and when there is no face; the face starts empty and a failure leaves it so.
struct FaceSourceCase {
    const char* lpName;
    const char* lpIconFile;     // "<exe>": ZORUVU.EXE; "<none>": doc.zvnoassoc
    const char* lpFile;
    int nIndex;
    ZVSTATUS nExpected;
};

const FaceSourceCase kFaceSources[] = {
    {"program", "", "<exe>", 0, ZV_OK},
    {"icon file wins", "<exe>", "<none>", 0, ZV_OK},
    {"no icon file", NULL, "<exe>", 0, ZV_OK},
    {"icon file alone", "<exe>", NULL, 0, ZV_OK},
    {"both empty", "", "", 0, ZV_NO_ICON},
    {"both absent", NULL, NULL, 0, ZV_NO_ICON},
    {"spacer", "<exe>", "<exe>", -1, ZV_NO_ICON},
    {"spacer in 16 bits", "<exe>", "<exe>", 65535, ZV_NO_ICON},
    {"no association", "", "<none>", 0, ZV_NO_ICON},
    {"index past the icons", "", "<exe>", 500, ZV_NO_ICON},
};

TEST_F(FaceTest, FaceSources)
{
    TempFolder tmp;
    std::string noAssoc = tmp.Write("doc.zvnoassoc", "nothing opens this");
    for (const FaceSourceCase& c : kFaceSources) {
        SCOPED_TRACE(c.lpName);
        auto resolve = [&](const char* lp) -> const char* {
            if (lp != NULL && strcmp(lp, "<exe>") == 0)
                return m_exe.c_str();
            if (lp != NULL && strcmp(lp, "<none>") == 0)
                return noAssoc.c_str();
            return lp;
        };
        OwnedFace f;
        EXPECT_EQ(c.nExpected, LoadItemFace(resolve(c.lpIconFile), resolve(c.lpFile),
                                            tmp.Path().c_str(), c.nIndex, &f.face, NULL));
        EXPECT_EQ(c.nExpected != ZV_OK, IsEmptyFace(f.face));
    }
}

TEST_F(FaceTest, NoAssociationGivesNothing)
{
    TempFolder tmp;
    std::string doc = tmp.Write("doc.zvnoassoc", "nothing opens this");
    EXPECT_EQ(nullptr, LoadItemIcon(doc.c_str(), tmp.Path().c_str(), 0));
    EXPECT_EQ(0, CountFileIcons(doc.c_str(), tmp.Path().c_str()));
    EXPECT_EQ(nullptr, LoadItemIcon("", NULL, 0));
    EXPECT_EQ(nullptr, LoadItemIcon(NULL, NULL, 0));
    EXPECT_EQ(0, CountFileIcons("", NULL));
    EXPECT_EQ(0, CountFileIcons(NULL, NULL));
}

// A Windows program without a single icon shows the system's program icon, as the shell
// shows it; a program whose icons are fewer than the index asked still gives nothing.
TEST_F(FaceTest, ProgramWithoutIconsGetsTheSystemProgramIcon)
{
    std::string plain = BinDir() + "\\zvclose.exe";     // a windows program with no icon
    ASSERT_EQ(0, CountFileIcons(plain.c_str(), NULL)) << "the test needs a program without icons";
    OwnedFace f;
    ASSERT_EQ(ZV_OK, LoadItemFace(NULL, plain.c_str(), NULL, 0, &f.face, NULL));
    HICON hGeneric = LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
    ASSERT_NE(nullptr, hGeneric);
    EXPECT_TRUE(SamePixels(IconOnGrey(hGeneric), FacePixels(f.face, 32), 32));

    OwnedFace past;
    EXPECT_EQ(ZV_NO_ICON, LoadItemFace(NULL, m_exe.c_str(), NULL, 500, &past.face, NULL));
}

// A document without icons of its own shows its program's. Wine 8's own setup associates
// ".ini" with notepad but not always ".txt"; every extension that is associated is checked.
TEST_F(FaceTest, DocumentGetsAssociatedProgramsFace)
{
    TempFolder tmp;
    int nChecked = 0;
    for (const char* lpName : {"doc.txt", "doc.ini"}) {
        SCOPED_TRACE(lpName);
        std::string doc = tmp.Write(lpName, "[a document]\r\n");
        std::string program = AssociatedProgram(doc);
        if (program.empty())
            continue;
        nChecked++;
        ASSERT_NE(std::string::npos, program.find('\\')) << program;

        OwnedFace fromProgram, fromDoc;
        ASSERT_EQ(ZV_OK, LoadItemFace(NULL, program.c_str(), NULL, 0, &fromProgram.face, NULL))
            << program;
        ASSERT_EQ(ZV_OK, LoadItemFace(NULL, doc.c_str(), tmp.Path().c_str(), 0, &fromDoc.face,
                                  NULL));
        ASSERT_EQ(fromProgram.face.cbBits, fromDoc.face.cbBits);
        EXPECT_EQ(0, memcmp(fromProgram.face.lpBits, fromDoc.face.lpBits, fromDoc.face.cbBits))
            << "not the face of " << program;
        EXPECT_EQ(CountFileIcons(program.c_str(), NULL),
                  CountFileIcons(doc.c_str(), tmp.Path().c_str()));
        EXPECT_GE(CountFileIcons(doc.c_str(), tmp.Path().c_str()), 1);
    }
    if (nChecked == 0)
        GTEST_SKIP() << "neither .txt nor .ini has an associated program here";
}

// Under Wine ExtractIconA answers 0 for a .COM file and FindExecutableA names the file itself;
// GetBinaryTypeA's SCS_DOS_BINARY is what brings the MS-DOS icon. Real Windows answers 1.
TEST_F(FaceTest, DosProgramGetsModulesDosIcon)
{
    TempFolder tmp;
    const BYTE abExit[] = {0xB8, 0x00, 0x4C, 0xCD, 0x21};     // mov ax, 4C00h; int 21h
    std::string com = tmp.Write("tiny.com", abExit, sizeof(abExit));

    OwnedFace dos, fromCom;
    CaptureDosFace(&dos.face);
    ASSERT_EQ(ZV_OK, LoadItemFace(NULL, com.c_str(), tmp.Path().c_str(), 0, &fromCom.face, NULL));
    ASSERT_EQ(dos.face.cbBits, fromCom.face.cbBits);
    EXPECT_EQ(0, memcmp(dos.face.lpBits, fromCom.face.lpBits, dos.face.cbBits));

    // The icon handed out is the caller's: destroying it leaves the module's own icon.
    HICON hIcon = LoadItemIcon(com.c_str(), tmp.Path().c_str(), 0);
    ASSERT_NE(nullptr, hIcon);
    HICON hShared = LoadIconA(App.hModule, "DOSAPPICON");
    EXPECT_NE(hShared, hIcon);
    EXPECT_TRUE(DestroyIcon(hIcon));
    EXPECT_TRUE(IsValidIcon(hShared));
}

TEST_F(FaceTest, DocumentOfDosProgramGetsDosIcon)
{
    TempFolder tmp;
    const BYTE abExit[] = {0xB8, 0x00, 0x4C, 0xCD, 0x21};
    std::string com = tmp.Write("tiny.com", abExit, sizeof(abExit));
    std::string doc = tmp.Write("letter.zvdos", "a document for the MS-DOS program\r\n");
    FileAssociation assoc("zvdos", com, doc);
    ASSERT_TRUE(assoc.Ok()) << "FindExecutableA named \"" << assoc.Found() << "\"";

    OwnedFace dos, fromDoc;
    CaptureDosFace(&dos.face);
    ASSERT_EQ(ZV_OK, LoadItemFace(NULL, doc.c_str(), tmp.Path().c_str(), 0, &fromDoc.face, NULL));
    ASSERT_EQ(dos.face.cbBits, fromDoc.face.cbBits);
    EXPECT_EQ(0, memcmp(dos.face.lpBits, fromDoc.face.lpBits, dos.face.cbBits));
}

// ---- Faces of windows ----------------------------------------------------------------

HICON g_hDragIcon;

LRESULT CALLBACK DragIconWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_QUERYDRAGICON)
        return (LRESULT)g_hDragIcon;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

struct WindowFaceCase {
    const char* lpName;
    bool fClassIcon;
    bool fDragIcon;
    int nIndex;
    ZVSTATUS nExpected;
};

const WindowFaceCase kWindowFaces[] = {
    {"class icon", true, false, 0, ZV_OK},
    {"class icon before the drag icon", true, true, 0, ZV_OK},
    {"drag icon only", false, true, 0, ZV_OK},
    {"neither: a fallback icon", false, false, 0, ZV_OK},
    {"spacer", true, true, -1, ZV_NO_ICON},
    {"spacer in 16 bits", true, true, 65535, ZV_NO_ICON},
};

TEST_F(FaceTest, WindowFaces)
{
    const DWORD quadClass[4] = {kRed, kGreen, kBlue, kYellow};
    const DWORD quadDrag[4] = {kYellow, kBlue, kGreen, kRed};
    HICON hClassIcon = CreateQuadrantIcon(quadClass);
    HICON hDragIcon = CreateQuadrantIcon(quadDrag);
    ASSERT_NE(nullptr, hClassIcon);
    ASSERT_NE(nullptr, hDragIcon);

    for (const WindowFaceCase& c : kWindowFaces) {
        SCOPED_TRACE(c.lpName);
        g_hDragIcon = c.fDragIcon ? hDragIcon : NULL;
        WNDCLASSA wc;
        ZeroMemory(&wc, sizeof(wc));
        wc.lpfnWndProc = DragIconWndProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.hIcon = c.fClassIcon ? hClassIcon : NULL;
        wc.lpszClassName = "ZvFaceTarget";
        ASSERT_NE(0, RegisterClassA(&wc));
        HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "target", WS_POPUP, 0, 0, 10, 10, NULL,
                                    NULL, wc.hInstance, NULL);
        ASSERT_NE(nullptr, hwnd);

        OwnedFace f;
        EXPECT_EQ(c.nExpected, LoadItemFace(NULL, m_exe.c_str(), NULL, c.nIndex, &f.face, hwnd));
        if (c.nExpected == ZV_OK && (c.fClassIcon || c.fDragIcon))
            EXPECT_TRUE(SamePixels(IconOnGrey(c.fClassIcon ? hClassIcon : hDragIcon),
                                   FacePixels(f.face, 32), 32));
        else if (c.nExpected == ZV_OK)
            EXPECT_FALSE(IsEmptyFace(f.face));
        else
            EXPECT_TRUE(IsEmptyFace(f.face));

        DestroyWindow(hwnd);
        UnregisterClassA(wc.lpszClassName, wc.hInstance);
        EXPECT_TRUE(IsValidIcon(hClassIcon)) << "the window's icon was destroyed";
        EXPECT_TRUE(IsValidIcon(hDragIcon)) << "the window's icon was destroyed";
    }
    g_hDragIcon = NULL;
    DestroyIcon(hClassIcon);
    DestroyIcon(hDragIcon);
}

// ---- Drawing -------------------------------------------------------------------------

// A face drawn at half size keeps each quadrant's colour in its 8x8 corner, lands where asked
// and leaves the rest of the DC alone; at full size it is the icon pixel for pixel.
TEST_F(FaceTest, DrawFaceStretches)
{
    const DWORD quad[4] = {kRed, kGreen, kBlue, kYellow};
    HICON hIcon = CreateQuadrantIcon(quad);
    ASSERT_NE(nullptr, hIcon);
    OwnedFace f;
    ASSERT_EQ(ZV_OK, CaptureFace(hIcon, &f.face));

    Canvas c(40, 40, kSentinel);
    ASSERT_TRUE(c.Ok());
    DrawFace(c.hdc, 5, 7, 16, &f.face);
    for (int q = 0; q < 4; q++) {
        SCOPED_TRACE(q);
        EXPECT_TRUE(AllPixels(c, 5 + (q % 2) * 8, 7 + (q / 2) * 8, 8, 8, quad[q]));
    }
    EXPECT_TRUE(AllPixels(c, 0, 0, 40, 7, kSentinel));
    EXPECT_TRUE(AllPixels(c, 0, 23, 40, 17, kSentinel));
    EXPECT_TRUE(AllPixels(c, 0, 7, 5, 16, kSentinel));
    EXPECT_TRUE(AllPixels(c, 21, 7, 19, 16, kSentinel));

    EXPECT_TRUE(SamePixels(IconOnGrey(hIcon), FacePixels(f.face, 32), 32));
    DestroyIcon(hIcon);
}

TEST_F(FaceTest, DrawFaceOfEmptyFaceDrawsNothing)
{
    OwnedFace f;
    Canvas c(32, 32, kSentinel);
    DrawFace(c.hdc, 0, 0, 32, &f.face);
    EXPECT_TRUE(AllPixels(c, 0, 0, 32, 32, kSentinel));
}

// The size previews of the dialogs (the settings' icon page, the item dialogs' size picker)
// show the whole icon at every DPI: at the screen's own DPI, where the system's icon size is
// scaled too (tests/e2e/dpi.sh runs this test on a 144-DPI screen), and at 144 on this one.
// Entry n is the icon Dpx(n) pixels square; each quadrant of a four-colour icon keeps its
// quarter, apart from a pixel either side of the middle lines, where rounding may fall.
TEST_F(FaceTest, SizePreviewsShowTheWholeIconAtTheScreensDpi)
{
    const DWORD quad[4] = {kRed, kGreen, kBlue, kYellow};
    HICON hIcon = CreateQuadrantIcon(quad);
    ASSERT_NE(nullptr, hIcon);
    HDC hdcScreen = GetDC(NULL);
    int nScreenDpi = GetDeviceCaps(hdcScreen, LOGPIXELSX);
    ReleaseDC(NULL, hdcScreen);
    std::vector<int> dpis = {nScreenDpi};
    if (nScreenDpi != 144)
        dpis.push_back(144);
    for (int nDpi : dpis) {
        SetBarDpi(nDpi);
        RenewFacesForDpi();
        for (int n : {32, 24, 16}) {
            int nSize = Dpx(n);
            SCOPED_TRACE(testing::Message() << nDpi << " DPI (screen " << nScreenDpi
                                            << ", system icons " << GetSystemMetrics(SM_CXICON)
                                            << "), entry " << n << ", " << nSize << " pixels");
            Canvas c(nSize + 8, nSize + 8, kSentinel);
            DRAWITEMSTRUCT dis;
            ZeroMemory(&dis, sizeof(dis));
            dis.CtlType = ODT_LISTBOX;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemData = (ULONG_PTR)n;
            dis.hDC = c.hdc;
            SetRect(&dis.rcItem, 0, 0, nSize, nSize);
            DrawSizeEntry(NULL, &dis, hIcon);
            int nHalf = nSize / 2, nWrong = 0;
            std::ostringstream os;
            for (int y = 0; y < nSize; y++)
                for (int x = 0; x < nSize; x++) {
                    if (abs(x - nHalf) <= 1 || abs(y - nHalf) <= 1)
                        continue;
                    DWORD want = quad[(x < nHalf ? 0 : 1) + (y < nHalf ? 0 : 2)];
                    if (c.Pixel(x, y) != want && nWrong++ < 4)
                        os << std::hex << " (" << std::dec << x << "," << y << ") " << std::hex
                           << c.Pixel(x, y) << " not " << want << ";";
                }
            EXPECT_EQ(0, nWrong) << "pixels off their quadrant:" << os.str();
            EXPECT_TRUE(AllPixels(c, nSize, 0, 8, nSize + 8, kSentinel));
            EXPECT_TRUE(AllPixels(c, 0, nSize, nSize, 8, kSentinel));
        }
    }
    SetBarDpi(0);
    RenewFacesForDpi();
    DestroyIcon(hIcon);
}

// Left half transparent, right half red and green.
TEST_F(FaceTest, DrawIconSizedTransparency)
{
    const DWORD quad[4] = {~0u, kRed, ~0u, kGreen};
    HICON hIcon = CreateQuadrantIcon(quad);
    ASSERT_NE(nullptr, hIcon);

    {
        SCOPED_TRACE("32: drawn over the background");
        Canvas c(40, 40, kSentinel);
        EXPECT_EQ(ZV_OK, DrawIconSized(c.hdc, 4, 4, 32, hIcon));
        EXPECT_TRUE(AllPixels(c, 4, 4, 16, 32, kSentinel));
        EXPECT_TRUE(AllPixels(c, 20, 4, 16, 16, kRed));
        EXPECT_TRUE(AllPixels(c, 20, 20, 16, 16, kGreen));
    }
    {
        SCOPED_TRACE("16: stretched from the light grey face");
        Canvas c(40, 40, kSentinel);
        EXPECT_EQ(ZV_OK, DrawIconSized(c.hdc, 4, 4, 16, hIcon));
        EXPECT_TRUE(AllPixels(c, 4, 4, 8, 16, kLightGrey));
        EXPECT_TRUE(AllPixels(c, 12, 4, 8, 8, kRed));
        EXPECT_TRUE(AllPixels(c, 12, 12, 8, 8, kGreen));
        EXPECT_TRUE(AllPixels(c, 20, 0, 20, 40, kSentinel));
        EXPECT_TRUE(AllPixels(c, 0, 20, 40, 20, kSentinel));
    }
    for (int nSize : {32, 16}) {
        SCOPED_TRACE(testing::Message() << "no icon at " << nSize << ": nothing drawn");
        Canvas c(40, 40, kSentinel);
        EXPECT_EQ(ZV_NO_ICON, DrawIconSized(c.hdc, 4, 4, nSize, NULL));
        EXPECT_TRUE(AllPixels(c, 0, 0, 40, 40, kSentinel));
    }
    DestroyIcon(hIcon);
}

// ---- Copying and freeing -------------------------------------------------------------

TEST_F(FaceTest, CopyFaceIsIndependent)
{
    const DWORD quad[4] = {kRed, kGreen, kBlue, kYellow};
    HICON hIcon = CreateQuadrantIcon(quad);
    ASSERT_NE(nullptr, hIcon);
    OwnedFace src, dest;
    ASSERT_EQ(ZV_OK, CaptureFace(hIcon, &src.face));
    std::vector<BYTE> original(src.face.lpBits, src.face.lpBits + src.face.cbBits);

    ASSERT_EQ(ZV_OK, CopyFace(&dest.face, &src.face));
    EXPECT_NE(src.face.hBits, dest.face.hBits);
    EXPECT_NE(src.face.lpBits, dest.face.lpBits);
    EXPECT_EQ(src.face.cbBits, dest.face.cbBits);
    EXPECT_EQ(src.face.nWidth, dest.face.nWidth);
    EXPECT_EQ(src.face.nHeight, dest.face.nHeight);
    EXPECT_EQ(src.face.nPlanes, dest.face.nPlanes);
    EXPECT_EQ(src.face.nBitsPixel, dest.face.nBitsPixel);
    EXPECT_GE(GlobalSize(dest.face.hBits), dest.face.cbBits + 1);
    ASSERT_EQ(original.size(), dest.face.cbBits);
    EXPECT_EQ(0, memcmp(original.data(), dest.face.lpBits, dest.face.cbBits));

    FreeFace(&src.face);
    EXPECT_TRUE(IsEmptyFace(src.face));
    EXPECT_EQ(0, memcmp(original.data(), dest.face.lpBits, dest.face.cbBits));
    EXPECT_TRUE(SamePixels(IconOnGrey(hIcon), FacePixels(dest.face, 32), 32));
    DestroyIcon(hIcon);

    // An empty source empties the destination.
    EXPECT_EQ(ZV_OK, CopyFace(&dest.face, &src.face));
    EXPECT_TRUE(IsEmptyFace(dest.face));
}

TEST_F(FaceTest, FreeFaceEmptiesAndIsHarmlessTwice)
{
    OwnedFace f;
    FreeFace(&f.face);
    EXPECT_TRUE(IsEmptyFace(f.face));
    ASSERT_EQ(ZV_OK, LoadItemFace(NULL, m_exe.c_str(), NULL, 0, &f.face, NULL));
    EXPECT_FALSE(IsEmptyFace(f.face));
    FreeFace(&f.face);
    EXPECT_TRUE(IsEmptyFace(f.face));
    FreeFace(&f.face);
    EXPECT_TRUE(IsEmptyFace(f.face));
}

// A second capture replaces the bits of the first; nothing of the first shows through the
// transparent part of the second.
TEST_F(FaceTest, CaptureReplacesFace)
{
    const DWORD quadA[4] = {kRed, kRed, kRed, kRed};
    const DWORD quadB[4] = {kBlue, ~0u, kBlue, kBlue};
    HICON hA = CreateQuadrantIcon(quadA), hB = CreateQuadrantIcon(quadB);
    ASSERT_NE(nullptr, hA);
    ASSERT_NE(nullptr, hB);
    OwnedFace f;
    ASSERT_EQ(ZV_OK, CaptureFace(hA, &f.face));
    ASSERT_EQ(ZV_OK, CaptureFace(hB, &f.face));
    std::vector<DWORD> pixels = FacePixels(f.face, 32);
    EXPECT_EQ(kLightGrey, pixels[4 * 32 + 20]);
    EXPECT_TRUE(SamePixels(IconOnGrey(hB), pixels, 32));

    // A capture that fails, with an icon in hand, leaves the face it had.
    HBITMAP hbmFace = App.hbmIconFace;
    App.hbmIconFace = NULL;
    EXPECT_NE(ZV_OK, CaptureFace(hA, &f.face));
    App.hbmIconFace = hbmFace;
    ASSERT_FALSE(IsEmptyFace(f.face));
    EXPECT_TRUE(SamePixels(IconOnGrey(hB), FacePixels(f.face, 32), 32));
    EXPECT_NE(ZV_OK, CaptureFace(NULL, &f.face));
    EXPECT_TRUE(SamePixels(IconOnGrey(hB), FacePixels(f.face, 32), 32));
    DestroyIcon(hA);
    DestroyIcon(hB);
}

// ---- GDI balance ---------------------------------------------------------------------

// After drawing, the DC has the objects it had before, its stretch mode is kept, and
// "ICONFACE" is free to be selected elsewhere.
TEST_F(FaceTest, DrawingRestoresTheDC)
{
    const DWORD quad[4] = {kRed, ~0u, kBlue, kYellow};
    HICON hIcon = CreateQuadrantIcon(quad);
    ASSERT_NE(nullptr, hIcon);
    OwnedFace f;
    ASSERT_EQ(ZV_OK, CaptureFace(hIcon, &f.face));

    Canvas c(64, 64, kSentinel);
    HBRUSH hbr = CreateSolidBrush(RGB(1, 2, 3));
    HPEN hpen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    HGDIOBJ hbrOld = SelectObject(c.hdc, hbr);
    HGDIOBJ hpenOld = SelectObject(c.hdc, hpen);
    SetStretchBltMode(c.hdc, HALFTONE);

    const struct {
        const char* lpName;
        std::function<void()> draw;
    } kDraws[] = {
        {"DrawFace 32", [&] { DrawFace(c.hdc, 0, 0, 32, &f.face); }},
        {"DrawFace 16", [&] { DrawFace(c.hdc, 0, 0, 16, &f.face); }},
        {"DrawIconSized 32", [&] { DrawIconSized(c.hdc, 0, 0, 32, hIcon); }},
        {"DrawIconSized 20", [&] { DrawIconSized(c.hdc, 0, 0, 20, hIcon); }},
        {"CaptureFace", [&] { CaptureFace(hIcon, &f.face); }},
    };
    for (const auto& d : kDraws) {
        SCOPED_TRACE(d.lpName);
        d.draw();
        EXPECT_EQ(c.Bitmap(), GetCurrentObject(c.hdc, OBJ_BITMAP));
        EXPECT_EQ(hbr, GetCurrentObject(c.hdc, OBJ_BRUSH));
        EXPECT_EQ(hpen, GetCurrentObject(c.hdc, OBJ_PEN));
        EXPECT_EQ(HALFTONE, GetStretchBltMode(c.hdc));
        // A bitmap can be selected into one DC at a time.
        HDC hdcOther = CreateCompatibleDC(NULL);
        HGDIOBJ hbmPrev = SelectObject(hdcOther, App.hbmIconFace);
        EXPECT_NE(nullptr, hbmPrev) << "ICONFACE is still selected somewhere";
        if (hbmPrev != NULL)
            SelectObject(hdcOther, hbmPrev);
        DeleteDC(hdcOther);
    }

    SelectObject(c.hdc, hbrOld);
    SelectObject(c.hdc, hpenOld);
    DeleteObject(hbr);
    DeleteObject(hpen);
    DestroyIcon(hIcon);
}

// ---- The icon list of the item dialogs -------------------------------------------------

struct PreviewCase {
    const char* lpName;
    UINT itemAction;
    UINT itemState;
    int nSysColor;              // background expected; -1: nothing drawn
};

const PreviewCase kPreviews[] = {
    {"entire, selected", ODA_DRAWENTIRE, ODS_SELECTED, COLOR_HIGHLIGHT},
    {"entire, not selected", ODA_DRAWENTIRE, 0, COLOR_WINDOW},
    {"selection change", ODA_SELECT, ODS_SELECTED, COLOR_HIGHLIGHT},
    {"focus only", ODA_FOCUS, ODS_SELECTED | ODS_FOCUS, -1},
};

TEST_F(FaceTest, IconListEntry)
{
    HICON hIcon = LoadItemIcon(m_exe.c_str(), NULL, 0);
    ASSERT_NE(nullptr, hIcon);
    for (const PreviewCase& pc : kPreviews) {
        SCOPED_TRACE(pc.lpName);
        Canvas c(60, 40, kSentinel);
        DRAWITEMSTRUCT dis;
        ZeroMemory(&dis, sizeof(dis));
        dis.CtlType = ODT_LISTBOX;
        dis.itemID = 7;                         // the entry's data names the icon, not its place
        dis.itemData = 0;
        dis.itemAction = pc.itemAction;
        dis.itemState = pc.itemState;
        dis.hDC = c.hdc;
        SetRect(&dis.rcItem, 4, 2, 52, 38);     // 48 wide: the icon goes at x = 4 + 8
        DrawIconPreview(NULL, "", NULL, m_exe.c_str(), &dis, 0);

        if (pc.nSysColor < 0) {
            EXPECT_TRUE(AllPixels(c, 0, 0, 60, 40, kSentinel));
            continue;
        }
        DWORD bk = PixelOf(GetSysColor(pc.nSysColor));
        EXPECT_TRUE(AllPixels(c, 4, 34, 48, 4, bk));
        EXPECT_TRUE(AllPixels(c, 4, 2, 8, 32, bk));
        EXPECT_TRUE(AllPixels(c, 44, 2, 8, 32, bk));
        EXPECT_TRUE(AllPixels(c, 52, 0, 8, 40, kSentinel));
        Canvas expected(32, 32, bk);
        DrawIcon(expected.hdc, 0, 0, hIcon);
        EXPECT_TRUE(SamePixels(expected.Pixels(), c.Pixels(12, 2, 32, 32), 32));
    }
    DestroyIcon(hIcon);
}

}  // namespace

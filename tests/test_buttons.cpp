// What the item buttons do beyond a click: their menus and what the menus' commands do,
// dragging with Alt, Ctrl or the move command, a drag put back with Escape, and the
// double-click mode. Real bar and button windows; the cursor is placed with SetCursorPos and
// the button events are sent as the mouse would bring them.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "services/addins/addins.h"
#include "views/ui/ui.h"
#include "resource.h"
#include "testutil.h"
#include <string>
#include <vector>

namespace {

// The descriptions of Section<s+1>'s items as the file holds them now (read as any program
// reads it, no save asked for).
std::string FileComments(WORD s)
{
    std::string out, section = "Section" + std::to_string(s + 1);
    for (int i = 0; i < 64; i++) {
        std::string v = IniValue(section.c_str(), ("ITEM" + std::to_string(i)).c_str());
        if (v == "!" || v == "<missing>")
            break;
        size_t a = v.find(','), b = v.find(',', a + 1), c = v.find(',', b + 1);
        out += std::string(out.empty() ? "" : " ") + v.substr(b + 1, c - b - 1);
    }
    return out;
}

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        ResetButtonProc();
        DeleteIni();
        ASSERT_TRUE(OpenBarForTests());
        PlaceBar();
        ReopenIni();
        exe = BinDir() + "\\ZORUVU.EXE";
        notepad = "C:\\windows\\notepad.exe";
    }
    void TearDown() override
    {
        SetKeys(false, false);
        if (GetCapture() != NULL)
            ReleaseCapture();
        ResetButtonProc();
        CloseBarForTests();
        CloseAppForItems();
        DeleteIni();
    }
    static void SetKeys(bool alt, bool ctrl)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_MENU] = alt ? 0x80 : 0;
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    // Programs with distinct comments ("0", "1", ...) in the section, shown.
    void Fill(WORD s, int n)
    {
        for (int i = 0; i < n; i++) {
            std::string com = std::to_string(i);
            ITEMDEF def = ProgramDef(i % 2 ? notepad.c_str() : exe.c_str(), com.c_str());
            ASSERT_EQ(ZV_OK, AddItem(s, &def));
        }
    }
    void Show(WORD s)
    {
        Settings.wCurrentSection = s;
        RebuildButtons();
    }
    // The comments of a section's items in list order.
    static std::string Comments(WORD s)
    {
        std::string out;
        for (ITEM* p = GetFirstItem(s); p; p = p->lpNext)
            out += std::string(out.empty() ? "" : " ") + ItemText(p->texts.szCom);
        return out;
    }
    // The descriptions of Section<s+1>'s items as the next save writes them, "" when none.
    static std::string SavedComments(WORD s)
    {
        EXPECT_EQ(ZV_OK, SaveIniNow());
        return FileComments(s);
    }
    static HWND Button(WORD i) { return GetButtonView(i)->hwnd; }
    // The middle of a button on the screen, moved by dy.
    static POINT ScreenPoint(WORD i, int dy = 0)
    {
        const RECT& rc = GetButtonRects()[i];
        POINT pt = { (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 + dy };
        ClientToScreen(App.hwndBar, &pt);
        return pt;
    }
    static void MoveTo(HWND hwnd, POINT pt)
    {
        SetCursorPos(pt.x, pt.y);
        POINT ptClient = pt;
        ScreenToClient(hwnd, &ptClient);
        SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(ptClient.x, ptClient.y));
    }
    static void Press(HWND hwnd, UINT msg, WPARAM keys = 0)
    {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        SendMessageA(hwnd, msg, keys, MAKELPARAM(pt.x, pt.y));
    }
    // A drag from the middle of button `from`, pressed with the keys held, released dy below
    // button `to`'s middle: the button's top then lands dy below `to`'s top.
    void Drag(WORD from, WORD to, bool alt, bool ctrl, int dy = 4)
    {
        SetCursorPos(ScreenPoint(from).x, ScreenPoint(from).y);
        SetKeys(alt, ctrl);
        Press(Button(from), WM_LBUTTONDOWN, MK_LBUTTON | (ctrl ? MK_CONTROL : 0));
        SetKeys(false, false);
        HWND hwndCaptured = GetCapture();
        POINT target = ScreenPoint(to, dy);
        if (hwndCaptured != NULL) {
            MoveTo(hwndCaptured, target);
            SetCursorPos(target.x, target.y);
            Press(hwndCaptured, WM_LBUTTONUP);
        }
    }
    // The right-button menu of button i, read while shown.
    SeenMenu Menu(WORD i, const std::vector<UINT>& commands)
    {
        HWND hwnd = Button(i);
        return ReadPopupMenu([hwnd] { SendMessageA(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5)); },
                             commands);
    }
    CreateCounter creates;
    std::string exe, notepad;
};

const std::vector<UINT> kButtonCommands = {
    IDM_BTN_RUN, IDM_BTN_MOVE, IDM_BTN_COPY, IDM_BTN_DELETE, IDM_BTN_PROPERTIES, IDM_BTN_RUNPARAM,
    IDM_BTN_MOVETO1, IDM_BTN_MOVETO2, IDM_BTN_MOVETO3, IDM_BTN_MOVETO4, IDM_BTN_COPYTO1,
    IDM_BTN_COPYTO2, IDM_BTN_COPYTO3, IDM_BTN_COPYTO4, IDM_TASK_ACTIVATE, IDM_TASK_CLOSE,
    IDM_ADDIN_PROPERTIES,
};

bool Greyed(const SeenMenu& m, UINT cmd) { return m.states.at(cmd) != (UINT)-1 && (m.states.at(cmd) & MF_GRAYED); }
bool Has(const SeenMenu& m, UINT cmd) { return m.states.at(cmd) != (UINT)-1; }

// Where a dragged button goes, by the height the pointer lets it go at (bar client
// coordinates): each button's place is read from the rectangles handed in.
TEST(ButtonDrop, ThePlaceFollowsTheHeight)
{
    ResetItemStore();
    // Four 37-pixel buttons from y 35, sharing a row: tops 35, 71, 107, 143; middles 53, 89,
    // 125, 161.
    RECT rects[ZV_SECTION_ITEMS] = {};
    for (int i = 0; i < 4; i++)
        SetRect(&rects[i], 1, 35 + 36 * i, 38, 35 + 36 * i + 37);
    struct Case { WORD index; int y; BOOL moves; std::vector<int> order; } cases[] = {
        { 1, 71, FALSE, { 0, 1, 2, 3 } },    // over its own place (top)
        { 1, 108, FALSE, { 0, 1, 2, 3 } },   // ... and bottom edge
        { 0, 170, TRUE, { 1, 2, 3, 0 } },    // the lower half of the last: after it
        { 0, 400, TRUE, { 1, 2, 3, 0 } },    // below every button: last
        { 0, 150, TRUE, { 1, 2, 0, 3 } },    // the upper half of the last: before it
        { 0, 130, TRUE, { 1, 2, 0, 3 } },    // the lower half of the third: after it
        { 0, 110, TRUE, { 1, 0, 2, 3 } },    // the upper half of the third: before it
        { 3, 80, TRUE, { 0, 3, 1, 2 } },     // going up, the upper half of the second
        { 3, 95, TRUE, { 0, 1, 3, 2 } },     // ... its lower half: after it
        { 3, 40, TRUE, { 3, 0, 1, 2 } },     // the upper half of the first: first
        { 1, 50, TRUE, { 1, 0, 2, 3 } },     // the second, over the first's upper half
        { 2, 10, TRUE, { 2, 0, 1, 3 } },     // above everything: first
        { 1, 60, FALSE, { 0, 1, 2, 3 } },    // the first's lower half: where it stands
        { 2, 100, FALSE, { 0, 1, 2, 3 } },   // the second's lower half: where it stands
        { 0, 35, FALSE, { 0, 1, 2, 3 } },    // the first, on its own top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.index << " to " << c.y);
        ResetItemStore();
        for (int i = 0; i < 4; i++) {
            ITEMDEF spacer = SpacerDef();
            ASSERT_EQ(ZV_OK, AddItem(2, &spacer));
        }
        ITEM* lpAnchor = NULL;
        EXPECT_EQ(c.moves, FindDropPlace(2, c.index, c.y, rects, &lpAnchor));
        if (c.moves)
            MoveItem(lpAnchor, GetUsedItem(2, c.index));
        EXPECT_EQ(c.order, ItemOrder(2));
    }
    ResetItemStore();
    ITEMDEF spacer = SpacerDef();
    ASSERT_EQ(ZV_OK, AddItem(2, &spacer));
    ITEM* lpAnchor = NULL;
    EXPECT_FALSE(FindDropPlace(2, 0, 300, rects, &lpAnchor)) << "the only item";
    EXPECT_FALSE(FindDropPlace(2, 5, 300, rects, &lpAnchor)) << "no item there";
    ResetItemStore();
}

TEST_F(ButtonTest, EachSectionAndItemHasItsMenu)
{
    ITEMDEF spacer = SpacerDef(), addIn = AddInDef("C:\\addins\\clock.kpx");
    Fill(2, 1);
    ASSERT_EQ(ZV_OK, AddItem(2, &spacer));
    ASSERT_EQ(ZV_OK, AddItem(2, &addIn));
    Fill(ZV_HISTORY_SECTION, 1);
    Fill(ZV_TASK_SECTION, 1);

    Show(2);
    SeenMenu program = Menu(0, kButtonCommands);
    ASSERT_TRUE(program.shown);
    EXPECT_TRUE(Has(program, IDM_BTN_DELETE) && Has(program, IDM_BTN_PROPERTIES)) << "IconPopupMNU";
    EXPECT_FALSE(Greyed(program, IDM_BTN_RUN));
    EXPECT_TRUE(Greyed(program, IDM_BTN_MOVETO3)) << "its own section";
    EXPECT_TRUE(Greyed(program, IDM_BTN_COPYTO3));
    for (UINT cmd : { IDM_BTN_MOVETO1, IDM_BTN_MOVETO2, IDM_BTN_MOVETO4, IDM_BTN_COPYTO1 })
        EXPECT_FALSE(Greyed(program, cmd)) << cmd;

    SeenMenu gap = Menu(1, kButtonCommands);
    for (UINT cmd : { IDM_BTN_RUN, IDM_BTN_PROPERTIES, IDM_BTN_RUNPARAM })
        EXPECT_TRUE(Greyed(gap, cmd)) << "a spacer: " << cmd;
    EXPECT_FALSE(Greyed(gap, IDM_BTN_DELETE));

    SeenMenu addin = Menu(2, kButtonCommands);
    ASSERT_TRUE(addin.shown);
    EXPECT_TRUE(Has(addin, IDM_BTN_MOVE)) << "AddInPopupMNU";
    EXPECT_TRUE(Has(addin, IDM_ADDIN_PROPERTIES)) << "not loaded: its entry stays, to see what it is";

    Show(ZV_HISTORY_SECTION);
    SeenMenu history = Menu(GetItemIndex(GetFirstItem(ZV_HISTORY_SECTION)), kButtonCommands);
    ASSERT_TRUE(history.shown);
    EXPECT_FALSE(Has(history, IDM_BTN_DELETE) && Has(history, IDM_TASK_CLOSE));
    EXPECT_TRUE(Has(history, IDM_BTN_RUN)) << "HistIconPopupMNU";

    Show(ZV_TASK_SECTION);
    SeenMenu task = Menu(GetItemIndex(GetFirstItem(ZV_TASK_SECTION)), kButtonCommands);
    ASSERT_TRUE(task.shown);
    EXPECT_TRUE(Has(task, IDM_TASK_ACTIVATE) && Has(task, IDM_TASK_CLOSE)) << "TaskIconPopupMNU";
    for (UINT cmd : { IDM_BTN_COPYTO1, IDM_BTN_COPYTO2, IDM_BTN_COPYTO3, IDM_BTN_COPYTO4 })
        EXPECT_TRUE(Has(task, cmd) && !Greyed(task, cmd)) << "a task can be copied to " << cmd;

    // Without the right button flag: no menu.
    HWND hwnd = Button(GetItemIndex(GetFirstItem(ZV_TASK_SECTION)));
    EXPECT_FALSE(ReadPopupMenu([hwnd] { SendMessageA(hwnd, WM_RBUTTONDOWN, 0, 0); }, {}).shown);
}

// An active add-in's own entries go before 2114, in order, an empty text as a line; 2114
// stays when the add-in has properties. The add-in is the recorder of tests/addins, loaded by
// the add-in host as the bar loads any add-in.
TEST_F(ButtonTest, AnAddInsMenuHasItsEntries)
{
    std::string file = BinDir() + "\\zvrec.kpx";
    ITEMDEF addIn = AddInDef(file.c_str());
    addIn.texts.szParam = "menus=3 blank=1 props=1";
    ASSERT_EQ(ZV_OK, AddItem(0, &addIn));
    Show(0);
    ASSERT_NE((HMODULE)NULL, AddInBinding(GetFirstItem(0)).hModule);
    SeenMenu menu = Menu(0, kButtonCommands);
    ASSERT_TRUE(menu.shown);
    std::vector<std::pair<UINT, std::string>> tail(menu.entries.end() - 4, menu.entries.end());
    EXPECT_EQ((std::vector<std::pair<UINT, std::string>>{
                  { IDM_ADDIN_FIRST, "Entry 0" }, { 0, "" }, { IDM_ADDIN_FIRST + 2, "Entry 2" },
                  { IDM_ADDIN_PROPERTIES, tail[3].second } }),
              tail);
}

TEST_F(ButtonTest, AltDragMovesAButtonAndSavesTheOrder)
{
    Fill(0, 4);
    Show(0);
    int nQuarter = (GetButtonRects()[0].bottom - GetButtonRects()[0].top) / 4;
    Drag(0, 2, true, false, nQuarter);
    EXPECT_EQ((HWND)NULL, GetCapture());
    EXPECT_EQ("1 2 0 3", Comments(0)) << "over the lower half of a button: after it";
    EXPECT_EQ("1 2 0 3", SavedComments(0)) << "written at once";
    EXPECT_EQ(0, creates.Count()) << "a drag starts nothing";
}

// Let go over the upper half of a button, the moved one goes before it: the first place is
// had by letting go over the first button.
TEST_F(ButtonTest, AltDragOverTheUpperHalfPlacesBefore)
{
    Fill(0, 4);
    Show(0);
    int nQuarter = (GetButtonRects()[0].bottom - GetButtonRects()[0].top) / 4;
    Drag(2, 0, true, false, -nQuarter);
    EXPECT_EQ("2 0 1 3", Comments(0)) << "over the first button's upper half: first";
    EXPECT_EQ("2 0 1 3", SavedComments(0));
    Drag(2, 3, true, false, -nQuarter);
    EXPECT_EQ("0 1 2 3", Comments(0)) << "over the upper half of the last: before it";
    EXPECT_EQ(0, creates.Count());
}

// The title of the first dialog of this thread that shows, which is then cancelled.
std::string g_seenDialog;
void CALLBACK CancelSeenDialog(HWND, UINT, UINT_PTR, DWORD)
{
    HWND hDlg = FindThreadDialog(false);
    if (hDlg == NULL || !g_seenDialog.empty())
        return;
    char szTitle[128] = "";
    GetWindowTextA(hDlg, szTitle, sizeof(szTitle));
    g_seenDialog = szTitle[0] ? szTitle : "(untitled)";
    PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
}

// An Alt press released where it was pressed is an Alt click: the item's properties open
// and the order stays; released elsewhere it stays a move.
TEST_F(ButtonTest, AltClickInPlaceOpensThePropertiesInsteadOfMoving)
{
    char szEdit[128] = "";
    LoadStringA(App.hModule, IDS_PROP_TITLE_EDIT, szEdit, sizeof(szEdit));
    Fill(0, 3);
    Show(0);
    g_seenDialog.clear();
    UINT_PTR idTimer = SetTimer(NULL, 0, 50, CancelSeenDialog);
    Drag(1, 1, true, false, 0);
    KillTimer(NULL, idTimer);
    EXPECT_EQ(szEdit, g_seenDialog) << "an Alt click opens the item's properties";
    EXPECT_EQ((HWND)NULL, GetCapture());
    EXPECT_EQ("0 1 2", Comments(0));
    EXPECT_EQ(0, creates.Count()) << "an Alt click starts nothing";

    g_seenDialog.clear();
    idTimer = SetTimer(NULL, 0, 50, CancelSeenDialog);
    Drag(1, 2, true, false);
    PumpUntil([] { return !g_seenDialog.empty(); }, 300);
    KillTimer(NULL, idTimer);
    EXPECT_EQ("", g_seenDialog) << "a real Alt drag opens nothing";
    EXPECT_EQ("0 2 1", Comments(0));
}

TEST_F(ButtonTest, CtrlDragCopiesWhereItIsDropped)
{
    Fill(1, 3);
    Show(1);
    Drag(2, 0, false, true, -4);
    EXPECT_EQ("2 0 1 2", Comments(1)) << "the copy went above the first";
    EXPECT_EQ("2 0 1 2", SavedComments(1));
    EXPECT_EQ(0, creates.Count());
}

TEST_F(ButtonTest, AltAndCtrlDoNothingInTheHistoryAndTasksAndARefusedCopyNeither)
{
    for (WORD s : { (WORD)ZV_HISTORY_SECTION, (WORD)ZV_TASK_SECTION }) {
        SCOPED_TRACE(s);
        ResetItemStore();
        Fill(s, 3);
        Show(s);
        for (bool alt : { true, false }) {
            Drag(0, 2, alt, !alt);
            EXPECT_EQ((HWND)NULL, GetCapture());
            EXPECT_EQ("0 1 2", Comments(s));
        }
    }
    ResetItemStore();
    Fill(3, 64);
    Show(3);
    std::string before = Comments(3);
    BeepCounter beeps;
    Drag(5, 0, false, true);
    EXPECT_EQ(1, beeps.Count()) << "a full section";
    EXPECT_EQ((HWND)NULL, GetCapture()) << "no drag";
    EXPECT_EQ(before, Comments(3));
    EXPECT_FALSE(IniExists());
    EXPECT_EQ(0, creates.Count());
}

// Escape, or another window taking the capture, puts the button back and writes nothing; a
// copy made for the drag goes again.
TEST_F(ButtonTest, ADragCanBeCancelled)
{
    Fill(0, 3);
    Show(0);
    RECT rcBefore = GetButtonRects()[0];
    struct Case { const char* how; bool ctrl; bool escape; UINT key; } cases[] = {
        { "Alt, Escape", false, true, WM_KEYDOWN }, { "Ctrl, Escape", true, true, WM_KEYDOWN },
        { "Alt still held, Escape", false, true, WM_SYSKEYDOWN },
        { "Alt, capture lost", false, false, 0 }, { "Ctrl, capture lost", true, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SetCursorPos(ScreenPoint(0).x, ScreenPoint(0).y);
        SetKeys(!c.ctrl, c.ctrl);
        Press(Button(0), WM_LBUTTONDOWN, MK_LBUTTON);
        SetKeys(false, false);
        HWND hwndCaptured = GetCapture();
        ASSERT_NE((HWND)NULL, hwndCaptured);
        MoveTo(hwndCaptured, ScreenPoint(2, 4));
        if (c.escape) {
            SendMessageA(hwndCaptured, c.key, VK_ESCAPE, 0);
        } else {
            SetCapture(App.hwndBar);
            ReleaseCapture();
        }
        EXPECT_FALSE(IsButtonDragging());
        EXPECT_EQ("0 1 2", Comments(0));
        EXPECT_FALSE(IniExists()) << "nothing written";
        RECT rc;
        GetWindowRect(Button(0), &rc);
        MapWindowPoints(NULL, App.hwndBar, (POINT*)&rc, 2);
        EXPECT_TRUE(EqualRect(&rc, &rcBefore)) << "back in its place";
        // A later press is a press again, not a drop.
        EXPECT_EQ((HWND)NULL, GetCapture());
    }
}

TEST_F(ButtonTest, TheMoveCommandDragsFromWhereTheMenuOpened)
{
    Fill(0, 3);
    Show(0);
    SetCursorPos(ScreenPoint(0).x, ScreenPoint(0).y);
    HWND hwnd = Button(0);
    ReadPopupMenu([hwnd] { SendMessageA(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(18, 18)); }, {});
    SendMessageA(hwnd, WM_COMMAND, IDM_BTN_MOVE, 0);
    ASSERT_EQ(hwnd, GetCapture());
    MoveTo(hwnd, ScreenPoint(2, 4));
    Press(hwnd, WM_LBUTTONDOWN, MK_LBUTTON);     // the next press drops it
    EXPECT_EQ((HWND)NULL, GetCapture());
    EXPECT_EQ("1 2 0", Comments(0));
    EXPECT_EQ("1 2 0", SavedComments(0));
}

TEST_F(ButtonTest, MenuCommandsChangeTheSectionsAndTheFile)
{
    Fill(0, 3);
    Show(0);
    SendMessageA(Button(1), WM_COMMAND, IDM_BTN_COPY, 0);
    EXPECT_EQ("0 1 2 1", Comments(0));
    EXPECT_EQ("0 1 2 1", SavedComments(0));

    HWND hwndGone = Button(1);
    SendMessageA(hwndGone, WM_COMMAND, IDM_BTN_DELETE, 0);
    EXPECT_FALSE(IsWindow(hwndGone)) << "its button went with it";
    EXPECT_EQ("0 2 1", Comments(0));
    EXPECT_EQ("0 2 1", SavedComments(0));

    SendMessageA(Button(0), WM_COMMAND, IDM_BTN_MOVETO2, 0);
    EXPECT_EQ("2 1", Comments(0));
    EXPECT_EQ("0", Comments(1));
    EXPECT_EQ("2 1", SavedComments(0));
    EXPECT_EQ("0", SavedComments(1));
    EXPECT_EQ((HWND)NULL, Button(0)) << "not shown here any more";

    WORD wFirst = GetItemIndex(GetFirstItem(0));
    SendMessageA(Button(wFirst), WM_COMMAND, IDM_BTN_COPYTO4, 0);
    EXPECT_EQ("2 1", Comments(0));
    EXPECT_EQ("2", Comments(3));
    EXPECT_EQ("2", SavedComments(3));

    SendMessageA(Button(wFirst), WM_COMMAND, IDM_BTN_RUN, 0);
    EXPECT_EQ(1, creates.Count());
}

TEST_F(ButtonTest, AnAddInMovesOnlyWhereItsNameIsFree)
{
    ITEMDEF here = AddInDef("C:\\a\\clock.kpx"), there = AddInDef("D:\\b\\CLOCK.KPX");
    ASSERT_EQ(ZV_OK, AddItem(0, &here));
    ASSERT_EQ(ZV_OK, AddItem(1, &there));
    Show(0);
    char szText[256] = "";
    LoadStringA(App.hModule, IDS_ADDIN_DUPLICATE, szText, sizeof(szText));
    for (UINT cmd : { IDM_BTN_MOVETO2, IDM_BTN_COPYTO2 }) {
        SCOPED_TRACE(cmd);
        WatchMessageBoxes();
        SendMessageA(Button(0), WM_COMMAND, cmd, 0);
        SeenBox seen = TakeSeenMessageBoxes();
        EXPECT_EQ(1, seen.count);
        EXPECT_EQ(szText, seen.text);
        EXPECT_EQ(1, CountItems(0));
        EXPECT_EQ(1, CountItems(1));
    }
    EXPECT_FALSE(IniExists());
}

// A task becomes an item of the program its window belongs to, kept in the file at once.
TEST_F(ButtonTest, ATaskCopiedIsItsProgram)
{
    HWND hwndTask = CreateWindowA("STATIC", "a task", WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                                  App.hInstance, NULL);
    ITEMDEF task = ProgramDef(" ", "a task");
    task.hwndTarget = hwndTask;
    task.texts.szIconFile = exe.c_str();
    ASSERT_EQ(ZV_OK, AddItem(ZV_TASK_SECTION, &task));
    Show(ZV_TASK_SECTION);
    SendMessageA(Button(0), WM_COMMAND, IDM_BTN_COPYTO3, 0);
    ASSERT_EQ(1, CountItems(2));
    char szSelf[MAX_PATH];
    GetModuleFileNameA(NULL, szSelf, sizeof(szSelf));
    EXPECT_TRUE(SamePath(szSelf, ItemText(GetFirstItem(2)->texts.szFile))) << GetFirstItem(2)->texts.szFile;
    EXPECT_STREQ(GetFirstItem(2)->texts.szFile, GetFirstItem(2)->texts.szCom);
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ(0u, IniValue("Section3", "ITEM0").find(ItemText(GetFirstItem(2)->texts.szFile)))
        << "saved at once: " << IniValue("Section3", "ITEM0");
    DestroyWindow(hwndTask);
}

// The pointer on a button (WM_SETCURSOR) asks the status line for its description; on a
// spacer an armed status line goes; with FloatStatus off a button asks for nothing. The hit
// test only answers where the pointer is.
TEST_F(ButtonTest, PointerOverAButtonAsksForTheStatusLine)
{
    ResetStatusBar();
    ASSERT_TRUE(RegisterStatusBarClass());
    ASSERT_TRUE(CreateStatusBar());
    Fill(0, 1);
    ITEMDEF spacer = SpacerDef();
    ASSERT_EQ(ZV_OK, AddItem(0, &spacer));
    Show(0);
    auto hitTest = [](WORD i) {
        POINT pt = ScreenPoint(i);
        SetCursorPos(pt.x, pt.y);
        LRESULT lHit = SendMessageA(Button(i), WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        SendMessageA(Button(i), WM_SETCURSOR, (WPARAM)Button(i), MAKELPARAM(lHit, WM_MOUSEMOVE));
        return lHit;
    };
    POINT pt0 = ScreenPoint(0);
    SetCursorPos(pt0.x, pt0.y);
    EXPECT_EQ(HTCLIENT, SendMessageA(Button(0), WM_NCHITTEST, 0, MAKELPARAM(pt0.x, pt0.y)));
    EXPECT_TRUE(IsStatusBarHidden()) << "the hit test alone shows nothing";
    EXPECT_FALSE(IsTabAreaShown()) << "nor brings the tab area";
    EXPECT_EQ(HTCLIENT, hitTest(0)) << "the standard answer stays";
    EXPECT_FALSE(IsStatusBarHidden()) << "armed";
    EXPECT_STREQ("0", StatusBar.lpText) << "the item's description";
    hitTest(1);
    EXPECT_TRUE(IsStatusBarHidden()) << "a spacer";
    Settings.fFloatStatus = FALSE;
    hitTest(0);
    EXPECT_TRUE(IsStatusBarHidden()) << "FloatStatus off";
    DestroyStatusBar();
    UnregisterStatusBarClass();
}

TEST_F(ButtonTest, DoubleClickModeSwallowsASinglePress)
{
    Fill(0, 1);
    Show(0);
    Settings.fDoubleClickStart = TRUE;
    HWND hwnd = Button(0);
    SetCursorPos(ScreenPoint(0).x, ScreenPoint(0).y);
    Press(hwnd, WM_LBUTTONDOWN, MK_LBUTTON);
    EXPECT_FALSE(SendMessageA(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) << "no pressed look";
    Press(hwnd, WM_LBUTTONUP);
    PumpFor(50);
    EXPECT_EQ(0, creates.Count()) << "a single click starts nothing";
    Press(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON);
    Press(hwnd, WM_LBUTTONUP);
    PumpFor(50);
    EXPECT_EQ(1, creates.Count()) << "a double click starts it";
    creates.Clear();

    Settings.fDoubleClickStart = FALSE;
    Press(hwnd, WM_LBUTTONDOWN, MK_LBUTTON);
    EXPECT_TRUE(SendMessageA(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) << "without the mode: pressed";
    Press(hwnd, WM_LBUTTONUP);
    PumpFor(50);
    EXPECT_EQ(1, creates.Count()) << "and a click starts it";
}

// ---- The keyboard ---------------------------------------------------------------------

// A key as the focused window gets it, with Ctrl and Shift held as asked.
void Key(UINT vk, bool ctrl = false, bool shift = false, UINT msg = WM_KEYDOWN)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageA(GetFocus(), msg, vk, 0);
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

// The description of the item whose button has the focus.
std::string FocusedName()
{
    ITEM* p = GetButtonItem(GetFocus());
    return p != NULL ? ItemText(p->texts.szCom) : "(no button)";
}

// The focus moves over the buttons as the keys say, spacers passed over; Delete deletes the
// focused item and keeps the place; Ctrl+Page Down and Ctrl+Tab switch the section and focus
// its first button; Escape ends the keyboard mode.
TEST_F(ButtonTest, TheKeyboardWalksTheButtons)
{
    Fill(0, 5);    // "0" .. "4"
    ITEMDEF spacer = {};
    spacer.nIconIndex = -1;
    spacer.texts.szCom = "";
    ASSERT_EQ(ZV_OK, AddItem(0, &spacer));
    MoveItem(GetFirstItem(0), GetLastItem(0));    // after "0"
    Fill(1, 2);
    Show(0);
    TakeKeyboard();
    FocusFirstButton();
    ASSERT_TRUE(IsKeyboardOn());
    EXPECT_EQ("0", FocusedName());
    struct Step { UINT vk; bool ctrl; const char* lpName; } steps[] = {
        { VK_DOWN, false, "1" },     // over the spacer
        { VK_DOWN, false, "2" },
        { VK_UP, false, "1" },
        { VK_UP, false, "0" },
        { VK_UP, false, "0" },       // the first stays (with a beep)
        { VK_END, false, "4" },
        { VK_HOME, false, "0" },
    };
    for (const Step& s : steps) {
        Key(s.vk, s.ctrl);
        EXPECT_EQ(s.lpName, FocusedName()) << "after key " << s.vk;
    }
    Key('3', false, false, WM_CHAR);
    EXPECT_EQ("3", FocusedName()) << "a character goes to the item it starts";

    Key(VK_DELETE);
    EXPECT_EQ("0  1 2 4", Comments(0)) << "(the spacer's description is empty)";
    EXPECT_EQ("0  1 2 4", SavedComments(0)) << "deleted as the menu deletes: saved";
    EXPECT_EQ("4", FocusedName()) << "the focus stays at the place";

    Key(VK_NEXT, true);
    EXPECT_EQ(1, Settings.wCurrentSection);
    EXPECT_EQ("0", FocusedName());
    Key(VK_TAB, true, true);
    EXPECT_EQ(0, Settings.wCurrentSection) << "Ctrl+Shift+Tab goes back";
    Key(VK_PRIOR, true);
    EXPECT_EQ(ZV_TASK_SECTION, Settings.wCurrentSection) << "round from the first to the last";
    Key(VK_NEXT, true);
    EXPECT_EQ(0, Settings.wCurrentSection);

    Key(VK_ESCAPE);
    EXPECT_FALSE(IsKeyboardOn());
}

// A typed character goes to the next item whose description starts with it: whole
// characters, case-blind, in any script.
TEST_F(ButtonTest, ACharacterFindsItsItemInAnyScript)
{
    for (const char* lpCom : { "Zeta", "\xC3\x89mile", "\xE6\x97\xA5\xE6\x9C\xAC", "emu",
                               "\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE8\xA8\x98",
                               "\xF0\x9F\x8E\xB5 music" }) {
        // Zeta, Émile, 日本, emu, été, 日記, a note and "music"
        ITEMDEF def = ProgramDef(exe.c_str(), lpCom);
        ASSERT_EQ(ZV_OK, AddItem(0, &def));
    }
    Show(0);
    TakeKeyboard();
    FocusFirstButton();
    ASSERT_EQ("Zeta", FocusedName());
    auto type = [](const wchar_t* lpWide) {
        for (const wchar_t* p = lpWide; *p != L'\0'; p++)
            SendMessageW(GetFocus(), WM_CHAR, *p, 0);
    };
    struct Step { const wchar_t* lpTyped; const char* lpFound; } steps[] = {
        { L"\x00E9", "\xC3\x89mile" },                  // é finds Émile: case-blind
        { L"\x00E9", "\xC3\xA9t\xC3\xA9" },               // then été, not emu
        { L"\x65E5", "\xE6\x97\xA5\xE8\xA8\x98" },          // 日: 日記 comes after été
        { L"\x65E5", "\xE6\x97\xA5\xE6\x9C\xAC" },          // round to 日本
        { L"E", "emu" },                                 // E is not É
        { L"\xD83C\xDFB5", "\xF0\x9F\x8E\xB5 music" },      // a pair: one character
        { L"\xDFB5", "\xF0\x9F\x8E\xB5 music" },            // half a pair: nothing
        { L"z", "Zeta" },
        { L"\x00C9", "\xC3\x89mile" },
    };
    for (const Step& s : steps) {
        type(s.lpTyped);
        EXPECT_EQ(s.lpFound, FocusedName()) << "after U+" << std::hex << (unsigned)s.lpTyped[0];
    }
}

// Enter clicks the focused button (its program starts and the keyboard mode ends), Shift+F10
// and the menu key open its menu, Alt+Enter its properties.
TEST_F(ButtonTest, TheKeyboardStartsAndOpens)
{
    Fill(0, 3);
    Show(0);
    TakeKeyboard();
    FocusFirstButton();
    Key(VK_DOWN);
    HWND hwndSecond = GetFocus();
    ASSERT_EQ(Button(GetItemIndex(GetFirstItem(0)->lpNext)), hwndSecond);

    for (UINT vk : { (UINT)VK_APPS, (UINT)VK_F10 }) {
        SCOPED_TRACE(vk);
        SeenMenu m = ReadPopupMenu([vk] { Key(vk, false, vk == VK_F10, vk == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN); },
                                   kButtonCommands);
        EXPECT_NE((UINT)-1, m.states.at(IDM_BTN_RUN)) << "the button's menu opened";
        EXPECT_NE((UINT)-1, m.states.at(IDM_BTN_DELETE));
    }

    char szEdit[128] = "";
    LoadStringA(App.hModule, IDS_PROP_TITLE_EDIT, szEdit, sizeof(szEdit));
    g_seenDialog.clear();
    UINT_PTR idTimer = SetTimer(NULL, 0, 50, CancelSeenDialog);
    SendMessageA(hwndSecond, WM_SYSKEYDOWN, VK_RETURN, 0x20000000);
    KillTimer(NULL, idTimer);
    EXPECT_EQ(szEdit, g_seenDialog) << "Alt+Enter opens the item's properties";

    SetFocus(hwndSecond);
    ASSERT_TRUE(IsKeyboardOn());
    Key(VK_RETURN);
    PumpFor(50);
    EXPECT_EQ(1, creates.Count()) << "Enter starts the item";
    EXPECT_FALSE(IsKeyboardOn()) << "and ends the keyboard mode";
}

// Screen readers read a button's name from its window text (a tab's: test_tabs).
TEST_F(ButtonTest, ButtonsCarryTheirNames)
{
    Fill(0, 3);
    Fill(1, 1);
    Show(0);
    auto Name = [](WORD i) {
        char sz[64] = "";
        GetWindowTextA(Button(i), sz, sizeof(sz));
        return std::string(sz);
    };
    // Named once the buttons are painted.
    WORD wLast = GetItemIndex(GetLastItem(0));
    EXPECT_TRUE(PumpUntil([&] { return Name(wLast) == "2"; }, 2000));
    for (ITEM* p = GetFirstItem(0); p != NULL; p = p->lpNext)
        EXPECT_EQ(ItemText(p->texts.szCom), Name(GetItemIndex(p)));
    ITEMDEF def = ProgramDef(exe.c_str(), "Renamed");
    WORD wFirst = GetItemIndex(GetFirstItem(0));
    ASSERT_EQ(ZV_OK, UpdateItem(0, wFirst, &def));
    Show(1);     // the kept window shows another item now
    EXPECT_TRUE(PumpUntil([&] { return Name(wFirst) == "0"; }, 2000)) << "Section2's item";
    // With the keyboard on the bar, at once.
    TakeKeyboard();
    Show(0);
    EXPECT_EQ("Renamed", Name(wFirst));
}

// The hotkey: WM_HOTKEY gives the bar the keyboard on its first button; a key another
// program holds is refused with a message naming it, and a change to such a key keeps the
// hotkey the bar had.
TEST_F(ButtonTest, TheHotKeyTakesTheKeyboardAndAHeldOneIsTold)
{
    Fill(0, 2);
    Show(0);
    Settings.wHotKey = (WORD)(((ZV_HOTKEY_CTRL | ZV_HOTKEY_ALT) << 8) | 'J');
    ASSERT_TRUE(RegisterBarHotKey());
    SendMessageA(App.hwndBar, WM_HOTKEY, ZV_HOTKEY_ID, 0);
    EXPECT_TRUE(IsKeyboardOn());
    EXPECT_EQ(Button(GetItemIndex(GetFirstItem(0))), GetFocus());
    EXPECT_TRUE(IsTabAreaShown());
    Key(VK_ESCAPE);
    EXPECT_FALSE(IsKeyboardOn());

    // Another program holds Ctrl+Alt+K.
    ASSERT_TRUE(RegisterHotKey(NULL, 7, MOD_CONTROL | MOD_ALT, 'K'));
    EXPECT_FALSE(ChangeBarHotKey(ZV_HOTKEY_DEFAULT));
    EXPECT_EQ((WORD)(((ZV_HOTKEY_CTRL | ZV_HOTKEY_ALT) << 8) | 'J'), Settings.wHotKey)
        << "the hotkey the bar had stays";
    EXPECT_FALSE(RegisterHotKey(NULL, 8, MOD_CONTROL | MOD_ALT, 'J')) << "and is still the bar's";
    WatchMessageBoxes();
    TellHotKeyTaken(ZV_HOTKEY_DEFAULT);
    SeenBox seen = TakeSeenMessageBoxes();
    EXPECT_EQ(1, seen.count);
    EXPECT_NE(std::string::npos, seen.text.find("Ctrl+Alt+K")) << seen.text;
    UnregisterHotKey(NULL, 7);

    EXPECT_TRUE(ChangeBarHotKey(0)) << "none: nothing to hold";
    EXPECT_TRUE(RegisterHotKey(NULL, 8, MOD_CONTROL | MOD_ALT, 'J')) << "the old one was let go";
    UnregisterHotKey(NULL, 8);
}

// ---- Taking changes back ------------------------------------------------------------------


// The section menu's undo and redo entries, read while it is shown.
SeenMenu ChangeEntries()
{
    return ReadPopupMenu([] { ShowSectionMenu(App.hwndBar, 5, 5); }, { IDM_UNDO, IDM_REDO });
}

std::string ModuleString(UINT id)
{
    char sz[256] = "";
    LoadStringA(App.hModule, id, sz, sizeof(sz));
    return sz;
}

// Every kind of change to the user sections goes on the undo list under its name. Ctrl+Z on
// the bar takes it back and Ctrl+Y does it again; the menu's first entries name it and do the
// same; each time the file follows at once, without waiting for the save timer.
TEST_F(ButtonTest, ChangesAreTakenBackAndDoneAgain)
{
    ListenToIniSaves();
    Fill(0, 3);    // "0" "1" "2"
    Fill(1, 1);    // "0"
    Show(0);
    SaveItems();
    StartUndo();
    ASSERT_EQ(ZV_OK, SaveIniNow());
    const std::string drop = notepad;
    struct Case {
        const char* name;
        ITEMCHANGE change;
        std::function<void()> make;
    } cases[] = {
        { "delete", CHANGE_DELETE, [] { SendMessageA(Button(1), WM_COMMAND, IDM_BTN_DELETE, 0); } },
        { "copy", CHANGE_COPY, [] { SendMessageA(Button(0), WM_COMMAND, IDM_BTN_COPY, 0); } },
        { "move to another section", CHANGE_MOVETO, [] { SendMessageA(Button(2), WM_COMMAND, IDM_BTN_MOVETO2, 0); } },
        { "copy to another section", CHANGE_COPYTO, [] { SendMessageA(Button(1), WM_COMMAND, IDM_BTN_COPYTO3, 0); } },
        { "a dragged reorder", CHANGE_MOVE, [this] { Drag(0, 2, true, false); } },
        { "a dragged copy", CHANGE_COPY, [this] { Drag(2, 0, false, true, -4); } },
        { "a new spacer", CHANGE_NEWSPACER, [] { SendMessageA(App.hwndBar, WM_COMMAND, IDM_NEWSPACER, 0); } },
        { "a drop", CHANGE_DROP, [drop] { DropFilesOnBar(App.hwndBar, MakeDrop({ 20, 600 }, { drop }), FALSE); } },
    };
    auto sections = [] { return Comments(0) + " | " + Comments(1) + " | " + Comments(2); };
    auto inFile = [] { return FileComments(0) + " | " + FileComments(1) + " | " + FileComments(2); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = sections();
        ASSERT_EQ(before, inFile());
        c.make();
        const std::string after = sections();
        ASSERT_NE(before, after) << "the change was made";
        ASSERT_EQ(c.change, NextUndo());
        SeenMenu menu = ChangeEntries();
        std::string name = ModuleString(IDS_CHANGE_BASE + c.change);
        EXPECT_EQ("&Undo " + name + "\tCtrl+Z", menu.texts[IDM_UNDO]);
        EXPECT_FALSE(Greyed(menu, IDM_UNDO));
        EXPECT_TRUE(Greyed(menu, IDM_REDO)) << "nothing to do again";

        TakeKeyboard();
        FocusFirstButton();
        Key('Z', true);
        EXPECT_TRUE(PumpUntil([&] { return sections() == before; }, 2000)) << sections();
        EXPECT_TRUE(PumpUntil([&] { return inFile() == before; }, 1000)) << "saved at once: " << inFile();
        EXPECT_EQ(c.change, NextRedo());
        EXPECT_EQ("Re&do " + name + "\tCtrl+Y", ChangeEntries().texts[IDM_REDO]);
        FocusFirstButton();
        Key('Y', true);
        EXPECT_TRUE(PumpUntil([&] { return sections() == after; }, 2000)) << sections();
        EXPECT_TRUE(PumpUntil([&] { return inFile() == after; }, 1000)) << inFile();
        GiveKeyboardBack();

        // The menu's entries send the same commands.
        SendMessageA(App.hwndBar, WM_COMMAND, IDM_UNDO, 0);
        EXPECT_EQ(before, sections());
        EXPECT_TRUE(PumpUntil([&] { return inFile() == before; }, 1000)) << inFile();
        SendMessageA(App.hwndBar, WM_COMMAND, IDM_REDO, 0);
        EXPECT_EQ(after, sections());
        EXPECT_TRUE(PumpUntil([&] { return inFile() == after; }, 1000)) << inFile();
        // Back to where the case began, for the next one.
        SendMessageA(App.hwndBar, WM_COMMAND, IDM_UNDO, 0);
        EXPECT_TRUE(PumpUntil([&] { return inFile() == before; }, 1000));
    }
    // Nothing left to take back than the cases' own changes; a new change ends the redos.
    SendMessageA(Button(0), WM_COMMAND, IDM_BTN_DELETE, 0);
    EXPECT_EQ(CHANGE_NONE, NextRedo());
    SeenMenu menu = ChangeEntries();
    EXPECT_TRUE(Greyed(menu, IDM_REDO));
    EXPECT_EQ(ModuleString(IDS_REDO_NONE), menu.texts[IDM_REDO]);
}

// The undo list keeps the last twenty changes.
TEST_F(ButtonTest, TheLastTwentyChangesAreKept)
{
    Show(0);
    StartUndo();
    for (int i = 0; i < 25; i++)
        SendMessageA(App.hwndBar, WM_COMMAND, IDM_NEWSPACER, 0);
    ASSERT_EQ(25, CountItems(0));
    int nUndone = 0;
    while (NextUndo() != CHANGE_NONE && nUndone < 30) {
        SendMessageA(App.hwndBar, WM_COMMAND, IDM_UNDO, 0);
        nUndone++;
    }
    EXPECT_EQ(ZV_UNDO_MOST, nUndone);
    EXPECT_EQ(25 - ZV_UNDO_MOST, CountItems(0));
}

// "Restore layout" lists the dated copies beside the file, newest first, by their dates; one
// puts its sections in place of the user sections, a change that is taken back as any other.
TEST_F(ButtonTest, ADatedCopyRestoresTheLayout)
{
    ListenToIniSaves();
    Fill(0, 2);
    Fill(1, 1);
    Show(0);
    SaveItems();
    StartUndo();
    ASSERT_EQ(ZV_OK, SaveIniNow());
    for (const DATEDCOPY& c : ListDatedCopies())
        DeleteFileA(c.strPath.c_str());
    const std::string older = IniFilePath("ZORUVU-2020-03-04.INI"), newer = IniFilePath("ZORUVU-2020-03-05-101500.INI");
    {
        std::string line = exe + ",,restored,,,0,0,0,0,32,0";
        std::string text = "[Section1]\r\nITEM0=" + line + "\r\nITEM1=" + line + "\r\nITEM2=" + line +
                           "\r\nITEM3=!\r\n[Section3]\r\nITEM0=" + line + "\r\nITEM1=!\r\n";
        HANDLE h = CreateFileA(newer.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        DWORD cb = 0;
        WriteFile(h, text.data(), (DWORD)text.size(), &cb, NULL);
        CloseHandle(h);
        h = CreateFileA(older.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        CloseHandle(h);
    }
    SeenMenu menu = ReadPopupMenu([] { ShowSectionMenu(App.hwndBar, 5, 5); },
                                  { IDM_RESTORE_NONE, IDM_RESTORE_FIRST, IDM_RESTORE_FIRST + 1, IDM_RESTORE_FIRST + 2 });
    EXPECT_FALSE(Has(menu, IDM_RESTORE_NONE));
    EXPECT_NE(std::string::npos, menu.texts[IDM_RESTORE_FIRST].find("2020")) << menu.texts[IDM_RESTORE_FIRST];
    EXPECT_NE(menu.texts[IDM_RESTORE_FIRST], menu.texts[IDM_RESTORE_FIRST + 1]) << "the newest first, with its time";
    EXPECT_TRUE(Has(menu, IDM_RESTORE_FIRST + 1));
    EXPECT_FALSE(Has(menu, IDM_RESTORE_FIRST + 2));

    SendMessageA(App.hwndBar, WM_COMMAND, IDM_RESTORE_FIRST, 0);
    EXPECT_EQ("restored restored restored", Comments(0));
    EXPECT_EQ("0", Comments(1)) << "a section the copy lacks stays";
    EXPECT_EQ("restored", Comments(2));
    EXPECT_EQ(CHANGE_RESTORE, NextUndo());
    EXPECT_TRUE(PumpUntil([] { return FileComments(0) == "restored restored restored"; }, 2000));
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_UNDO, 0);
    EXPECT_EQ("0 1", Comments(0));
    EXPECT_EQ("", Comments(2));
    EXPECT_TRUE(PumpUntil([] { return FileComments(0) == "0 1"; }, 2000));
    DeleteFileA(older.c_str());
    DeleteFileA(newer.c_str());
}

} // namespace

// The shell properties DDE server on the real bar window: raw DDE messages from a window of
// this thread, and a client of the platform's DDE library in another process (zvddeclient).
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "testutil.h"
#include "views/buttons/buttons.h"
#include <algorithm>
#include "helpers/zvddeclient.h"
#include <dde.h>
#include <ddeml.h>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

namespace {

// What the partner window saw. For data the block is copied out and freed, as a client must.
struct SEEN {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    ATOM aItem;                  // WM_DDE_DATA: the item atom
    std::vector<BYTE> block;     // WM_DDE_DATA: the whole block
};
std::vector<SEEN> g_seen;

LRESULT CALLBACK PartnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg < WM_DDE_FIRST || msg > WM_DDE_LAST)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    SEEN s = { msg, wParam, lParam, 0, {} };
    if (msg == WM_DDE_DATA) {
        UINT_PTR uiData = 0, uiItem = 0;
        UnpackDDElParam(msg, lParam, &uiData, &uiItem);
        FreeDDElParam(msg, lParam);
        HGLOBAL hData = (HGLOBAL)uiData;
        const BYTE* p = (const BYTE*)GlobalLock(hData);
        if (p != NULL) {
            s.block.assign(p, p + GlobalSize(hData));
            GlobalUnlock(hData);
        }
        GlobalFree(hData);
        s.aItem = (ATOM)uiItem;
    }
    g_seen.push_back(s);
    return 0;
}

std::string AtomText(ATOM a)
{
    char sz[256] = "";
    GlobalGetAtomNameA(a, sz, sizeof(sz));
    return sz;
}

// The value as the documented block holds it: the text, zeros up to the room, at least one.
std::vector<BYTE> Value(const std::string& text, size_t cbRoom)
{
    std::vector<BYTE> v(text.begin(), text.end());
    v.resize(std::max(cbRoom, text.size() + 1), 0);
    return v;
}

std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s = "hex:";
    for (BYTE b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

class DdeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        ASSERT_TRUE(OpenBarForTests());
        ResetStarts();
        ResetShellPropertiesServer();
        NoteStart("", "");    // a start kept: initiates are acknowledged
        g_seen.clear();
    }
    void TearDown() override
    {
        if (hwndPartner != NULL)
            DestroyWindow(hwndPartner);
        UnregisterClassA("ZvDdePartner", App.hInstance);
        // Set by the test that starts a probe, also when it stops early.
        SetEnvironmentVariableA("ZVPROBE_OUT", NULL);
        SetEnvironmentVariableA(ZVDDECLIENT_ENV_DELAY, NULL);
        CloseBarForTests();
        ResetStarts();
        CloseAppForItems();
        DeleteIni();
    }
    // A start of the bar with these texts, kept as while its program comes up, or let go
    // as once it is idle.
    void SetLastStart(const char* lpDescription, const char* lpDir, BOOL fKept = TRUE)
    {
        NoteStart(lpDescription, lpDir);
        if (!fKept)
            LetGoOfStarts(0);
    }
    HWND Partner()
    {
        if (hwndPartner == NULL) {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = PartnerProc;
            wc.hInstance = App.hInstance;
            wc.lpszClassName = "ZvDdePartner";
            RegisterClassA(&wc);
            hwndPartner = CreateWindowA("ZvDdePartner", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL,
                                        App.hInstance, NULL);
        }
        return hwndPartner;
    }
    // The partner window, in a conversation with the bar: it initiated while a launch was
    // in progress and had its acknowledgement.
    HWND Connected()
    {
        HWND hwnd = Partner();
        if (!IsStartKept())
            NoteStart("", "");
        ATOM aApp = GlobalAddAtomA("SHELL"), aTopic = GlobalAddAtomA("APPPROPERTIES");
        g_seen.clear();
        SendMessageA(App.hwndBar, WM_DDE_INITIATE, (WPARAM)hwnd, MAKELPARAM(aApp, aTopic));
        EXPECT_EQ(1u, g_seen.size()) << "acknowledged";
        for (const SEEN& seen : g_seen) {
            GlobalDeleteAtom(LOWORD(seen.lParam));
            GlobalDeleteAtom(HIWORD(seen.lParam));
        }
        GlobalDeleteAtom(aApp);
        GlobalDeleteAtom(aTopic);
        g_seen.clear();
        return hwnd;
    }
    // Runs zvddeclient with the names ("-": wildcard) and items while this thread answers;
    // returns its lines as key -> value.
    std::map<std::string, std::string> RunClient(const std::string& service, const std::string& topic,
                                                  const std::vector<std::string>& items = {})
    {
        char szTemp[MAX_PATH];
        GetTempPathA(sizeof(szTemp), szTemp);
        std::string out = std::string(szTemp) + "zvddeclient.txt";
        DeleteFileA(out.c_str());
        std::string cmd = "\"" + BinDir() + "\\zvddeclient.exe\" \"" + out + "\" " + service + " " + topic;
        for (const std::string& item : items)
            cmd += " " + item;
        PROCESS_INFORMATION pi;
        std::map<std::string, std::string> result;
        if (!StartProgram(cmd, &pi)) {
            ADD_FAILURE() << "cannot start " << cmd;
            return result;
        }
        bool fEnded = PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 30000);
        if (!fEnded)
            TerminateProcess(pi.hProcess, 99);
        CloseHandle(pi.hProcess);
        EXPECT_TRUE(fEnded) << "the client did not finish: " << cmd;
        std::ifstream in(out);
        std::string text;
        while (std::getline(in, text)) {
            size_t eq = text.find('=');
            if (eq != std::string::npos)
                result[text.substr(0, eq)] = text.substr(eq + 1);
        }
        in.close();
        DeleteFileA(out.c_str());
        return result;
    }
    HWND hwndPartner = NULL;
};

// Both names compare without case, as atoms do.
bool SameName(const std::string& a, const char* b)
{
    return lstrcmpiA(a.c_str(), b) == 0;
}

TEST_F(DdeTest, ConnectionsFollowTheNamePairsWhileAStartIsKept)
{
    struct Case { const char* service; const char* topic; BOOL launching; const char* answered; } cases[] = {
        { "SHELL", "APPPROPERTIES", TRUE, "SHELL" },
        { "SHELL", "APPPROPERTIES", FALSE, NULL },            // no launch in progress
        { "Shell", "AppProperties", TRUE, "SHELL" },
        { "-", "-", TRUE, "SHELL" },                          // both wildcards: the shell pair
        { "-", "APPPROPERTIES", TRUE, "SHELL" },
        { "SHELL", "-", TRUE, "SHELL" },
        { "-", "-", FALSE, NULL },
        { "ZORUvulikClass", "ZORUvulikClass", TRUE, "ZORUvulikClass" },
        { "ZORUvulikClass", "-", TRUE, "ZORUvulikClass" },
        { "ZORUvulikClass", "ZORUvulikClass", FALSE, NULL },
        { "-", "ZORUvulikClass", TRUE, NULL },               // no wildcard application here
        { "SHELL", "ZORUvulikClass", TRUE, NULL },
        { "ZORUvulikClass", "APPPROPERTIES", TRUE, NULL },
        { "PROGMAN", "APPPROPERTIES", TRUE, NULL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.service << " / " << c.topic << " kept " << c.launching);
        SetLastStart("", "", c.launching);
        std::map<std::string, std::string> r = RunClient(c.service, c.topic);
        if (c.answered == NULL) {
            EXPECT_EQ("fail", r["connect"]);
            continue;
        }
        EXPECT_EQ("ok", r["connect"]);
        const char* topic = SameName(c.answered, "SHELL") ? "APPPROPERTIES" : ZV_BAR_CLASS;
        EXPECT_TRUE(SameName(r["service"], c.answered)) << r["service"];
        EXPECT_TRUE(SameName(r["topic"], topic)) << r["topic"];
    }
}

// zvddeclient is not a program the bar started: it is answered from the newest start kept.
TEST_F(DdeTest, RequestsAnswerTheNewestStartsTexts)
{
    const std::string fail = "fail:" + std::to_string(DMLERR_DATAACKTIMEOUT);
    std::string longText(ZV_LAUNCH_TEXT - 1, 'd');
    struct Case { const char* description; const char* dir; } cases[] = {
        { "Text editor", "C:\\work\\notes" },
        { "", "C:\\" },                                // a launch from the run dialog
        { longText.c_str(), longText.c_str() },         // longer than the description block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        SetLastStart(c.description, c.dir);
        SetLastStart("an older start", "C:\\older");
        SetLastStart(c.description, c.dir);
        std::map<std::string, std::string> r =
            RunClient("SHELL", "APPPROPERTIES", { "GETDESCRIPTION", "GETWORKINGDIR", "GETICON", "GETCOLOUR" });
        ASSERT_EQ("ok", r["connect"]);
        EXPECT_EQ(Hex(Value(c.description, 33)), r["GETDESCRIPTION"]);
        EXPECT_EQ(Hex(Value(c.dir, 131)), r["GETWORKINGDIR"]);
        EXPECT_EQ(fail, r["GETICON"]) << "recognised, never answered";
        EXPECT_EQ(fail, r["GETCOLOUR"]);
    }
}

// A poke is left to the default window procedure: it fails by timeout. The terminate is
// answered by a posted terminate, so the client's disconnect ends at once.
TEST_F(DdeTest, PokeFailsAndDisconnectCompletes)
{
    std::map<std::string, std::string> r =
        RunClient("SHELL", "APPPROPERTIES", { "poke:GETDESCRIPTION", "GETDESCRIPTION", "disconnect" });
    ASSERT_EQ("ok", r["connect"]);
    EXPECT_EQ("fail:" + std::to_string(DMLERR_POKEACKTIMEOUT), r["poke:GETDESCRIPTION"]);
    EXPECT_EQ(Hex(Value("", 33)), r["GETDESCRIPTION"]) << "the conversation goes on";
    EXPECT_EQ("ok", r["disconnect"]);
    EXPECT_LT(std::stoi(r["disconnect_ms"].empty() ? "99999" : r["disconnect_ms"]), 2000)
        << "a client library waits for a posted terminate";
}

TEST_F(DdeTest, InitiateIsAcknowledgedOnceBySending)
{
    HWND hwnd = Partner();
    struct Case { const char* app; const char* topic; BOOL launching; const char* ackApp; const char* ackTopic; } cases[] = {
        { NULL, NULL, TRUE, "SHELL", "APPPROPERTIES" },
        { NULL, NULL, FALSE, NULL, NULL },
        { ZV_BAR_CLASS, NULL, TRUE, ZV_BAR_CLASS, ZV_BAR_CLASS },
        { NULL, ZV_BAR_CLASS, TRUE, NULL, NULL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.app ? c.app : "0") << " / " << (c.topic ? c.topic : "0"));
        SetLastStart("", "", c.launching);
        ATOM aApp = c.app ? GlobalAddAtomA(c.app) : 0;
        ATOM aTopic = c.topic ? GlobalAddAtomA(c.topic) : 0;
        g_seen.clear();
        SendMessageA(App.hwndBar, WM_DDE_INITIATE, (WPARAM)hwnd, MAKELPARAM(aApp, aTopic));
        std::vector<SEEN> sent = g_seen;    // before any pumping: only what was sent
        PumpFor(30);
        EXPECT_EQ(sent.size(), g_seen.size()) << "nothing posted";
        if (c.ackApp == NULL) {
            EXPECT_EQ(0u, sent.size());
        } else {
            ASSERT_EQ(1u, sent.size());
            EXPECT_EQ((UINT)WM_DDE_ACK, sent[0].msg);
            EXPECT_EQ((WPARAM)App.hwndBar, sent[0].wParam);
            ATOM aAckApp = LOWORD(sent[0].lParam);     // a sent ack is not packed
            ATOM aAckTopic = HIWORD(sent[0].lParam);
            EXPECT_TRUE(SameName(AtomText(aAckApp), c.ackApp)) << AtomText(aAckApp);
            EXPECT_TRUE(SameName(AtomText(aAckTopic), c.ackTopic)) << AtomText(aAckTopic);
            GlobalDeleteAtom(aAckApp);     // ours now
            GlobalDeleteAtom(aAckTopic);
        }
        if (aApp)
            GlobalDeleteAtom(aApp);
        if (aTopic)
            GlobalDeleteAtom(aTopic);
    }
    // The server kept none of the atoms it made for the test.
    EXPECT_EQ(0, GlobalFindAtomA("APPPROPERTIES"));
}

TEST_F(DdeTest, DataBlocksHaveTheDocumentedLayout)
{
    HWND hwnd = Connected();
    std::string longDescription(40, 'x');
    SetLastStart("Paint", "C:\\pictures", FALSE);    // let go: requests are answered all the same
    struct Case { const char* item; const char* description; size_t cbBlock; std::string text; } cases[] = {
        { "GETDESCRIPTION", "Paint", 37, "Paint" },
        { "getworkingdir", "Paint", 135, "C:\\pictures" },
        { "GETDESCRIPTION", longDescription.c_str(), 45, longDescription },   // made to fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        SetLastStart(c.description, "C:\\pictures", FALSE);
        ATOM aItem = GlobalAddAtomA(c.item);
        g_seen.clear();
        SendMessageA(App.hwndBar, WM_DDE_REQUEST, (WPARAM)hwnd, MAKELPARAM(CF_BITMAP, aItem));
        EXPECT_EQ(0u, g_seen.size()) << "the data is posted";
        ASSERT_TRUE(PumpUntil([] { return !g_seen.empty(); }, 1000));
        const SEEN& s = g_seen[0];
        EXPECT_EQ((UINT)WM_DDE_DATA, s.msg);
        EXPECT_EQ((WPARAM)App.hwndBar, s.wParam);
        EXPECT_EQ(aItem, s.aItem);
        ASSERT_EQ(c.cbBlock, s.block.size());
        EXPECT_EQ(0x00, s.block[0]);
        EXPECT_EQ(0x30, s.block[1]) << "fResponse and fRelease, no fAckReq";
        EXPECT_EQ(CF_TEXT, s.block[2] | s.block[3] << 8) << "text whatever was asked";
        std::vector<BYTE> value(s.block.begin() + 4, s.block.end());
        EXPECT_EQ(Value(c.text, c.cbBlock - 4), value);
        GlobalDeleteAtom(aItem);
    }
}

TEST_F(DdeTest, UnansweredItemsGetNoMessage)
{
    HWND hwnd = Connected();
    SetLastStart("Paint", "C:\\pictures");
    for (const char* item : { "GETICON", "GETDESCRIPTIONS", "APPPROPERTIES" }) {
        SCOPED_TRACE(item);
        ATOM aItem = GlobalAddAtomA(item);
        g_seen.clear();
        SendMessageA(App.hwndBar, WM_DDE_REQUEST, (WPARAM)hwnd, MAKELPARAM(CF_TEXT, aItem));
        PumpFor(50);
        EXPECT_EQ(0u, g_seen.size());
        GlobalDeleteAtom(aItem);
    }
}

TEST_F(DdeTest, DataIsRefusedAndTerminateAnswered)
{
    HWND hwnd = Connected();
    ATOM aItem = GlobalAddAtomA("GETDESCRIPTION");
    HGLOBAL hData = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, 16);
    LPARAM lParam = PackDDElParam(WM_DDE_DATA, (UINT_PTR)hData, aItem);
    SendMessageA(App.hwndBar, WM_DDE_DATA, (WPARAM)hwnd, lParam);
    ASSERT_TRUE(PumpUntil([] { return !g_seen.empty(); }, 1000));
    ASSERT_EQ((UINT)WM_DDE_ACK, g_seen[0].msg);
    EXPECT_EQ((WPARAM)App.hwndBar, g_seen[0].wParam);
    UINT_PTR uiStatus = 0xFFFF, uiItem = 0;
    UnpackDDElParam(WM_DDE_ACK, g_seen[0].lParam, &uiStatus, &uiItem);     // posted: packed
    FreeDDElParam(WM_DDE_ACK, g_seen[0].lParam);
    EXPECT_EQ(0u, uiStatus) << "negative: status word 0";
    EXPECT_EQ(aItem, (ATOM)uiItem);
    GlobalFree(hData);    // refused: still the sender's
    GlobalDeleteAtom(aItem);

    g_seen.clear();
    SendMessageA(App.hwndBar, WM_DDE_TERMINATE, (WPARAM)hwnd, 0);
    ASSERT_TRUE(PumpUntil([] { return !g_seen.empty(); }, 1000)) << "posted back";
    EXPECT_EQ((UINT)WM_DDE_TERMINATE, g_seen[0].msg);
    EXPECT_EQ((WPARAM)App.hwndBar, g_seen[0].wParam);
    EXPECT_EQ(0, g_seen[0].lParam);

    // The conversation is over: a second terminate, and a request, get nothing.
    g_seen.clear();
    ATOM aDescription = GlobalAddAtomA("GETDESCRIPTION");
    SendMessageA(App.hwndBar, WM_DDE_TERMINATE, (WPARAM)hwnd, 0);
    SendMessageA(App.hwndBar, WM_DDE_REQUEST, (WPARAM)hwnd, MAKELPARAM(CF_TEXT, aDescription));
    PumpFor(50);
    EXPECT_EQ(0u, g_seen.size());
    GlobalDeleteAtom(aDescription);
}

// A program asks while it starts, after the process was created: the bar has gone back to
// its message loop by then, and answers from the record of that start.
TEST_F(DdeTest, AProgramTheBarStartsIsAnsweredDuringItsStartUp)
{
    ResetStarts();
    TempFolder tmp;
    std::string out = tmp.Path() + "\\client.txt";
    DeleteFileA(out.c_str());    // the folder is the process's: a run before may have left it
    std::string params = "\"" + out + "\" SHELL APPPROPERTIES GETDESCRIPTION GETWORKINGDIR disconnect";
    ASSERT_EQ(ZV_OK, LaunchProgram("Paint", (BinDir() + "\\zvddeclient.exe").c_str(),
                                   params.c_str(), tmp.Path().c_str(), 0, FALSE));
    EXPECT_TRUE(IsStartKept()) << "the bar did not wait for the program";
    ASSERT_TRUE(PumpUntil([&] {
        return ReadFileText(out).find("disconnect=") != std::string::npos;
    }, 10000)) << ReadFileText(out);
    std::map<std::string, std::string> r = ReadKeyValues(out);
    EXPECT_EQ("ok", r["connect"]);
    EXPECT_EQ(Hex(Value("Paint", 33)), r["GETDESCRIPTION"]);
    EXPECT_EQ(Hex(Value(tmp.Path(), 131)), r["GETWORKINGDIR"]);
    EXPECT_EQ("ok", r["disconnect"]);
    DeleteFileA(out.c_str());
}

// Two programs started 100 ms apart that both ask once both run: each is answered from its
// own start, found by its process, not from whichever start came last.
TEST_F(DdeTest, TwoProgramsStartedApartGetTheirOwnRecords)
{
    ResetStarts();
    TempFolder tmp;
    const std::string dirs[2] = { tmp.MakeDir("first"), tmp.MakeDir("second") };
    std::string outFirst = dirs[0] + "\\client.txt", outSecond = dirs[1] + "\\client.txt";
    SetEnvironmentVariableA(ZVDDECLIENT_ENV_DELAY, "600");
    DWORD dwStart = GetTickCount();
    for (int i = 0; i < 2; i++) {
        const std::string& out = i == 0 ? outFirst : outSecond;
        const std::string& dir = dirs[i];
        std::string params = "\"" + out + "\" SHELL APPPROPERTIES GETDESCRIPTION GETWORKINGDIR disconnect";
        ASSERT_EQ(ZV_OK, LaunchProgram(i == 0 ? "First" : "Second",
                                       (BinDir() + "\\zvddeclient.exe").c_str(), params.c_str(),
                                       dir.c_str(), 0, FALSE));
        if (i == 0)
            PumpFor(100);
    }
    SetEnvironmentVariableA(ZVDDECLIENT_ENV_DELAY, NULL);
    // Both run before either asks (each waits 600 ms first): the bar waited for neither.
    EXPECT_LT(GetTickCount() - dwStart, 500u);
    ASSERT_TRUE(PumpUntil([&] {
        return !ReadKeyValues(outFirst)["disconnect"].empty() &&
               !ReadKeyValues(outSecond)["disconnect"].empty();
    }, 15000)) << ReadFileText(outFirst) << ReadFileText(outSecond);
    std::map<std::string, std::string> a = ReadKeyValues(outFirst), b = ReadKeyValues(outSecond);
    EXPECT_NE(a["pid"], b["pid"]);
    EXPECT_EQ(Hex(Value("First", 33)), a["GETDESCRIPTION"]);
    EXPECT_EQ(Hex(Value(dirs[0], 131)), a["GETWORKINGDIR"]);
    EXPECT_EQ(Hex(Value("Second", 33)), b["GETDESCRIPTION"]);
    EXPECT_EQ(Hex(Value(dirs[1], 131)), b["GETWORKINGDIR"]);
    DeleteFileA(outFirst.c_str());
    DeleteFileA(outSecond.c_str());
}

// Any program may post DDE messages naming any window. The bar answers only windows that
// initiated a conversation with it, and never itself: a terminate or a request naming the bar
// would otherwise be answered to the bar, again and again, or leave a block each time.
TEST_F(DdeTest, StrangersAndTheBarItselfGetNoAnswer)
{
    HWND hwndStranger = Partner();
    ATOM aItem = GlobalAddAtomA("GETDESCRIPTION");
    SetLastStart("Paint", "C:\\pictures");
    auto barMessagesQueued = [] {
        int n = 0;
        MSG msg;
        while (PeekMessageA(&msg, App.hwndBar, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) {
            n++;
            DispatchMessageA(&msg);
        }
        return n;
    };

    // The bar's own window as the partner: an initiate, then terminates and requests.
    SendMessageA(App.hwndBar, WM_DDE_INITIATE, (WPARAM)App.hwndBar,
                 MAKELPARAM(GlobalAddAtomA("SHELL"), GlobalAddAtomA("APPPROPERTIES")));
    PostMessageA(App.hwndBar, WM_DDE_TERMINATE, (WPARAM)App.hwndBar, 0);
    for (int i = 0; i < 1000; i++)
        PostMessageA(App.hwndBar, WM_DDE_REQUEST, (WPARAM)App.hwndBar, MAKELPARAM(CF_TEXT, aItem));
    EXPECT_EQ(1001, barMessagesQueued()) << "what was posted, once each";
    EXPECT_EQ(0, barMessagesQueued()) << "nothing the bar posted to itself";

    // A window that never initiated.
    g_seen.clear();
    SendMessageA(App.hwndBar, WM_DDE_REQUEST, (WPARAM)hwndStranger, MAKELPARAM(CF_TEXT, aItem));
    SendMessageA(App.hwndBar, WM_DDE_TERMINATE, (WPARAM)hwndStranger, 0);
    PumpFor(50);
    EXPECT_EQ(0u, g_seen.size());
    GlobalDeleteAtom(aItem);
    GlobalDeleteAtom(GlobalFindAtomA("SHELL"));
    GlobalDeleteAtom(GlobalFindAtomA("APPPROPERTIES"));
}

// A program the bar starts that sleeps inside the bar's acknowledgement (20 seconds here) holds
// the bar no longer than about a second: the answer is sent with a time-out, and the partner
// is dropped (nothing more is answered to it) and its start let go.
TEST_F(DdeTest, APartnerSleepingInsideTheAnswerIsDropped)
{
    ResetStarts();
    TempFolder tmp;
    std::string record = tmp.Path() + "\\hang.txt";
    std::string params = "\"" + record + "\" 20000";
    ASSERT_EQ(ZV_OK, LaunchProgram("Hang", (BinDir() + "\\zvddehang.exe").c_str(), params.c_str(),
                                   tmp.Path().c_str(), 0, FALSE));
    // The bar's loop goes on while the client asks; the acknowledgement it sleeps in costs the
    // bar about a second, one message.
    DWORD dwLongest = 0, dwLast = GetTickCount();
    ASSERT_TRUE(PumpUntil([&] {
        DWORD dwNow = GetTickCount();
        if (dwNow - dwLast > dwLongest)
            dwLongest = dwNow - dwLast;
        dwLast = dwNow;
        return !ReadKeyValues(record)["ack"].empty();
    }, 10000)) << ReadFileText(record);
    std::map<std::string, std::string> r = ReadKeyValues(record);
    EXPECT_EQ(std::to_string((unsigned long)(UINT_PTR)App.hwndBar), r["ack"]) << "the bar answered and the client slept";
    PumpUntil([&] {
        DWORD dwNow = GetTickCount();
        if (dwNow - dwLast > dwLongest)
            dwLongest = dwNow - dwLast;
        dwLast = dwNow;
        return false;
    }, 1500);
    EXPECT_LT(dwLongest, 3000u) << "the bar was held";
    EXPECT_GE(dwLongest, 900u) << "the answer's time-out";
    EXPECT_FALSE(IsStartKept()) << "its start was let go";

    // Dropped: its requests get nothing, and neither does a new initiate.
    HWND hwndHang = FindWindowA("ZvDdeHang", NULL);
    if (hwndHang != NULL) {
        ATOM aItem = GlobalAddAtomA("GETDESCRIPTION");
        PostMessageA(App.hwndBar, WM_DDE_REQUEST, (WPARAM)hwndHang, MAKELPARAM(CF_TEXT, aItem));
        NoteStart("another", "");
        ATOM aApp = GlobalAddAtomA("SHELL"), aTopic = GlobalAddAtomA("APPPROPERTIES");
        DWORD dwStart = GetTickCount();
        SendMessageA(App.hwndBar, WM_DDE_INITIATE, (WPARAM)hwndHang, MAKELPARAM(aApp, aTopic));
        EXPECT_LT(GetTickCount() - dwStart, 500u) << "answered again";
        LetGoOfStarts(0);
        PumpFor(100);
        GlobalDeleteAtom(aApp);
        GlobalDeleteAtom(aTopic);
        GlobalDeleteAtom(aItem);
    }
    // A well-behaved partner is still answered.
    Connected();
    EXPECT_TRUE(WakeDdeHang((DWORD)atol(r["pid"].c_str()))) << "woken, it ends by itself";
    DeleteFileA(record.c_str());
}

// A document type that opens through DDE: HKCR\\.<ext> names the type, whose open verb
// starts the program and then speaks to it (application ZvDdeSleep, topic System).
struct DdeAssociation {
    std::string ext, type;
    explicit DdeAssociation(const std::string& program)
        : ext(".zvddesleep" + std::to_string((unsigned long)GetCurrentProcessId())),
          type("zvddesleepfile" + std::to_string((unsigned long)GetCurrentProcessId()))
    {
        Set(ext, "", type);
        Set(type + "\\shell\\open\\command", "", "\"" + program + "\" \"%1\"");
        Set(type + "\\shell\\open\\ddeexec", "", "[open(\"%1\")]");
        Set(type + "\\shell\\open\\ddeexec\\application", "", "ZvDdeSleep");
        Set(type + "\\shell\\open\\ddeexec\\topic", "", "System");
    }
    ~DdeAssociation()
    {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, ext.c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, type.c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, ext.c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, type.c_str());
    }
    void Set(const std::string& key, const char* lpName, const std::string& value)
    {
        HKEY hkey;
        if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, NULL, 0, KEY_WRITE, NULL, &hkey,
                            NULL) != ERROR_SUCCESS)
            return;
        RegSetValueExA(hkey, lpName[0] != '\0' ? lpName : NULL, 0, REG_SZ,
                       (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
        RegCloseKey(hkey);
    }
};

// A document whose DDE program takes the conversation and then sleeps inside the execute:
// the shell's open waits for it on its own thread, and the bar goes on switching sections,
// each switch done within 100 ms.
TEST_F(DdeTest, ADocumentWhoseDdeProgramSleepsLeavesTheBarFree)
{
    ResetStarts();
    TempFolder tmp;
    std::string record = tmp.Path() + "\\sleep.txt";
    std::string program = BinDir() + "\\zvddesleep.exe";
    BarProcess sleeper;
    ASSERT_TRUE(sleeper.Start(program, "\"" + record + "\" 4000", NULL));
    ASSERT_TRUE(PumpUntil([&] { return !ReadKeyValues(record)["ready"].empty(); }, 10000));
    DdeAssociation assoc(program);
    std::string doc = tmp.Write(("letter" + assoc.ext).c_str(), "a document\r\n");

    DWORD dwStart = GetTickCount();
    ASSERT_EQ(ZV_OK, LaunchProgram("Letter", doc.c_str(), "", "", 0, FALSE));
    EXPECT_LT(GetTickCount() - dwStart, 100u) << "the start waited for the shell";
    ASSERT_TRUE(PumpUntil([&] { return !ReadKeyValues(record)["execute"].empty(); }, 15000))
        << "the shell never reached the DDE program: " << ReadFileText(record);
    EXPECT_NE(std::string::npos, ReadKeyValues(record)["execute"].find("letter"));
    EXPECT_EQ(1, CountPendingShellOpens()) << "the shell's open is still waiting for it";

    // While the program sleeps, the bar switches sections as ever.
    DWORD dwLongest = 0;
    for (int i = 0; i < 10; i++) {
        WORD wSection = (WORD)((i + 1) % 2);
        DWORD dwSwitch = GetTickCount();
        SwitchSection(wSection);
        PumpUntil([&] { return Settings.wCurrentSection == wSection; }, 1000);
        PumpFor(20);
        dwLongest = std::max(dwLongest, (DWORD)(GetTickCount() - dwSwitch - 20));
        EXPECT_EQ(wSection, Settings.wCurrentSection);
    }
    EXPECT_LT(dwLongest, 100u) << "a switch took this long while the DDE program slept";
    EXPECT_EQ(1, CountPendingShellOpens()) << "it slept all along";
    // Awake, it acknowledges the execute: the open ends, and its answer comes back here.
    EXPECT_TRUE(PumpUntil([] { return CountPendingShellOpens() == 0; }, 20000));
    EXPECT_EQ("1", ReadKeyValues(record)["acked"]);
    TerminateProcess(sleeper.pi.hProcess, 0);
    DeleteFileA(record.c_str());
}

} // namespace

// Helpers shared by the tests: the INI file as raw text, pumping, the output folder.
#ifndef ZORUVU_TESTUTIL_H
#define ZORUVU_TESTUTIL_H

#include <windows.h>
#include "testmodel.h"
#include "app/app.h"
#include "views/buttons/buttons.h"
#include "views/dialogs/dialogs.h"
#include "services/faces/faces.h"
#include "model/items/items.h"
#include <functional>
#include <map>
#include <shellapi.h>
#include <string>
#include <vector>

// Pumps this thread's messages until done() holds or the time runs out; returns done().
// onMessage, when given, sees every message taken from the queue before it is dispatched.
bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs,
               const std::function<void(const MSG&)>& onMessage = nullptr);
// Pumps for a fixed time (to show that something does NOT happen).
void PumpFor(DWORD dwMs);

// The globals start-up sets for the items: module, ICONFACE, default settings, empty store.
// Returns false when the module cannot be loaded.
bool OpenAppForItems();
void CloseAppForItems();

// A face that frees itself.
struct OwnedFace {
    OwnedFace() { ZeroMemory(&face, sizeof(face)); }
    ~OwnedFace() { FreeFace(&face); }
    OwnedFace(const OwnedFace&) = delete;
    OwnedFace& operator=(const OwnedFace&) = delete;
    FACE face;
};

// Alt held or released as GetKeyState sees it on this thread.
void SetAltKeyState(bool down);

// Counts, for its lifetime, the processes the launcher asks to create, creating none (the
// launch then goes on as if one had started).
class CreateCounter {
public:
    CreateCounter();
    ~CreateCounter();
    CreateCounter(const CreateCounter&) = delete;
    CreateCounter& operator=(const CreateCounter&) = delete;
    int Count() const;
    void Clear();
};

// Counts the warning beeps for its lifetime instead of sounding them.
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
    int Count() const;
};

// The bar window as start-up makes it (hidden, unplaced) in App.hwndBar, and its end: the
// store emptied, the window destroyed, the WM_QUIT it posts removed (left queued it would
// end the next message box at once), the class unregistered, the geometry reset. Both put
// the cursor where no test's window is (ParkCursor).
bool OpenBarForTests();
void CloseBarForTests();
// The cursor to the middle of the screen's bottom row, away from the bar at either edge,
// the dialogs and menus in the middle and the tabs: one left by a test on a button, a tab
// or a menu entry would otherwise reach the next test's windows as they appear under it.
void ParkCursor();

// The program FindExecutableA names for a file, or empty.
std::string AssociatedProgram(const std::string& file);
// Two paths name the same existing file (long names compared without case).
bool SamePath(const std::string& a, const std::string& b);

// Documents with an extension open with a program for the object's lifetime. Per-user
// classes come first; Wine 8's FindExecutableA does not read them, so there the machine's
// classes are used. Leftovers of an interrupted run go first. probeDoc is an existing file
// of that type, used to see which registration FindExecutableA honours.
class FileAssociation {
public:
    // The open command is "program" "%1" and then what follows gives (e.g. " %*").
    FileAssociation(const std::string& ext, const std::string& program, const std::string& probeDoc,
                    const std::string& follows = "");
    ~FileAssociation();
    FileAssociation(const FileAssociation&) = delete;
    FileAssociation& operator=(const FileAssociation&) = delete;
    bool Ok() const { return m_hkeyRoot != NULL; }
    // What FindExecutableA named for the probe document at the last try.
    const std::string& Found() const { return m_found; }

private:
    bool SetValue(const std::string& key, const std::string& value);
    void RemoveUnder(HKEY hkeyRoot, const char* lpPrefix);
    void Remove();
    std::string m_ext;
    HKEY m_hkeyRoot = NULL;
    const char* m_lpPrefix = "";
    std::string m_found;
};

// A DROPFILES block in ANSI, as the shell makes one: the names, each ended, one more end.
HDROP MakeDrop(POINT pt, const std::vector<std::string>& files);
// The files (ANSI names) dragged onto hwnd at pt (its client coordinates) and let go, as the
// system's drag does with a window's OLE drop target (the bar's targets registered first, as
// its first tick does), and what the drop leads to done (ZV_WM_DROPSWAITING). The effect the
// target answered; -1 when the window had no drop target.
LONG DragFilesOnto(HWND hwnd, POINT pt, const std::vector<std::string>& files);

// A folder of the test's own under the temp folder, removed with what was made in it.
class TempFolder {
public:
    TempFolder()
    {
        char sz[MAX_PATH];
        GetTempPathA(MAX_PATH, sz);
        m_path = std::string(sz) + "zvtest" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_path.c_str(), NULL);
    }
    ~TempFolder()
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            if (!DeleteFileA(it->c_str()))
                RemoveDirectoryA(it->c_str());
        RemoveDirectoryA(m_path.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Write(const char* lpName, const void* lpData, DWORD cb)
    {
        std::string file = m_path + "\\" + lpName;
        HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD put = 0;
            WriteFile(h, lpData, cb, &put, NULL);
            CloseHandle(h);
        }
        m_made.push_back(file);
        return file;
    }
    std::string Write(const char* lpName, const char* lpText)
    {
        return Write(lpName, lpText, (DWORD)strlen(lpText));
    }
    std::string Copy(const std::string& from, const char* lpName)
    {
        std::string file = m_path + "\\" + lpName;
        CopyFileA(from.c_str(), file.c_str(), FALSE);
        m_made.push_back(file);
        return file;
    }
    std::string MakeDir(const char* lpName)
    {
        std::string dir = m_path + "\\" + lpName;
        CreateDirectoryA(dir.c_str(), NULL);
        m_made.push_back(dir);
        return dir;
    }

private:
    std::string m_path;
    std::vector<std::string> m_made;
};

// Message boxes: the watch finds every message box this thread shows, records its caption
// and text and closes it with OK, or with what answer() says for its text. Take() returns
// what was seen (empty if none) and stops watching.
struct SeenBox {
    std::string caption;
    std::string text;                   // of the last box
    std::wstring wtext;                 // the same, read wide (whatever the code page holds)
    std::vector<std::string> texts;     // of every box, in order
    HWND owner = NULL;                  // of the last box
    int count = 0;
};
void WatchMessageBoxes(std::function<int(const std::string& text)> answer = nullptr);
SeenBox TakeSeenMessageBoxes();

// The popup menu that open() shows and tracks on this thread, read while it is shown and then
// closed: GetMenuState of each command asked (-1: not in the menu) and the entries of the
// menu shown, in order (id, text; a separator has id 0 and no text).
struct SeenMenu {
    bool shown = false;
    std::map<UINT, UINT> states;
    std::map<UINT, std::string> texts;      // of each command asked, in a submenu too
    std::vector<std::pair<UINT, std::string>> entries;
};
SeenMenu ReadPopupMenu(const std::function<void()>& open, const std::vector<UINT>& commands);

// A visible dialog of this thread: a message box (it has a message text), or any other
// dialog; NULL when there is none.
HWND FindThreadDialog(bool fMessageBox);
// Cancels, for its lifetime, every dialog of this thread that shows and is not a message box;
// look, when given, sees each such dialog once before it is cancelled.
class DialogCanceller {
public:
    explicit DialogCanceller(std::function<void(HWND hDlg)> look = nullptr);
    ~DialogCanceller();
    DialogCanceller(const DialogCanceller&) = delete;
    DialogCanceller& operator=(const DialogCanceller&) = delete;
private:
    UINT_PTR m_idTimer;
};

// A program (ZORUVU.EXE, say) as a process of its own; ended by force when still running
// at the end.
struct BarProcess {
    PROCESS_INFORMATION pi{};
    bool Start(const std::string& exe, const std::string& args, const char* lpDir);
    // Exit code once ended, or -1 when it still runs after the time given.
    int Wait(DWORD ms);
    ~BarProcess();
};
// The bar's window (class "ZORUvulikClass") once there is one, or NULL after the time given.
HWND WaitForBarWindow(DWORD ms);
// The bar's window once its start-up is over: shown, and its message loop answering; NULL
// when that does not come within 15 s.
HWND WaitForRunningBar();

// Runs the bar in this process (RunBar with the arguments after the program's name);
// inLoop runs once its message loop turns, then the bar is closed. RanInLoop: it did.
int RunBarWith(std::vector<const char*> args, std::function<void()> inLoop);
bool RanInLoop();

// Wakes zvddehang.exe (process dwPid) from its sleep inside the bar's acknowledgement and
// waits until it has ended, giving back the atoms it holds; ends it by force (they then stay
// in the session's atom table) when it does not end within 5 s. True when it ended itself.
bool WakeDdeHang(DWORD dwPid);

// Starts a program (its thread handle already closed); false when it cannot be started.
// The caller waits for and closes ppi->hProcess.
bool StartProgram(const std::string& commandLine, PROCESS_INFORMATION* ppi);
// The same, asking the program to show its first window with wShowWindow (SW_HIDE, say):
// STARTF_USESHOWWINDOW, which reaches the program as WinMain's show command.
bool StartProgram(const std::string& commandLine, PROCESS_INFORMATION* ppi, WORD wShowWindow);

#endif

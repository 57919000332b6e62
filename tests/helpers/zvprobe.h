/* What tests need to know about zvprobe.exe, the program they start: its window class, the
   message that makes it open one more window, and the keys of the file it writes. */
#ifndef ZVPROBE_H
#define ZVPROBE_H

#define ZVPROBE_CLASS        "ZvProbeClass"
#define ZVPROBE_TITLE        "zvprobe"

/* Environment: where to write the start record, and how long to live (ms, default 10000). */
#define ZVPROBE_ENV_OUT      "ZVPROBE_OUT"
#define ZVPROBE_ENV_MS       "ZVPROBE_MS"
/* Environment: a start log every probe appends one line to, so a test can count starts. */
#define ZVPROBE_ENV_LOG      "ZVPROBE_LOG"
/* Environment: what kind of first window to make. Unset (or anything else): an ordinary
   top-level window. The others are shown just the same, but are not windows a user switches
   to; the record's hwnd names them, and a further window opened by WM_ZVPROBE_NEWWINDOW is
   an ordinary one whatever the mode. */
#define ZVPROBE_ENV_MODE     "ZVPROBE_MODE"
#define ZVPROBE_MODE_MESSAGE "message"        /* a message-only window (parent HWND_MESSAGE) */
#define ZVPROBE_MODE_OWNED   "owned"          /* a top-level window owned by a hidden one */
#define ZVPROBE_MODE_CHILD   "child"          /* a child of the window ZVPROBE_PARENT names */
/* Environment: for ZVPROBE_MODE_CHILD, the parent window (of any process), decimal. */
#define ZVPROBE_ENV_PARENT   "ZVPROBE_PARENT"

/* Posted to any probe window: open one more top-level window of the same class. */
#define WM_ZVPROBE_NEWWINDOW (WM_USER + 1)

/* Keys of the start record, one "key=value" line each. */
#define ZVPROBE_KEY_CMDLINE  "cmdline"        /* GetCommandLineA, as is */
#define ZVPROBE_KEY_CWD      "cwd"            /* GetCurrentDirectoryA */
#define ZVPROBE_KEY_USESHOW  "useshowwindow"  /* 1 if STARTF_USESHOWWINDOW was set, else 0 */
#define ZVPROBE_KEY_SHOW     "showwindow"     /* STARTUPINFO.wShowWindow, decimal */
#define ZVPROBE_KEY_MODULE   "module"         /* GetModuleFileNameW(NULL), in UTF-8 */
#define ZVPROBE_KEY_PID      "pid"            /* decimal */
#define ZVPROBE_KEY_HWND     "hwnd"           /* first window, decimal; 0 if none */
#define ZVPROBE_KEY_CMDSHOW  "cmdshow"        /* the show command WinMain got, decimal */
#define ZVPROBE_KEY_STATE    "state"          /* hidden|minimized|maximized|normal once shown */

/* A line of the start log: "pid=<decimal> cmdline=<GetCommandLineA, as is>", CRLF. */

#endif

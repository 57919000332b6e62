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

/* Posted to any probe window: open one more top-level window of the same class. */
#define WM_ZVPROBE_NEWWINDOW (WM_USER + 1)

/* Keys of the start record, one "key=value" line each. */
#define ZVPROBE_KEY_CMDLINE  "cmdline"        /* GetCommandLineA, as is */
#define ZVPROBE_KEY_CWD      "cwd"            /* GetCurrentDirectoryA */
#define ZVPROBE_KEY_USESHOW  "useshowwindow"  /* 1 if STARTF_USESHOWWINDOW was set, else 0 */
#define ZVPROBE_KEY_SHOW     "showwindow"     /* STARTUPINFO.wShowWindow, decimal */
#define ZVPROBE_KEY_MODULE   "module"         /* GetModuleFileNameA(NULL) */
#define ZVPROBE_KEY_PID      "pid"            /* decimal */
#define ZVPROBE_KEY_HWND     "hwnd"           /* first window, decimal; 0 if none */
#define ZVPROBE_KEY_CMDSHOW  "cmdshow"        /* the show command WinMain got, decimal */
#define ZVPROBE_KEY_STATE    "state"          /* hidden|minimized|maximized|normal once shown */

/* A line of the start log: "pid=<decimal> cmdline=<GetCommandLineA, as is>", CRLF. */

#endif

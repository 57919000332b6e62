/* IDs shared by ZORUVU.EXE and the resource and hook module (both .rc files).
   Defines only: windres and the compiler must see the same numbers.
   Resource *names* ("IDD_LOGODLG", "ParentPopupMNU", "ICONFACE", ...) are strings and are
   deliberately not defined here, so the .rc files keep them as names. */
#ifndef ZORUVU_RESOURCE_H
#define ZORUVU_RESOURCE_H

/* ---- Strings ---------------------------------------------------------- */
/* File-open filters: description, pattern pairs. */
#define IDS_FILTER_PROGRAMS        2190
#define IDS_FILTER_PROGRAMS_PAT    2191
#define IDS_FILTER_DOCUMENTS       2192
#define IDS_FILTER_DOCUMENTS_PAT   2193
#define IDS_FILTER_ICONS           2194
#define IDS_FILTER_ICONS_PAT       2195
#define IDS_FILTER_ALL             2196
#define IDS_FILTER_ALL_PAT         2197
#define IDS_FILTER_ADDINS          2198
#define IDS_FILTER_ADDINS_PAT      2199
/* Item properties dialog titles. */
#define IDS_PROP_TITLE_EDIT        2200
#define IDS_PROP_TITLE_NEW         2201
/* ... and for a new add-in. */
#define IDS_PROP_TITLE_NEWADDIN    2316
/* Unit text behind a size ("%d%s"). */
#define IDS_SIZE_UNIT              2227
/* Launcher failure: message text and caption start. */
#define IDS_LAUNCH_FAILED          2266
#define IDS_LAUNCH_FAILED_CAPTION  2289
/* The same failure for a command typed into the run dialog. */
#define IDS_RUN_LAUNCH_FAILED      2317
/* What to do, shown down the column while the bar holds no items: two lines (split at \n). */
#define IDS_FIRST_HINT             2318
/* A file no program is registered for ("%s": its name). */
#define IDS_NO_PROGRAM             2315
/* Drop refused in the history and task sections. */
#define IDS_DROP_REFUSED           2290
/* Add-in already in the section. */
#define IDS_ADDIN_DUPLICATE        2291
/* Tab names, tab 0 first, and the tab font face. */
#define IDS_TAB_SECTION1           2294
#define IDS_TAB_SECTION2           2295
#define IDS_TAB_SECTION3           2296
#define IDS_TAB_SECTION4           2297
#define IDS_TAB_HISTORY            2298
#define IDS_TAB_TASKS              2299
#define IDS_TAB_FONT               2304
/* An item whose texts cannot be stored in its INI line. */
#define IDS_ITEM_COMMA             2305
#define IDS_ITEM_TOO_LONG          2306
/* Start-up could not have the memory it needs. */
#define IDS_NO_MEMORY              2307
/* ZORUVU.INI held by another program at start (Retry / Cancel), and saves that did not
   reach it: while the bar runs, and as it closes (Retry / Cancel). */
#define IDS_INI_BUSY               2308
#define IDS_INI_NOT_SAVED          2309
#define IDS_INI_NOT_SAVED_EXIT     2310
/* A name (dropped, typed in the run or properties dialog) with characters the ANSI code page
   of a system without UTF-8 cannot hold; "%s" is the name. */
#define IDS_NAME_NOT_IN_CODEPAGE   2311
/* ZORUVU.INI changed by another program where the bar changed it too ("%s": the dated copy
   that keeps the other version); a legacy file that could not be converted (the run keeps its
   changes in ZORUVU.NEW); the changes of such a run offered at the next start ("%s": when;
   Yes / No). */
#define IDS_INI_OTHER_WRITER       2312
#define IDS_INI_LEGACY_BESIDE      2313
#define IDS_INI_NEW_OFFER          2314
/* The section menus' first entries: "Undo %s" and "Redo %s" with the change's name, the same
   entries when there is nothing to take back or do again; the dated copies of "Restore
   Layout" ("%s %s": date and time of a timed copy), none yet; a copy that cannot be read
   ("%s": its name); the about box's line naming the settings file ("%s"). */
#define IDS_UNDO_FORMAT            2343
#define IDS_REDO_FORMAT            2344
#define IDS_UNDO_NONE              2345
#define IDS_REDO_NONE              2346
#define IDS_RESTORE_TIMED          2347
#define IDS_RESTORE_NONE           2348
#define IDS_RESTORE_FAILED         2349
#define IDS_ABOUT_FILE             2350
/* The names of the changes ("New Item", "Delete", ...): IDS_CHANGE_BASE + ITEMCHANGE. */
#define IDS_CHANGE_BASE            2360
#define IDS_CHANGE_NEWITEM         2361
#define IDS_CHANGE_NEWSPACER       2362
#define IDS_CHANGE_NEWADDIN        2363
#define IDS_CHANGE_DELETE          2364
#define IDS_CHANGE_MOVE            2365
#define IDS_CHANGE_MOVETO          2366
#define IDS_CHANGE_COPY            2367
#define IDS_CHANGE_COPYTO          2368
#define IDS_CHANGE_DROP            2369
#define IDS_CHANGE_PROPERTIES      2370
#define IDS_CHANGE_RESTORE         2371

/* ---- Add-in host: an add-in faulted (message text, caption start) ----- */
#define IDS_ADDIN_FAULTED          2330
#define IDS_ADDIN_FAULTED_CAPTION  2331
/* Switched off, same caption: one call kept the bar busy; its GDI objects kept growing. */
#define IDS_ADDIN_BUSY             2332
#define IDS_ADDIN_LEAKING          2333

/* ---- Section popup menus ("ParentPopupMNU", "OtherParentPopupMNU") ---- */
#define IDM_NEWITEM                2025
#define IDM_RUN                    2032
#define IDM_ABOUT                  2033
#define IDM_EXIT                   2034
#define IDM_NEWSPACER              2035
#define IDM_NEWADDIN               2036
#define IDM_SETTINGS               2045
#define IDM_SECTION1               2069
#define IDM_SECTION2               2070
#define IDM_SECTION3               2071
#define IDM_SECTION4               2072
#define IDM_HISTORY                2073
#define IDM_RELOADMASKS            2084
#define IDM_REFRESHTASKS           2085
#define IDM_TASKS                  2533
#define IDM_UNDO                   2040
#define IDM_REDO                   2041
/* "Restore Layout": the dated copies, newest first; the entry shown while there is none. */
#define IDM_RESTORE_NONE           2599
#define IDM_RESTORE_FIRST          2600
#define IDM_RESTORE_LAST           2615

/* ---- Button popup menus ("IconPopupMNU", "AddInPopupMNU",
        "HistIconPopupMNU", "TaskIconPopupMNU") ------------------------- */
#define IDM_BTN_RUN                2026
#define IDM_BTN_MOVE               2027
#define IDM_BTN_COPY               2028
#define IDM_BTN_DELETE             2029
#define IDM_BTN_PROPERTIES         2030
#define IDM_BTN_RUNPARAM           2031
#define IDM_BTN_MOVETO1            2046
#define IDM_BTN_MOVETO2            2047
#define IDM_BTN_MOVETO3            2048
#define IDM_BTN_MOVETO4            2049
#define IDM_BTN_COPYTO1            2050
#define IDM_BTN_COPYTO2            2051
#define IDM_BTN_COPYTO3            2052
#define IDM_BTN_COPYTO4            2053
#define IDM_TASK_ACTIVATE          2094
#define IDM_TASK_CLOSE             2095
#define IDM_ADDIN_PROPERTIES       2114
#define IDM_ADDIN_FIRST            2156
#define IDM_ADDIN_LAST             2172
#define IDM_ADDIN_BASE             2124   /* an entry's command to its add-in: id - 2124 */

/* ---- Commands the bar sends itself or gets from other programs ------- */
#define IDM_BEGINDRAG              2064   /* posted by a press on the bar */
#define IDM_REBUILD                2065   /* posted when the history changed */
#define IDM_HISTNOTIFY             2066   /* sent by the module's hook */
/* Bytes of the buffer the bar hands GetHistFilename, the final NUL included. */
#define ZV_HOOK_NAME_SIZE          256
#define IDM_ASKMINMAX              12288  /* from the redraw utility */
#define IDM_MINMAXSTATE            12290  /* posted to the redraw utility */

/* ---- Controls --------------------------------------------------------- */
/* "IDD_LOGODLG" */
#define IDC_LOGO_STATUS            2242
/* "IDD_PREFDLG" and "IDD_PREFADDINDLG" (the add-in template has 2179, 2180, 2181, 2185
   and 2252) */
#define IDC_PROP_DESCRIPTION       2179
#define IDC_PROP_COMMAND           2180
#define IDC_PROP_PARAMS            2181
#define IDC_PROP_DIR               2182
#define IDC_PROP_ICONFILE          2183
#define IDC_PROP_ICONLIST          2184
#define IDC_PROP_BROWSE            2185
#define IDC_PROP_BROWSEICON        2186
#define IDC_PROP_SHOWNORMAL        2187
#define IDC_PROP_SHOWMAXIMIZED     2188
#define IDC_PROP_SHOWMINIMIZED     2189
#define IDC_PROP_SHOWHIDDEN        2190
#define IDC_PROP_AUTOSTART         2241
#define IDC_PROP_EXPLANATION       2252
#define IDC_PROP_SEPARATE          2258
/* Size pickers and their label ("IDD_PREFDLG", "IDD_DEFICON", "IDD_ADDINABOUTDLG") */
#define IDC_SIZE_PICKER            2207
#define IDC_SIZE_LABEL             2226

/* ---- Settings dialog: the hub "IDD_DEFDLG" and its pages "IDD_DEFWIN", "IDD_DEFICON",
        "IDD_DEFSPACER", "IDD_DEFEXEC", "IDD_DEFHISTEXEC" ----------------------------- */
/* Hub: the page buttons; OK and Cancel close it. */
#define IDC_DEF_WINDOW             2234
#define IDC_DEF_ICONS              2235
#define IDC_DEF_SPACERS            2236
#define IDC_DEF_EXEC               2238
#define IDC_DEF_HISTORY            2250
/* Window page. */
#define IDC_DEF_TOPMOST            2205
#define IDC_DEF_LEFTSIDE           2206
#define IDC_DEF_IMEUSED            2208
#define IDC_DEF_IMENONE            2209
#define IDC_DEF_KEEPIME            2211
#define IDC_DEF_MINMAX             2228
/* The hotkey that brings the bar up (a hotkey control: "msctls_hotkey32"). */
#define IDC_DEF_HOTKEY             2259
/* Icons page (the size picker and its label are IDC_SIZE_PICKER and IDC_SIZE_LABEL). */
#define IDC_DEF_DESIGN             2229
#define IDC_DEF_BLANK              2237
#define IDC_DEF_FLOATSTATUS        2243
#define IDC_DEF_AUTOSTART          2244
#define IDC_DEF_APPLYSIZE          2254
#define IDC_DEF_ALIGNLEFT          2255
#define IDC_DEF_ALIGNCENTRE        2256
#define IDC_DEF_ALIGNRIGHT         2257
/* Spacers page. */
#define IDC_DEF_SPACESIZE          2210
#define IDC_DEF_SPACERDESIGN       2230
/* Starting page. */
#define IDC_DEF_DBLCLICK           2239
/* History page. */
#define IDC_DEF_MAXHISTORY         2251

/* ---- About box "IDD_ABOUTDLG" ---------------------------------------------- */
#define IDC_ABOUT_LOGO             2320
#define IDC_ABOUT_NAME             2321
#define IDC_ABOUT_VERSION          2322
#define IDC_ABOUT_FILE             2323   /* which ZORUVU.INI the bar uses */
/* ---- Run dialog ("IDD_RUNDLG") and parameter dialog ("IDD_PARAMDLG") -- */
/* A typed command whose program or parameter part is longer than 255 characters. */
#define IDS_RUN_PROGRAM_TOO_LONG   2340
#define IDS_RUN_PARAM_TOO_LONG     2341
/* ---- The bar's hotkey: held by another program (%s: the key, as "Ctrl+Alt+K") ---- */
#define IDS_HOTKEY_TAKEN           2342
#define IDS_TYPED_SPACER_SIZE      2760    // the settings pages' typed numbers out of range
#define IDS_TYPED_HISTORY_LENGTH   2761
/* "IDD_RUNDLG" */
#define IDC_RUN_BROWSE             2247
#define IDC_RUN_COMMAND            2248
#define IDC_RUN_SEPARATE           2258
/* "IDD_PARAMDLG" */
#define IDC_PARAM_TEXT             2181
#define IDC_PARAM_COMMAND          2249
/* ---- "IDD_ADDINABOUTDLG" (also IDC_SIZE_PICKER, IDC_SIZE_LABEL) ------- */
#define IDC_ADDIN_EXPLAIN          2252   /* the add-in's description */
#define IDC_ADDIN_FACE             2253   /* hidden: where the face is painted */
/* ---- Starting: a command that names no file ("%s": the command), an empty one ---- */
#define IDS_NO_FILE_NAMED          2700
#define IDS_COMMAND_EMPTY          2701

#endif

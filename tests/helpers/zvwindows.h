/* What zvwindows.exe and the files that build it share: its icon, one solid colour. */
#ifndef ZVWINDOWS_H
#define ZVWINDOWS_H

#define ZVWINDOWS_ICON  1
/* The icon's colour, 0xRRGGBB: pure magenta, which nothing on the bar is drawn in. */
#define ZVWINDOWS_RGB   0xFF00FF

#endif

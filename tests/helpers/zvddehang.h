/* What tests need to know about zvddehang.exe: the event that wakes it from its sleep inside
   the acknowledgement, named with its process id in decimal after this prefix. */
#ifndef ZVDDEHANG_H
#define ZVDDEHANG_H

#define ZVDDEHANG_WAKE_EVENT "ZvDdeHangWake"

#endif

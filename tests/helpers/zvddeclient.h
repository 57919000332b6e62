/* What tests need to know about zvddeclient.exe beyond its command line. */
#ifndef ZVDDECLIENT_H
#define ZVDDECLIENT_H

/* Environment: milliseconds to wait, messages pumped, before connecting (unset: none). */
#define ZVDDECLIENT_ENV_DELAY "ZVDDECLIENT_DELAY_MS"

#endif

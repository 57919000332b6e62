// A DDE client through the platform's management library, for the tests of the bar's shell
// properties server. Usage:
//   zvddeclient OUTFILE SERVICE TOPIC [ITEM | poke:ITEM | disconnect]...
// SERVICE or TOPIC "-" is a wildcard (NULL). Writes its process id and one line per step to
// OUTFILE: pid=ID, connect=ok|fail, service=NAME, topic=NAME, ITEM=hex:BYTES | ITEM=fail:ERROR,
//   poke:ITEM=ok | poke:ITEM=fail:ERROR, disconnect=ok|fail and disconnect_ms=TIME
// A windows program, as the programs that ask their starter for their properties are: the
// starter can wait for it to become idle. Requests and pokes wait 1000 ms for an answer. Without "disconnect" the program ends with
// the conversation open (Wine's library waits 10 s for a terminate answer that is sent
// rather than posted). Exit code 0 once OUTFILE is written. ZVDDECLIENT_DELAY_MS
// (zvddeclient.h) makes it wait before it connects.
#include "zvddeclient.h"
#include <windows.h>
#include <ddeml.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#define ZV_CLIENT_TIMEOUT 1000

static HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return NULL;
}

static std::string HszText(DWORD idInst, HSZ hsz)
{
    char sz[256] = "";
    DdeQueryStringA(idInst, hsz, sz, sizeof(sz), CP_WINANSI);
    return sz;
}

static std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (BYTE b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

static std::string Request(DWORD idInst, HCONV hConv, const char* lpItem)
{
    HSZ hszItem = DdeCreateStringHandleA(idInst, lpItem, CP_WINANSI);
    HDDEDATA hData = DdeClientTransaction(NULL, 0, hConv, hszItem, CF_TEXT, XTYP_REQUEST,
                                          ZV_CLIENT_TIMEOUT, NULL);
    std::string line;
    if (hData == NULL) {
        line = "fail:" + std::to_string(DdeGetLastError(idInst));
    } else {
        std::vector<BYTE> bytes(DdeGetData(hData, NULL, 0, 0));
        if (!bytes.empty())
            DdeGetData(hData, bytes.data(), (DWORD)bytes.size(), 0);
        DdeFreeDataHandle(hData);
        line = "hex:" + Hex(bytes);
    }
    DdeFreeStringHandle(idInst, hszItem);
    return line;
}

static std::string Poke(DWORD idInst, HCONV hConv, const char* lpItem)
{
    static char szValue[] = "poked";
    HSZ hszItem = DdeCreateStringHandleA(idInst, lpItem, CP_WINANSI);
    HDDEDATA hResult = DdeClientTransaction((LPBYTE)szValue, sizeof(szValue), hConv, hszItem, CF_TEXT,
                                            XTYP_POKE, ZV_CLIENT_TIMEOUT, NULL);
    DdeFreeStringHandle(idInst, hszItem);
    if (hResult == NULL)
        return "fail:" + std::to_string(DdeGetLastError(idInst));
    return "ok";
}

// Waits with its queue served, as a program busy with its start-up would not.
static void Delay(void)
{
    char sz[16] = "";
    if (GetEnvironmentVariableA(ZVDDECLIENT_ENV_DELAY, sz, sizeof(sz)) == 0)
        return;
    DWORD dwMs = (DWORD)atol(sz), dwStart = GetTickCount();
    while (GetTickCount() - dwStart < dwMs) {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(10);
    }
}

static int RunClient(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    Delay();
    FILE* out = fopen(argv[1], "w");
    if (out == NULL)
        return 2;
    fprintf(out, "pid=%lu\n", GetCurrentProcessId());
    DWORD idInst = 0;
    if (DdeInitializeA(&idInst, ClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        fprintf(out, "init=fail\n");
        fclose(out);
        return 1;
    }
    bool fWildService = strcmp(argv[2], "-") == 0;
    bool fWildTopic = strcmp(argv[3], "-") == 0;
    HSZ hszService = fWildService ? NULL : DdeCreateStringHandleA(idInst, argv[2], CP_WINANSI);
    HSZ hszTopic = fWildTopic ? NULL : DdeCreateStringHandleA(idInst, argv[3], CP_WINANSI);
    HCONV hConv = DdeConnect(idInst, hszService, hszTopic, NULL);
    fprintf(out, "connect=%s\n", hConv != NULL ? "ok" : "fail");
    if (hConv != NULL) {
        CONVINFO ci;
        ZeroMemory(&ci, sizeof(ci));
        ci.cb = sizeof(ci);
        if (DdeQueryConvInfo(hConv, QID_SYNC, &ci)) {
            fprintf(out, "service=%s\n", HszText(idInst, ci.hszSvcPartner).c_str());
            fprintf(out, "topic=%s\n", HszText(idInst, ci.hszTopic).c_str());
        }
        for (int i = 4; i < argc; i++) {
            if (strcmp(argv[i], "disconnect") == 0) {
                DWORD dwStart = GetTickCount();
                BOOL fOk = DdeDisconnect(hConv);
                fprintf(out, "disconnect=%s\ndisconnect_ms=%lu\n", fOk ? "ok" : "fail",
                        GetTickCount() - dwStart);
                hConv = NULL;
                break;
            }
            if (strncmp(argv[i], "poke:", 5) == 0)
                fprintf(out, "%s=%s\n", argv[i], Poke(idInst, hConv, argv[i] + 5).c_str());
            else
                fprintf(out, "%s=%s\n", argv[i], Request(idInst, hConv, argv[i]).c_str());
        }
    }
    fclose(out);
    if (hConv != NULL)
        ExitProcess(0);     // uninitializing would disconnect
    if (hszService != NULL)
        DdeFreeStringHandle(idInst, hszService);
    if (hszTopic != NULL)
        DdeFreeStringHandle(idInst, hszTopic);
    DdeUninitialize(idInst);
    return 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunClient(__argc, __argv);
}

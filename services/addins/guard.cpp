// The call boundary around add-in code: a fault inside an add-in's function comes back to the
// host as an exception code instead of ending the bar.
//
// How: 32-bit Windows finds exception handlers through a chain of registration records on
// the stack, headed at fs:[0]. The i686 compiler used here has no __try/__except, so the
// call is made from a few lines of assembly that push a record of their own (link, handler,
// the caller's frame pointer, a slot for the code, the recovery address), copy the
// arguments, call the function and unlink the record again. Any exception the add-in does
// not handle itself reaches the handler below (an add-in's own __try blocks sit deeper in the
// chain and are asked first). The handler answers "continue execution" with the context
// changed to the recovery point: esp back at the record, ebp the caller's, eip the code
// after the call. The saved ebx, esi and edi are popped there, the record is unlinked
// (which also drops any record the add-in had left in the chain) and the code is returned.
// A vectored handler was not taken: it sees first-chance exceptions, including those an
// add-in catches itself. A second thread was not taken either: add-ins paint into the
// bar's device contexts and own windows of the bar's thread.
//
// A stack overflow consumes the stack's guard page; without one, the next overflow would
// end the process with no exception at all. After an overflow the guard is put back two
// pages above the lowest committed stack page, which leaves the system room to raise the
// next overflow as an exception again. Windows and Wine both grow the stack through a guard
// page and raise the overflow once the last pages are reached; the tests overflow three
// times in a row under Wine.
//
// The buffers an add-in writes into (its texts, the init block, its parameter text, the
// icon rectangle, the dropped names) are the boundary's too: each lies in pages of its own
// and ends where they end, and the page after it is reserved but never committed. A write
// past a buffer's end therefore faults inside the add-in's own call, where the handler below
// catches it, instead of overwriting the bar's stack or heap outside any guard. Every call
// depth has an area of its own (a text slot of two pages and a small slot of one, each
// followed by its untouchable page): a call keeps its buffers while the calls nested in its
// message loop, into other add-ins, use theirs. The areas are reserved once, committed when
// first used and kept for the run, so a pointer an add-in keeps and writes through later
// reaches only them. Taking a buffer costs no system call after its area's first use.
#include "services/addins/addins.h"

namespace {

// The registration record and what the recovery needs, as the assembly pushes it.
struct GUARDFRAME {
    GUARDFRAME* lpNext;
    void*       lpfnHandler;
    DWORD       dwEbp;      // the guarded call's frame pointer
    DWORD       dwCode;     // 0, or the code of the exception caught
    DWORD       dwResume;   // where execution goes on after a fault
};

} // namespace

extern "C" EXCEPTION_DISPOSITION __cdecl ZvGuardHandler(EXCEPTION_RECORD* lpRecord,
                                                        void* lpEstablisherFrame,
                                                        CONTEXT* lpContext, void*)
{
    // Unwinding for some handler further out: nothing to undo here.
    if (lpRecord->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    GUARDFRAME* lpFrame = (GUARDFRAME*)lpEstablisherFrame;
    lpFrame->dwCode = lpRecord->ExceptionCode != 0 ? lpRecord->ExceptionCode : 0xFFFFFFFF;
    lpContext->Esp = (DWORD)(UINT_PTR)lpFrame;
    lpContext->Ebp = lpFrame->dwEbp;
    lpContext->Eip = lpFrame->dwResume;
    return ExceptionContinueExecution;
}

// DWORD ZvCallGuarded(FARPROC lpfn, const DWORD* lpArgs, DWORD nArgs, DWORD* lpResult)
// Calls lpfn (standard calling convention) with nArgs arguments; 0, or the exception code.
// The stack pointer is taken back from the frame after the call, so a function that removes
// the wrong number of arguments does no harm either.
asm(R"(
    .text
    .globl _ZvCallGuarded
_ZvCallGuarded:
    pushl   %ebp
    movl    %esp, %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushl   $ZvGuardResume
    pushl   $0
    pushl   %ebp
    pushl   $_ZvGuardHandler
    pushl   %fs:0
    movl    %esp, %fs:0
    movl    16(%ebp), %ecx
    movl    12(%ebp), %esi
1:  testl   %ecx, %ecx
    jz      2f
    decl    %ecx
    pushl   (%esi,%ecx,4)
    jmp     1b
2:  call    *8(%ebp)
    leal    -32(%ebp), %esp
    movl    20(%ebp), %ecx
    testl   %ecx, %ecx
    jz      ZvGuardResume
    movl    %eax, (%ecx)
ZvGuardResume:
    cld
    movl    (%esp), %eax
    movl    %eax, %fs:0
    movl    12(%esp), %eax
    leal    -12(%ebp), %esp
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    ret
)");

extern "C" DWORD ZvCallGuarded(FARPROC lpfn, const DWORD* lpArgs, DWORD nArgs, DWORD* lpResult);

namespace {

#define ZV_AREA_PAGES 5         // text slot (2), its end page, small slot (1), its end page

BYTE* lpAreas;                  // ZV_MAX_CALL_DEPTH areas, reserved at the first use
DWORD cbPage;
BOOL  afAreaCommitted[ZV_MAX_CALL_DEPTH];

// Puts a guard page back below the stack in use once an overflow has consumed it.
void RearmStackGuard(void)
{
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    UINT_PTR cbPage = si.dwPageSize;
    MEMORY_BASIC_INFORMATION mbi;
    BYTE* lpHere = (BYTE*)&mbi;
    if (VirtualQuery(lpHere, &mbi, sizeof(mbi)) == 0)
        return;
    BYTE* p = (BYTE*)mbi.AllocationBase;
    BYTE* lpLowest = NULL;
    while (p < lpHere && VirtualQuery(p, &mbi, sizeof(mbi)) != 0) {
        if (mbi.State == MEM_COMMIT && (mbi.Protect & PAGE_GUARD))
            return;     // a guard is still in place
        if (lpLowest == NULL && mbi.State == MEM_COMMIT &&
            !(mbi.Protect & (PAGE_NOACCESS | PAGE_GUARD)))
            lpLowest = p;
        p += mbi.RegionSize;
    }
    if (lpLowest == NULL)
        return;
    BYTE* lpGuard = lpLowest + 2 * cbPage;
    BYTE* lpHerePage = (BYTE*)((UINT_PTR)lpHere & ~(cbPage - 1));
    if (lpGuard + cbPage >= lpHerePage)
        return;     // no room left below the frames in use
    DWORD dwOld;
    VirtualProtect(lpGuard, cbPage, PAGE_READWRITE | PAGE_GUARD, &dwOld);
}

} // namespace

DWORD CallAddInGuarded(ADDINPROC lpfn, const DWORD* lpArgs, DWORD nArgs, DWORD* lpResult)
{
    DWORD dwResult = 0;
    DWORD dwCode = ZvCallGuarded(lpfn, lpArgs, nArgs, &dwResult);
    if (dwCode == EXCEPTION_STACK_OVERFLOW)
        RearmStackGuard();
    if (lpResult != NULL)
        *lpResult = dwCode == 0 ? dwResult : 0;
    return dwCode;
}

LPVOID GetCallBuffer(int nDepth, int nSlot, DWORD cb)
{
    if (nDepth < 0 || nDepth >= ZV_MAX_CALL_DEPTH)
        return NULL;
    if (lpAreas == NULL) {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        cbPage = si.dwPageSize;
        lpAreas = (BYTE*)VirtualAlloc(NULL, (SIZE_T)ZV_MAX_CALL_DEPTH * ZV_AREA_PAGES * cbPage,
                                      MEM_RESERVE, PAGE_NOACCESS);
        if (lpAreas == NULL)
            return NULL;
    }
    BYTE* lpArea = lpAreas + (SIZE_T)nDepth * ZV_AREA_PAGES * cbPage;
    if (!afAreaCommitted[nDepth]) {
        // Pages 2 and 4 stay reserved only: touching them faults.
        if (VirtualAlloc(lpArea, 2 * cbPage, MEM_COMMIT, PAGE_READWRITE) == NULL ||
            VirtualAlloc(lpArea + 3 * cbPage, cbPage, MEM_COMMIT, PAGE_READWRITE) == NULL)
            return NULL;
        afAreaCommitted[nDepth] = TRUE;
    }
    BYTE* lpEnd = nSlot == ZV_SLOT_TEXT ? lpArea + 2 * cbPage : lpArea + 4 * cbPage;
    DWORD cbSlot = nSlot == ZV_SLOT_TEXT ? 2 * cbPage : cbPage;
    if (cb > cbSlot)
        return NULL;
    return lpEnd - cb;
}

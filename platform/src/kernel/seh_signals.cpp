// Fault signals as structured exceptions. SIGSEGV, SIGBUS, SIGFPE and SIGILL are caught on an alternate
// stack (SA_ONSTACK, so a stack overflow can still be reported) with SA_NODEFER, because the translator
// leaves the handler by throwing: the exception unwinds through the signal frame into the faulting code
// (built with -fnon-call-exceptions; the compiler gives no unwind entry to code it proves cannot trap, such
// as a function doing only stack accesses, so a catch directly around such a call is not reached). A fault
// on a thread without translator, or whose translator returns, goes to the disposition that was in place
// before ours (another handler or the default action): our handler puts that back and returns, so the
// faulting instruction runs again under it.
#include "kernel/seh_dispatch.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

namespace platform {
namespace {

constexpr std::size_t kAlternateStackBytes = 256 * 1024;
constexpr std::uintptr_t kStackOverflowSlack = 64 * 1024; // below the stack's lowest address

struct FaultSignal {
    int number;
    struct sigaction previous;
};

FaultSignal g_faultSignals[] = {{SIGSEGV, {}}, {SIGBUS, {}}, {SIGFPE, {}}, {SIGILL, {}}};

// The lowest address of the calling thread's stack; 0 when unknown.
thread_local std::uintptr_t t_stackLow = 0;

struct CodeForSignalCode {
    int signalCode;
    DWORD exceptionCode;
};

constexpr CodeForSignalCode kArithmeticCodes[] = {
    {FPE_INTDIV, EXCEPTION_INT_DIVIDE_BY_ZERO},   {FPE_INTOVF, EXCEPTION_INT_OVERFLOW},
    {FPE_FLTDIV, EXCEPTION_FLT_DIVIDE_BY_ZERO},   {FPE_FLTOVF, EXCEPTION_FLT_OVERFLOW},
    {FPE_FLTUND, EXCEPTION_FLT_UNDERFLOW},        {FPE_FLTRES, EXCEPTION_FLT_INEXACT_RESULT},
    {FPE_FLTINV, EXCEPTION_FLT_INVALID_OPERATION}, {FPE_FLTSUB, EXCEPTION_ARRAY_BOUNDS_EXCEEDED},
};

constexpr CodeForSignalCode kInstructionCodes[] = {
    {ILL_PRVOPC, EXCEPTION_PRIV_INSTRUCTION},
    {ILL_PRVREG, EXCEPTION_PRIV_INSTRUCTION},
};

DWORD Lookup(const auto& table, int signalCode, DWORD otherwise)
{
    for (const auto& row : table)
        if (row.signalCode == signalCode)
            return row.exceptionCode;
    return otherwise;
}

bool IsStackOverflow(std::uintptr_t address)
{
    return t_stackLow != 0 && address < t_stackLow + static_cast<std::uintptr_t>(getpagesize()) &&
           address + kStackOverflowSlack >= t_stackLow;
}

// How the faulting instruction used the address, from the page-fault error code of the processor.
ULONG_PTR AccessKind(const void* context)
{
#if defined(__x86_64__)
    const auto errorCode = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR];
    if (errorCode & 0x10)
        return EXCEPTION_EXECUTE_FAULT;
    return (errorCode & 0x2) ? EXCEPTION_WRITE_FAULT : EXCEPTION_READ_FAULT;
#else
    (void)context;
    return EXCEPTION_READ_FAULT;
#endif
}

void* InstructionAddress(const siginfo_t& info, const void* context)
{
#if defined(__x86_64__)
    (void)info;
    return reinterpret_cast<void*>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    (void)info;
    return reinterpret_cast<void*>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return info.si_addr;
#endif
}

EXCEPTION_RECORD RecordOf(int signal, const siginfo_t& info, const void* context)
{
    EXCEPTION_RECORD record{};
    record.ExceptionAddress = InstructionAddress(info, context);
    const auto address = reinterpret_cast<ULONG_PTR>(info.si_addr);
    switch (signal) {
    case SIGSEGV:
        record.ExceptionCode = IsStackOverflow(address) ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
        record.NumberParameters = 2;
        record.ExceptionInformation[0] = AccessKind(context);
        record.ExceptionInformation[1] = address;
        break;
    case SIGBUS:
        if (info.si_code == BUS_ADRALN) {
            record.ExceptionCode = EXCEPTION_DATATYPE_MISALIGNMENT;
        } else {
            constexpr ULONG_PTR kDeviceError = 0xC0000185; // the status behind the in-page error
            record.ExceptionCode = EXCEPTION_IN_PAGE_ERROR;
            record.NumberParameters = 3;
            record.ExceptionInformation[0] = AccessKind(context);
            record.ExceptionInformation[1] = address;
            record.ExceptionInformation[2] = kDeviceError;
        }
        break;
    case SIGFPE:
        record.ExceptionCode = Lookup(kArithmeticCodes, info.si_code, EXCEPTION_FLT_INVALID_OPERATION);
        break;
    default:
        record.ExceptionCode = Lookup(kInstructionCodes, info.si_code, EXCEPTION_ILLEGAL_INSTRUCTION);
        break;
    }
    return record;
}

FaultSignal* FaultSignalOf(int number)
{
    for (auto& fault : g_faultSignals)
        if (fault.number == number)
            return &fault;
    return nullptr;
}

void OnFaultSignal(int signal, siginfo_t* info, void* context)
{
    // Only faults of this thread's own instructions are exceptions; a signal sent by kill() is not.
    if (info->si_code > 0) {
        EXCEPTION_RECORD record = RecordOf(signal, *info, context);
        TranslateStructuredException(record);
    }
    sigaction(signal, &FaultSignalOf(signal)->previous, nullptr);
    if (info->si_code <= 0)
        raise(signal);
}

void InstallHandlers()
{
    struct sigaction action {};
    action.sa_sigaction = OnFaultSignal;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (auto& fault : g_faultSignals)
        sigaction(fault.number, &action, &fault.previous);
}

// This thread's alternate signal stack, when it had none; removed when the thread ends.
class AlternateStack {
public:
    AlternateStack()
    {
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
            return;
        void* memory = mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = kAlternateStackBytes;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(memory, kAlternateStackBytes);
            return;
        }
        m_memory = memory;
    }
    ~AlternateStack()
    {
        if (!m_memory)
            return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_memory) {
            stack_t disabled{};
            disabled.ss_flags = SS_DISABLE;
            sigaltstack(&disabled, nullptr);
        }
        munmap(m_memory, kAlternateStackBytes);
    }
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

private:
    void* m_memory = nullptr;
};

void RecordStackBounds()
{
    if (t_stackLow != 0)
        return;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0)
        t_stackLow = reinterpret_cast<std::uintptr_t>(low);
    pthread_attr_destroy(&attributes);
}

} // namespace

void PrepareFaultHandling()
{
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    thread_local AlternateStack alternateStack;
    RecordStackBounds();
}

} // namespace platform

/*
 * Turns a fatal signal inside a plug-in call into one line of text for a reporter. The PluginCall
 * objects of a thread form a stack linked through t_call; the signal handler has describeCrash
 * read its top, and with no call there the signal gets its default action. The handler needs a
 * stack of its own, which handleCrashes gives to its calling thread and CrashStack to others. On
 * Windows no handler is installed, and only the marks, the names and the description remain.
 */
#include "module_crash.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <array>
#include <atomic>
#include <utility>

#include "px_codes.h"

namespace pxhost {
namespace {

// The innermost call into a plug-in on this thread; nullptr outside. Plain data, so a
// signal handler may read it.
thread_local const PluginCall* t_call = nullptr;

std::atomic<CrashReporter> g_reporter{nullptr};

constexpr std::array<std::pair<int32_t, const char*>, 8> kAudioRequests{{
    {MOD_OPEN, "MOD_OPEN"},
    {MOD_CLOSE, "MOD_CLOSE"},
    {MOD_NEW_SAMPLE_RATE, "MOD_NEW_SAMPLE_RATE"},
    {MOD_NEW_BLOCK_SIZE, "MOD_NEW_BLOCK_SIZE"},
    {MOD_GET_PIN_PROPERTIES, "MOD_GET_PIN_PROPERTIES"},
    {MOD_RESUME, "MOD_RESUME"},
    {MOD_GUI_NOTIFY, "MOD_GUI_NOTIFY"},
    {MOD_GET_PROCESS_INFO, "MOD_GET_PROCESS_INFO"},
}};

constexpr std::array<std::pair<int32_t, const char*>, 13> kGuiRequests{{
    {GUI_INITIALISE, "GUI_INITIALISE"},
    {GUI_CLOSE, "GUI_CLOSE"},
    {GUI_PAINT, "GUI_PAINT"},
    {GUI_LBUTTON_DOWN, "GUI_LBUTTON_DOWN"},
    {GUI_LBUTTON_UP, "GUI_LBUTTON_UP"},
    {GUI_MOUSE_MOVE, "GUI_MOUSE_MOVE"},
    {GUI_MODULE_MSG, "GUI_MODULE_MSG"},
    {GUI_PIN_VALUE_CHANGE, "GUI_PIN_VALUE_CHANGE"},
    {GUI_WINDOW_OPEN, "GUI_WINDOW_OPEN"},
    {GUI_WINDOW_CLOSE, "GUI_WINDOW_CLOSE"},
    {GUI_IDLE, "GUI_IDLE"},
    {GUI_NEW_CONNECTION, "GUI_NEW_CONNECTION"},
    {GUI_DISCONNECT, "GUI_DISCONNECT"},
}};

template <size_t N>
const char* nameOf(const std::array<std::pair<int32_t, const char*>, N>& names, int32_t code) {
    for (const auto& [known, name] : names) {
        if (known == code) {
            return name;
        }
    }
    return "request";
}

// Appends `part` to `text` within `size` (the terminating zero included).
void append(char* text, int size, int* length, const char* part) {
    // One byte is kept for the zero: "abort" added to an empty text of size 4 leaves "abo" and a
    // length of 3. Once the text is full, later parts add nothing.
    while (*part != '\0' && *length + 1 < size) {
        text[(*length)++] = *part++;
    }
    text[*length] = '\0';
}

#ifndef _WIN32
constexpr int kCrashStatus = 1;

constexpr std::array<std::pair<int, const char*>, 5> kFatalSignals{{
    {SIGSEGV, "segmentation fault"},
    {SIGBUS, "bus error"},
    {SIGFPE, "arithmetic fault"},
    {SIGILL, "illegal instruction"},
    {SIGABRT, "abort"},
}};

// Room for the handler when the fault is a stack overflow (main thread; other threads
// take a CrashStack of the same size).
constexpr size_t kAlternateStackBytes = 1 << 16;
alignas(16) char g_alternate_stack[kAlternateStackBytes];

// sigaltstack affects the calling thread alone, so each thread needs its own call and its own
// kAlternateStackBytes of memory.
void useSignalStack(char* stack) {
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = kAlternateStackBytes;
    sigaltstack(&alternate, nullptr);
}

extern "C" void onFatalSignal(int signal_number) {
    char text[256];
    const int length = describeCrash(signal_number, text, sizeof text);
    const CrashReporter reporter = g_reporter.load();
    if (length > 0 && reporter != nullptr) {
        // What the plug-in did is reported; a core file would hold nothing of ours.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        reporter(text, length);
        // _exit skips the atexit functions and static destructors, which could trip over whatever
        // state the crash left behind.
        _exit(kCrashStatus);
    }
    // Not in a plug-in: pxhost's own fault takes its usual course, core file and all.
    signal(signal_number, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one stays pending and takes the
    // default action when the handler returns.
    raise(signal_number);
}
#endif

}  // namespace

// Calls nest: one made from within another is the one reported while it lasts, and the destructor
// then puts the outer one back. Objects must therefore end in reverse order on the thread that
// made them. The texts are kept as pointers, so they must outlive the object, as literals and the
// request names do.
PluginCall::PluginCall(const char* subject, const char* call, bool unbound)
    : m_outer(t_call), m_subject(subject), m_call(call), m_unbound(unbound) {
    t_call = this;
}

PluginCall::~PluginCall() { t_call = m_outer; }

const char* audioRequestName(int32_t code) { return nameOf(kAudioRequests, code); }

const char* guiRequestName(int32_t code) { return nameOf(kGuiRequests, code); }

int describeCrash([[maybe_unused]] int signal_number, char* text, int size) {
    const PluginCall* call = t_call;
    if (call == nullptr || size <= 0) {
        return 0;
    }
    const char* what = "fatal signal";
#ifndef _WIN32
    // A signal without an entry keeps the general words, as every signal does on Windows.
    for (const auto& [known, name] : kFatalSignals) {
        what = known == signal_number ? name : what;
    }
#endif
    int length = 0;
    text[0] = '\0';
    // The parts are joined in the caller's buffer without allocating, which a signal handler must
    // not do. "the module", "process" and SIGFPE give "the module crashed in process: arithmetic
    // fault", of length 47.
    for (const char* part : {call->m_subject, " crashed in ", call->m_call, ": ", what}) {
        append(text, size, &length, part);
    }
    if (call->m_unbound) {
        append(text, size, &length, "; does open() call the base class?");
    }
    return length;
}

#ifndef _WIN32
CrashStack::CrashStack() : m_stack(std::make_unique<char[]>(kAlternateStackBytes)) {
    useSignalStack(m_stack.get());
}

// The signal stack is switched off here because m_stack is freed after this body; a later signal
// would otherwise run on freed memory. This has to happen on the thread that ran the constructor.
CrashStack::~CrashStack() {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
}
#else
CrashStack::CrashStack() = default;
CrashStack::~CrashStack() = default;
#endif

void handleCrashes(CrashReporter reporter) {
    // The reporter is stored before the handlers go in, so the first signal caught already finds
    // it.
    g_reporter.store(reporter);
#ifndef _WIN32
    // The static's initialiser runs once, so a later call only replaces the reporter, and
    // g_alternate_stack stays with the thread of the first call.
    static const bool installed = [] {
        useSignalStack(g_alternate_stack);
        for (const auto& [signal_number, name] : kFatalSignals) {
            struct sigaction action {};
            action.sa_handler = onFatalSignal;
            // Without this flag the handler would run on the thread's normal stack, where an
            // overflow leaves it no room.
            action.sa_flags = SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(signal_number, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
#endif
}

}  // namespace pxhost

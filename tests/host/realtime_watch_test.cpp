// The real-time watch from inside: which calls count into which tally as watches nest and
// pause (the host answering a module counted as the host's), how a tally describes them,
// and a tally that runs out of room; which caller names a call made through the runtime's
// own code.
#include "realtime_watch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>

#include "runtime_code.h"

namespace {

using pxrt::CallKind;

TEST(RealtimeWatch, CountsOnlyWhileWatchedIntoTheInnermostTally) {
    pxrt::Tally outer;
    pxrt::Tally inner;
    pxrt::count("malloc", CallKind::kAllocation, nullptr);  // not watched: nowhere
    {
        const pxrt::Watching watching(&outer);
        pxrt::count("malloc", CallKind::kAllocation, nullptr);
        {
            const pxrt::Watching keeps(nullptr);  // null keeps the tally in force
            pxrt::count("free", CallKind::kAllocation, nullptr);
        }
        {
            const pxrt::Watching module(&inner);
            pxrt::count("pthread_mutex_lock", CallKind::kLock, nullptr);
            {
                const pxrt::Paused paused;  // what is no one's to answer for
                pxrt::count("malloc", CallKind::kAllocation, nullptr);
            }
            // The host answering the module's callback: the host's, not the module's.
            const pxrt::HostWork host(&outer);
            pxrt::count("operator new", CallKind::kAllocation, nullptr);
            {
                const pxrt::HostWork unwatched(nullptr);  // no host stretch watched: nowhere
                pxrt::count("operator new", CallKind::kAllocation, nullptr);
            }
        }
        pxrt::count("write", CallKind::kIo, nullptr);
        EXPECT_EQ(pxrt::watched(), &outer);
    }
    EXPECT_EQ(pxrt::watched(), nullptr);
    EXPECT_EQ(pxrt::describe(outer, CallKind::kAllocation),
              "malloc 1 time, free 1 time, operator new 1 time");
    EXPECT_EQ(pxrt::describe(outer, CallKind::kIo), "write 1 time");
    EXPECT_EQ(pxrt::describe(outer, CallKind::kLock), "");
    EXPECT_EQ(pxrt::describe(inner, CallKind::kLock), "pthread_mutex_lock 1 time");
    EXPECT_EQ(inner.total(), 1u);
}

TEST(RealtimeWatch, NamesBeyondTheRoomAreCountedTogether) {
    pxrt::Tally tally;
    static std::string names[pxrt::Tally::kRoom + 2];
    const pxrt::Watching watching(&tally);
    for (size_t i = 0; i < std::size(names); ++i) {
        names[i] = "call" + std::to_string(i);
        pxrt::count(names[i].c_str(), CallKind::kSleep, nullptr);
        pxrt::count(names[i].c_str(), CallKind::kSleep, nullptr);
    }
    EXPECT_EQ(tally.used, pxrt::Tally::kRoom);
    EXPECT_EQ(tally.others, 4u);
    EXPECT_EQ(tally.total(), 2 * std::size(names));
    EXPECT_EQ(tally.total(CallKind::kSleep), 2 * pxrt::Tally::kRoom);
}

}  // namespace

namespace {

// A function of the test program, which has its symbol table: a call returning just past
// its first byte was made from inside it.
[[gnu::noinline]] void callingFunction() { asm volatile(""); }

TEST(RealtimeWatch, NamesEachFunctionsFirstCallerOnceDescribed) {
    pxrt::Tally tally;
    const auto* inside = reinterpret_cast<const char*>(&callingFunction) + 1;
    {
        const pxrt::Watching watching(&tally);
        pxrt::count("malloc", CallKind::kAllocation, inside);
        pxrt::count("malloc", CallKind::kAllocation, nullptr);  // not the first: not named
        pxrt::count("write", CallKind::kIo, nullptr);           // no caller known
    }
    const std::string callers = pxrt::describeCallers(tally, CallKind::kAllocation);
    EXPECT_NE(callers.find("malloc first from (anonymous namespace)::callingFunction()+0x1 in "),
              std::string::npos)
        << callers;
    EXPECT_EQ(pxrt::describeCallers(tally, CallKind::kIo), "");
}

// The callers a walk would find above a call made by operator new: its own caller and, when
// `with_caller`, a function of the test program's above it.
bool with_caller = true;
size_t walkFromOperatorNew(const void* innermost, const void*, const void** callers, size_t room) {
    callers[0] = innermost;
    if (!with_caller || room < 2) {
        return 1;
    }
    callers[1] = reinterpret_cast<const char*>(&callingFunction) + 1;
    return 2;
}

TEST(RealtimeWatch, ACallFromTheRuntimesCodeNamesItsFirstCallerOutsideIt) {
    auto* const allocator = static_cast<void* (*)(std::size_t)>(&::operator new);
    const auto* inside_new = reinterpret_cast<const char*>(allocator) + 1;
    const struct {
        bool with_caller;
        const char* named;
    } cases[] = {
        {true, "malloc first from (anonymous namespace)::callingFunction()+0x1 in "},
        // Nothing known above it: the runtime's function is better than no name.
        {false, "malloc first from operator new("},
    };
    for (const auto& c : cases) {
        with_caller = c.with_caller;
        pxrt::Tally tally;
        {
            const pxrt::Watching watching(&tally);
            pxrt::count("malloc", CallKind::kAllocation, inside_new, nullptr, &walkFromOperatorNew);
        }
        const std::string callers = pxrt::describeCallers(tally, CallKind::kAllocation);
        EXPECT_NE(callers.find(c.named), std::string::npos) << callers;
    }
}

TEST(RuntimeCode, TellsTheRuntimesFunctionsFromAnAuthors) {
    const struct {
        const char* named;
        bool runtime;
    } cases[] = {
        {"operator new[](unsigned int)+0x19 in x.dll", true},
        {"operator delete(void*, unsigned int)+0x5 in x.dll", true},
        {"malloc+0x6 in x.dll", true},  // an import's stub
        {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> "
         ">::reserve(unsigned int)+0x51 in x.dll",
         true},
        {"void std::vector<float, std::allocator<float> >::_M_realloc_insert<float "
         "const&>(__gnu_cxx::__normal_iterator<float*, std::vector<float, "
         "std::allocator<float> > >, float const&)+0x3c in x.so",
         true},
        {"pthread_mutex_lock+0x3a in x.dll", true},  // std::mutex on Windows
        {"Gain::process(int, int)+0x2c in gain.so", false},
        {"freeVoices(int)+0x2 in synth.so", false},
        {"Mixer::mix(std::vector<float, std::allocator<float> >&)+0x10 in m.so", false},
        {"px_trampoline<&fixture::OneInOneOut<(anonymous "
         "namespace)::Allocates>::process>::raw(void*, int, int)+0x74 in x.dll",
         false},
        {"x.dll+0x1a2c (0x4a0 past the export makeModule)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pxrt::inRuntimeCode(c.named), c.runtime) << c.named;
    }
}

}  // namespace

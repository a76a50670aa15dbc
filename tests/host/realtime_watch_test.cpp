// The real-time watch from inside: which calls count into which tally as watches nest and
// pause (the host answering a module counted as the host's), how a tally describes them,
// and a tally that runs out of room.
#include "realtime_watch.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace

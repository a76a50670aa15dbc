// The real-time watch from inside: which calls count into which tally as watches nest and
// pause, how a tally describes them, and a tally that runs out of room.
#include "realtime_watch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pxrt::CallKind;

TEST(RealtimeWatch, CountsOnlyWhileWatchedIntoTheInnermostTally) {
    pxrt::Tally outer;
    pxrt::Tally inner;
    pxrt::count("malloc", CallKind::kAllocation);  // not watched: nowhere
    {
        const pxrt::Watching watching(&outer);
        pxrt::count("malloc", CallKind::kAllocation);
        {
            const pxrt::Watching keeps(nullptr);  // null keeps the tally in force
            pxrt::count("free", CallKind::kAllocation);
        }
        {
            const pxrt::Watching module(&inner);
            pxrt::count("pthread_mutex_lock", CallKind::kLock);
            const pxrt::Paused host;  // the host's own work inside the module's call
            pxrt::count("malloc", CallKind::kAllocation);
        }
        pxrt::count("write", CallKind::kIo);
        EXPECT_EQ(pxrt::watched(), &outer);
    }
    EXPECT_EQ(pxrt::watched(), nullptr);
    EXPECT_EQ(pxrt::describe(outer, CallKind::kAllocation), "malloc 1 time, free 1 time");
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
        pxrt::count(names[i].c_str(), CallKind::kSleep);
        pxrt::count(names[i].c_str(), CallKind::kSleep);
    }
    EXPECT_EQ(tally.used, pxrt::Tally::kRoom);
    EXPECT_EQ(tally.others, 4u);
    EXPECT_EQ(tally.total(), 2 * std::size(names));
    EXPECT_EQ(tally.total(CallKind::kSleep), 2 * pxrt::Tally::kRoom);
}

}  // namespace

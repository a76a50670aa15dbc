/*
 * Each thread has one pointer to the tally its calls are counted into, and count() returns at once
 * while it is null. Watching objects swap that pointer and put the earlier one back, so nested
 * stretches unwind like a stack. Counting stores raw return addresses only; describeCallers()
 * turns them into names later, because that is too slow for the watched thread.
 */
#include "realtime_watch.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "code_name.h"
#include "runtime_code.h"

namespace pxrt {
namespace {

// Initial-exec: reading it never calls into the dynamic loader, which may allocate.
__attribute__((tls_model("initial-exec"))) thread_local Tally* current = nullptr;

// The first caller outside the runtime's own code, else the innermost one named.
std::optional<std::string> firstCaller(const Tally::Entry& entry) {
    std::optional<std::string> innermost;
    for (const void* caller : entry.first_callers) {
        if (caller == nullptr) {
            break;
        }
        auto name = nameCode(caller);
        if (!name) {
            continue;
        }
        if (!inRuntimeCode(*name)) {
            return name;
        }
        // Kept as the fallback for a chain whose named callers all lie in runtime code.
        if (!innermost) {
            innermost = std::move(name);
        }
    }
    return innermost;
}

}  // namespace

uint64_t Tally::total() const {
    // Starts from the calls that found no room; the overload by kind leaves them out, since their
    // kind was not stored.
    uint64_t sum = others;
    for (size_t i = 0; i < used; ++i) {
        sum += entries[i].count;
    }
    return sum;
}

uint64_t Tally::total(CallKind kind) const {
    uint64_t sum = 0;
    for (size_t i = 0; i < used; ++i) {
        sum += entries[i].kind == kind ? entries[i].count : 0;
    }
    return sum;
}

void count(const char* name, CallKind kind, const void* caller) {
    count(name, kind, caller, nullptr, nullptr);
}

void count(const char* name, CallKind kind, const void* caller, const void* stack,
           CallerWalk walk) {
    Tally* tally = current;
    if (tally == nullptr) {
        return;
    }
    for (size_t i = 0; i < tally->used; ++i) {
        // Compares the text, so equal names at different addresses share one entry, which keeps
        // the kind and callers of its first call.
        if (std::strcmp(tally->entries[i].name, name) == 0) {
            ++tally->entries[i].count;
            return;
        }
    }
    // Tested only after the search, so a full table still counts the names it already holds.
    if (tally->used == Tally::kRoom) {
        ++tally->others;
        return;
    }
    Tally::Entry& entry = tally->entries[tally->used++];
    // Sets the remaining caller slots to null, so the list ends properly even without a walk.
    entry = {name, kind, 1, {caller}};
    if (walk != nullptr && caller != nullptr) {
        walk(caller, stack, entry.first_callers, Tally::kCallerDepth);
    }
}

Tally* watched() { return current; }

Watching::Watching(Tally* tally) : m_before(current) {
    // Null leaves the current tally in place here, whereas the Pause constructor below stores null
    // and so stops the counting.
    if (tally != nullptr) {
        current = tally;
    }
}
Watching::Watching(Pause, Tally* instead) : m_before(current) { current = instead; }
Watching::~Watching() { current = m_before; }

bool interposed() {
    static const bool found = [] {
        // The inner scope ends the watch before the tally is read; a count above zero shows that
        // malloc reached count().
        Tally tally;
        {
            const Watching watching(&tally);
            // volatile: the compiler may not drop a pair it can see through.
            void* volatile block = std::malloc(1);
            std::free(block);
        }
        return tally.total(CallKind::kAllocation) > 0;
    }();
    return found;
}

std::string describe(const Tally& tally, CallKind kind) {
    std::string text;
    for (size_t i = 0; i < tally.used; ++i) {
        const Tally::Entry& entry = tally.entries[i];
        if (entry.kind != kind) {
            continue;
        }
        // Two mallocs and one free give "malloc 2 times, free 1 time".
        text += (text.empty() ? "" : ", ") + std::string(entry.name) + " " +
                std::to_string(entry.count) + (entry.count == 1 ? " time" : " times");
    }
    return text;
}

std::string describeCallers(const Tally& tally, CallKind kind) {
    std::string text;
    for (size_t i = 0; i < tally.used; ++i) {
        const Tally::Entry& entry = tally.entries[i];
        const auto caller = entry.kind == kind ? firstCaller(entry) : std::nullopt;
        if (caller) {
            text += (text.empty() ? "" : ", ") + std::string(entry.name) + " first from " + *caller;
        }
    }
    return text;
}

const char* kindName(CallKind kind) {
    switch (kind) {
    case CallKind::kAllocation:
        return "allocation";
    case CallKind::kLock:
        return "lock or wait";
    case CallKind::kSleep:
        return "sleep";
    case CallKind::kIo:
        return "file or console I/O";
    }
    return "call";
}

}  // namespace pxrt

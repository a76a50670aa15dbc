#include "realtime_watch.h"

#include <cstdlib>
#include <cstring>

#include "code_name.h"

namespace pxrt {
namespace {

// Initial-exec: reading it never calls into the dynamic loader, which may allocate.
__attribute__((tls_model("initial-exec"))) thread_local Tally* current = nullptr;

}  // namespace

uint64_t Tally::total() const {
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
    Tally* tally = current;
    if (tally == nullptr) {
        return;
    }
    for (size_t i = 0; i < tally->used; ++i) {
        if (std::strcmp(tally->entries[i].name, name) == 0) {
            ++tally->entries[i].count;
            return;
        }
    }
    if (tally->used == Tally::kRoom) {
        ++tally->others;
        return;
    }
    tally->entries[tally->used++] = {name, kind, 1, caller};
}

Tally* watched() { return current; }

Watching::Watching(Tally* tally) : m_before(current) {
    if (tally != nullptr) {
        current = tally;
    }
}
Watching::Watching(Pause, Tally* instead) : m_before(current) { current = instead; }
Watching::~Watching() { current = m_before; }

bool interposed() {
    static const bool found = [] {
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
        text += (text.empty() ? "" : ", ") + std::string(entry.name) + " " +
                std::to_string(entry.count) + (entry.count == 1 ? " time" : " times");
    }
    return text;
}

std::string describeCallers(const Tally& tally, CallKind kind) {
    std::string text;
    for (size_t i = 0; i < tally.used; ++i) {
        const Tally::Entry& entry = tally.entries[i];
        const auto caller = entry.kind == kind && entry.first_caller != nullptr
                                ? nameCode(entry.first_caller)
                                : std::nullopt;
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

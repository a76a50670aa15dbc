// What both sides of the reference host keep of the calls an object makes back to it: the
// calls in order, counts by code, and the host's findings; and the entry the object calls,
// which hands each call to the instance its record's host_ptr names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "realtime_watch.h"

namespace pxhost {

// `Instance` answers the calls (`answer`, a friend may keep it private); `Record` is
// the record the object calls back with; `Call` the log entry, whose code is `kCode`.
template <typename Instance, typename Record, typename Call, int32_t Call::*kCode>
class HostCallLog {
public:
    const std::vector<Call>& log() const { return m_log; }
    void clearLog() { m_log.clear(); }
    size_t count(int32_t code) const {
        return static_cast<size_t>(std::count_if(
            m_log.begin(), m_log.end(), [code](const Call& c) { return c.*kCode == code; }));
    }
    // Problems the host noticed.
    const std::vector<std::string>& findings() const { return m_findings; }

protected:
    // The host entry given to makeModule. What the host does to answer is its own work,
    // never counted against the module's watched calls, but counted as the host's where the
    // host's own stretch is watched.
    static intptr_t callback(Record* record, int32_t code, int32_t index, int32_t value, void* ptr,
                             float opt) {
        auto* self = static_cast<Instance*>(record->host_ptr);
        const pxrt::HostWork work(self->m_host_watch);
        return self->answer(code, index, value, ptr, opt);
    }
    // A log entry for a call as the object made it; the instance adds what it knows.
    static Call made(int32_t code, int32_t index, int32_t value, void* ptr, float opt) {
        Call call;
        call.*kCode = code;
        call.index = index;
        call.value = value;
        call.ptr = reinterpret_cast<intptr_t>(ptr);
        call.opt = opt;
        return call;
    }

    std::vector<Call> m_log;
    std::vector<std::string> m_findings;
    // What the thread counted into outside the module's entry under way (null: nothing).
    pxrt::Tally* m_host_watch = nullptr;
};

}  // namespace pxhost

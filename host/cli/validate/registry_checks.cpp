// Checks of a plug-in's registry: getModuleProperties and makeModule by index.
#include <climits>
#include <set>

#include "audio_instance.h"
#include "px_rules.h"
#include "validate/checks.h"

namespace pxcli::validate {
namespace {

constexpr int32_t kFarIndex = 1000000;
// Counts the first read too: two more are compared with it.
constexpr int32_t kReadsCompared = 3;

// Order matters: the same rows in another order are a difference. The raw pointers are not
// compared, so a plug-in may answer equal text from another address.
bool sameRows(const std::vector<pxhost::ModuleInfo>& a, const std::vector<pxhost::ModuleInfo>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].id != b[i].id || a[i].about != b[i].about ||
            a[i].flags != b[i].flags || a[i].flags2 != b[i].flags2 ||
            a[i].sdk_version != b[i].sdk_version) {
            return false;
        }
    }
    return true;
}

}  // namespace

void checkRegistryDense(Context& context, Result& result) {
    const std::vector<pxhost::ModuleInfo> rows = context.plugin.modules();
    // With no rows there is nothing for the later loops to check, and one failure says it all.
    if (rows.empty()) {
        result.fail("the registry has no rows: getModuleProperties(0) answers 0");
        return;
    }
    // Rows are numbered from 0, so the count is itself the first index outside: with 3 rows the
    // loop tries 3, 4, 1000000, -1 and INT32_MIN.
    const auto count = static_cast<int32_t>(rows.size());
    for (const int32_t index : {count, count + 1, kFarIndex, -1, INT32_MIN}) {
        PXModuleProperties properties{};
        if (context.plugin.getModuleProperties(index, &properties) != 0) {
            result.fail("getModuleProperties(" + std::to_string(index) +
                        ") answers a row, past the end of the registry at " +
                        std::to_string(count));
        }
        // A null host callback and host pointer will do, since the index has to be refused
        // whatever else is passed.
        if (context.plugin.makeModule(index, kKindAudio, nullptr, nullptr) != nullptr) {
            result.fail("makeModule(" + std::to_string(index) +
                        ", 1) made an object for an index outside the registry");
        }
    }
    std::set<std::string> ids;
    for (const pxhost::ModuleInfo& row : rows) {
        const std::string which = "row " + std::to_string(row.index);
        // The raw pointer tests for null and the copied text for emptiness; either one fails the
        // row. For the about text below only null counts, and only as a warning.
        if (row.raw.name == nullptr || row.name.empty()) {
            result.fail(which + " has no name");
        }
        if (row.raw.id == nullptr || row.id.empty()) {
            // Ids enter the set only when they are not empty, so two rows without an id are
            // reported as lacking one, not as repeating each other.
            result.fail(which + " has no id");
        } else if (!ids.insert(row.id).second) {
            result.fail(which + " repeats the id \"" + row.id + "\" of an earlier row");
        }
        if (row.raw.about == nullptr) {
            result.warn(which + " has no about text");
        }
    }
}

void checkRegistryStable(Context& context, Result& result) {
    const std::vector<pxhost::ModuleInfo> first = context.plugin.modules();
    // `first` is read 1, so the loop's read 1 is the second and is reported as "read 2".
    for (int32_t read = 1; read < kReadsCompared; ++read) {
        if (!sameRows(first, context.plugin.modules())) {
            result.fail("read " + std::to_string(read + 1) +
                        " of the registry differs from the first");
        }
    }
    // Making and closing a module of every row must not change the registry either.
    for (const pxhost::ModuleInfo& row : first) {
        // The instance lives for one turn of the loop, so it is destroyed before the next row's is
        // made, and the last is gone before the final comparison.
        pxhost::AudioInstance audio(context.plugin, row.index);
    }
    if (!sameRows(first, context.plugin.modules())) {
        result.fail("the registry changed after modules were made and closed");
    }
}

}  // namespace pxcli::validate

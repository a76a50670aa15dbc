/*
 * Writes the run as one JSON document, walking from the run to its plug-ins, their modules and the
 * checks of both. One JsonWriter is passed down by reference and remembers the nesting, so each
 * helper must close what it opens. writeChecks and writeSummary begin with a key and so need an
 * open object around them, while writePlugin writes an element of an array.
 */
#include "validate/json_report.h"

#include <vector>

#include "validate/json_writer.h"

namespace pxcli::validate {
namespace {

void writeChecks(const std::vector<CheckRecord>& checks, JsonWriter& json) {
    json.key("checks");
    json.beginArray();
    for (const CheckRecord& record : checks) {
        json.beginObject();
        json.member("name", record.check->name);
        json.member("outcome", outcomeName(record.result.outcome()));
        // A success has no reason member, but its notes array is there even when empty.
        if (record.result.outcome() != Outcome::kSuccess) {
            json.member("reason", record.result.reason());
        }
        json.key("notes");
        json.beginArray();
        for (const std::string& note : record.result.notes()) {
            json.value(note);
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
}

void writePlugin(const PluginRecord& plugin, JsonWriter& json) {
    json.beginObject();
    json.member("path", plugin.path);
    // An interrupted plug-in may still have the status kListed, because its modules were read
    // before the checks were cut short. It must not be reported as validated, so the interruption
    // takes precedence over the stored status.
    const bool validated = plugin.status == ListingStatus::kListed && !plugin.interrupted;
    const ListingStatus status = plugin.interrupted ? ListingStatus::kInterrupted : plugin.status;
    json.member("status", validated ? "validated" : listingStatusName(status));
    if (!validated) {
        json.member("reason", plugin.reason);
    }
    // Written whatever the status is, so the checks that ran before an interruption are kept. A
    // plug-in without any gets an empty array.
    writeChecks(plugin.checks, json);
    json.key("modules");
    json.beginArray();
    for (const ModuleRecord& module : plugin.modules) {
        json.beginObject();
        json.member("index", module.index);
        json.member("name", module.name);
        json.member("id", module.id);
        writeChecks(module.checks, json);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

void writeSummary(const Totals& totals, JsonWriter& json) {
    json.key("summary");
    json.beginObject();
    // The explicit type selects the writer's uint64_t overload. A count of another unsigned type
    // could match several number overloads equally well and not compile.
    json.member("plugins", uint64_t{totals.plugins});
    json.member("modules", uint64_t{totals.modules});
    json.member("checks", uint64_t{totals.checks});
    // Writes zero counts too, so readers find the same keys in every summary.
    for (const Outcome outcome : {Outcome::kSuccess, Outcome::kFailed, Outcome::kSkipped,
                                  Outcome::kWarning, Outcome::kCrashed}) {
        json.member(outcomeName(outcome), uint64_t{totals.of(outcome)});
    }
    json.key("not_validated");
    json.beginObject();
    for (const ListingStatus status : {ListingStatus::kNotLoaded, ListingStatus::kCrashed,
                                       ListingStatus::kTimedOut, ListingStatus::kInterrupted}) {
        json.member(listingStatusName(status), uint64_t{totals.of(status)});
    }
    json.endObject();
    json.member("passed", totals.passed);
    json.endObject();
}

}  // namespace

void writeJson(const RunRecord& run, const Totals& totals, std::ostream& out) {
    JsonWriter json(out);
    json.beginObject();
    json.member("seed", run.seed);
    json.member("level", run.level);
    json.member("isolation", run.in_process ? "in process" : "child process");
    json.key("plugins");
    json.beginArray();
    for (const PluginRecord& plugin : run.plugins) {
        writePlugin(plugin, json);
    }
    json.endArray();
    json.key("unmatched_modules");
    json.beginArray();
    for (const std::string& name : run.unmatched_modules) {
        json.value(name);
    }
    json.endArray();
    writeSummary(totals, json);
    json.endObject();
    // The writer puts line breaks before what it writes, so the last line needs its own.
    out << '\n';
    out.flush();
}

}  // namespace pxcli::validate

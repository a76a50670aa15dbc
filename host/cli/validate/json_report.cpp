#include "validate/json_report.h"

#include <vector>

#include "validate/markup.h"

namespace pxcli::validate {
namespace {

constexpr const char* kIndent = "  ";

// Writes nested objects and arrays, one member or element a line.
class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : m_out(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void key(const std::string& name) {
        nextLine();
        m_out << jsonString(name) << ": ";
        m_after_key = true;
    }
    void value(const std::string& text) { scalar(jsonString(text)); }
    void value(const char* text) { value(std::string(text)); }
    void value(uint64_t number) { scalar(std::to_string(number)); }
    void value(int32_t number) { scalar(std::to_string(number)); }
    void value(bool flag) { scalar(flag ? "true" : "false"); }

    void member(const std::string& name, const std::string& text) {
        key(name);
        value(text);
    }
    template <typename T>
    void member(const std::string& name, T number) {
        key(name);
        value(number);
    }

private:
    void nextLine() {
        if (m_after_key) {
            m_after_key = false;
            return;
        }
        if (!m_empty.empty()) {
            m_out << (m_empty.back() ? "\n" : ",\n");
            m_empty.back() = false;
            for (size_t i = 0; i < m_empty.size(); ++i) {
                m_out << kIndent;
            }
        }
    }
    void scalar(const std::string& text) {
        nextLine();
        m_out << text;
    }
    void open(char bracket) {
        nextLine();
        m_out << bracket;
        m_empty.push_back(true);
    }
    void close(char bracket) {
        const bool empty = m_empty.back();
        m_empty.pop_back();
        if (!empty) {
            m_out << '\n';
            for (size_t i = 0; i < m_empty.size(); ++i) {
                m_out << kIndent;
            }
        }
        m_out << bracket;
    }

    std::ostream& m_out;
    std::vector<bool> m_empty;  // per open container: nothing written in it yet
    bool m_after_key = false;
};

void writeChecks(const std::vector<CheckRecord>& checks, JsonWriter& json) {
    json.key("checks");
    json.beginArray();
    for (const CheckRecord& record : checks) {
        json.beginObject();
        json.member("name", record.check->name);
        json.member("outcome", outcomeName(record.result.outcome()));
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
    const bool validated = plugin.status == ListingStatus::kListed && !plugin.interrupted;
    const ListingStatus status = plugin.interrupted ? ListingStatus::kInterrupted : plugin.status;
    json.member("status", validated ? "validated" : listingStatusName(status));
    if (!validated) {
        json.member("reason", plugin.reason);
    }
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
    json.member("plugins", uint64_t{totals.plugins});
    json.member("modules", uint64_t{totals.modules});
    json.member("checks", uint64_t{totals.checks});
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
    out << '\n';
    out.flush();
}

}  // namespace pxcli::validate

// SIGINT, SIGTERM and SIGHUP sent to pxhost while a plug-in hangs, for each command that
// runs one: pxhost ends by the signal, no process of the run is left (by process group and
// by parent), no temporary file is left, and validate's reports are written whole, naming
// the interruption.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "validate_results.h"

#if __has_include(<libxml/parser.h>)
#include <libxml/parser.h>
#define PX_TEST_READS_XML 1
#endif

namespace {

using pxtest::fixturePlugin;
using pxtest::Json;
using pxtest::ScratchFolder;

// How long the processes of a run may take to go once pxhost has ended.
constexpr auto kGoneWithin = std::chrono::seconds(2);
constexpr auto kPoll = std::chrono::milliseconds(10);
constexpr auto kReadyWithin = std::chrono::seconds(60);

// A field of /proc/PID/stat after the command name: 0 the state, 1 the parent, 2 the group.
bool statOf(pid_t pid, char* state, pid_t* parent, pid_t* group) {
    // Read with read(2): a process that ends meanwhile fails the read (ESRCH).
    const int descriptor = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY);
    if (descriptor < 0) {
        return false;
    }
    char buffer[1024];
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    close(descriptor);
    if (got <= 0) {
        return false;
    }
    const std::string text(buffer, static_cast<size_t>(got));
    const size_t end = text.rfind(')');
    if (end == std::string::npos) {
        return false;
    }
    std::istringstream fields(text.substr(end + 1));
    return static_cast<bool>(fields >> *state >> *parent >> *group);
}

// Live (not zombie) processes whose parent or group is `pid`.
std::vector<pid_t> processesOf(pid_t pid, bool by_group) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const auto other = static_cast<pid_t>(std::stol(name));
        char state = 0;
        pid_t parent = 0;
        pid_t group = 0;
        if (other != pid && statOf(other, &state, &parent, &group) && state != 'Z' &&
            (by_group ? group == pid : parent == pid)) {
            found.push_back(other);
        }
    }
    return found;
}

bool alive(pid_t pid) {
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    return statOf(pid, &state, &parent, &group) && state != 'Z';
}

bool waitFor(const std::function<bool()>& ready, std::chrono::steady_clock::duration patience) {
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= give_up) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

bool temporaryFileIn(const ScratchFolder& folder) {
    for (const std::string& name : folder.files()) {
        if (name.find(".pxhost-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct Command {
    const char* name;
    std::vector<std::string> args;
    // True once the plug-in hangs where the command waits for it.
    std::function<bool(pid_t pxhost, const ScratchFolder&)> hanging;
};

bool hasChild(pid_t pxhost, const ScratchFolder&) { return !processesOf(pxhost, false).empty(); }

bool writing(pid_t, const ScratchFolder& folder) { return temporaryFileIn(folder); }

std::string hangPatch() {
    return "[modules.hang]\nplugin = \"" + fixturePlugin("process_hang") +
           "\"\nmodule = 0\n\n[wires]\naudio = [\"in.0 -> hang.In\", \"hang.Out -> out.0\"]\n";
}

void expectReportsNameTheInterruption(const ScratchFolder& folder, const std::string& out,
                                      const std::string& signal_name) {
    const std::string note = "not run: interrupted by " + signal_name;
    const Json doc = Json::parse(out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << out;
    EXPECT_NE(doc.dump().find(note), std::string::npos) << doc.dump();
    EXPECT_EQ(doc["summary"]["passed"], false);
    // The plug-in whose checks were cut short is not reported validated.
    EXPECT_EQ(doc["plugins"][0]["status"], "interrupted") << doc.dump();
    const std::string junit = pxtest::readFile(folder / "j.xml");
    EXPECT_NE(junit.find(note), std::string::npos) << junit;
    // Cut short while loading or while checking (a slow build reaches either): an error
    // case of its own either way.
    EXPECT_NE(junit.find("type=\"interrupted\""), std::string::npos) << junit;
#ifdef PX_TEST_READS_XML
    xmlDocPtr xml = xmlReadMemory(junit.data(), static_cast<int>(junit.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_NE(xml, nullptr) << junit;
    xmlFreeDoc(xml);
#endif
}

TEST(PxhostInterruption, EveryCommandEndsByTheSignalAndLeavesNothingBehind) {
    const std::vector<Command> commands{
        {"validate",
         {"validate", fixturePlugin("make_hang"), "--quick", "--json", "--junit", "j.xml"},
         hasChild},
        {"list", {"list", fixturePlugin("registry_hang")}, hasChild},
        {"render", {"render", fixturePlugin("process_hang"), "0", "in.wav", "out.wav"}, writing},
        {"patch", {"patch", "hang.toml", "in.wav", "out.wav"}, writing},
    };
    const struct {
        int number;
        const char* name;
    } signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    // To pxhost alone, as kill does, or to its whole group, as a terminal's Ctrl-C and
    // timeout do.
    for (const Command& command : commands) {
        for (const auto& sent : signals) {
            for (const bool to_group : {false, true}) {
                SCOPED_TRACE(std::string(command.name) + ", " + sent.name +
                             (to_group ? " to the group" : ""));
                ScratchFolder folder;
                pxtest::writeWav(folder / "in.wav", {48000, {std::vector<float>(4800, 0.25f)}});
                folder.write("hang.toml", hangPatch());
                const pid_t pxhost = pxtest::startIn(folder, [&command] {
                    std::vector<char*> argv{const_cast<char*>(PXHOST_PATH)};
                    for (const std::string& a : command.args) {
                        argv.push_back(const_cast<char*>(a.c_str()));
                    }
                    argv.push_back(nullptr);
                    execv(PXHOST_PATH, argv.data());
                });
                ASSERT_TRUE(waitFor([&] { return command.hanging(pxhost, folder); }, kReadyWithin));
                const std::vector<pid_t> children = processesOf(pxhost, false);
                kill(to_group ? -pxhost : pxhost, sent.number);
                int status = 0;
                const bool ended = waitFor(
                    [&] { return waitpid(pxhost, &status, WNOHANG) == pxhost; }, pxtest::kPatience);
                if (!ended) {
                    kill(-pxhost, SIGKILL);
                    waitpid(pxhost, &status, 0);
                }
                ASSERT_TRUE(ended) << "pxhost did not end";
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sent.number) << status;
                const bool gone = waitFor(
                    [&] {
                        bool any = !processesOf(pxhost, true).empty();
                        for (const pid_t child : children) {
                            any = any || alive(child);
                        }
                        return !any;
                    },
                    kGoneWithin);
                if (!gone) {
                    kill(-pxhost, SIGKILL);
                }
                EXPECT_TRUE(gone) << "a process of the run was left";
                EXPECT_FALSE(temporaryFileIn(folder));
                EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
                if (std::string(command.name) == "validate") {
                    expectReportsNameTheInterruption(folder, pxtest::readFile(folder / ".stdout"),
                                                     sent.name);
                }
            }
        }
    }
}

}  // namespace

namespace {

// A run started with SIGHUP ignored (nohup) keeps ignoring it, and still ends by SIGTERM.
TEST(PxhostInterruption, AnIgnoredHangupStaysIgnored) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", {48000, {std::vector<float>(4800, 0.25f)}});
    const pxtest::Ran ran =
        pxtest::runShell("trap '' HUP\n\"$PXHOST\" render " + fixturePlugin("process_hang") +
                             " 0 in.wav out.wav & run=$!\n"
                             "until ls out.wav.pxhost-* >/dev/null 2>&1; do sleep 0.05; done\n"
                             "kill -HUP $run\n"
                             // Nothing to wait for but the signal's effect, were it not ignored.
                             "sleep 0.5\n"
                             "kill -0 $run && echo running\n"
                             "kill -TERM $run; wait $run; echo \"status $?\"\n",
                         folder);
    EXPECT_EQ(ran.out, "running\nstatus 143\n") << ran.err;
}

}  // namespace

#include "isolation.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "cli_error.h"

namespace pxcli::validate {
namespace {

// A child's report: its outcome's number on the first line, then one note a line.
std::string encode(const Result& result) {
    std::string text = std::to_string(static_cast<int>(result.outcome())) + "\n";
    for (std::string note : result.notes()) {
        for (char& c : note) {
            c = c == '\n' ? ' ' : c;
        }
        text += note + "\n";
    }
    return text;
}

Result decode(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    Result result;
    if (!std::getline(lines, line)) {
        return result;
    }
    const auto outcome = static_cast<Outcome>(std::stoi(line));
    while (std::getline(lines, line)) {
        result.add(outcome, line);
    }
    if (result.notes().empty() && outcome != Outcome::kSuccess) {
        result.add(outcome, "");
    }
    return result;
}

Result runHere(const Check& check, Context& context) {
    Result result;
    try {
        check.run(context, result);
    } catch (const CliError& error) {
        result.fail(error.what());
    } catch (const std::exception& error) {
        result.crash(std::string("an exception reached the validator: ") + error.what());
    }
    return result;
}

void writeAll(int descriptor, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(descriptor, text.data() + written, text.size() - written);
        if (n <= 0) {
            return;
        }
        written += static_cast<size_t>(n);
    }
}

std::string readAll(int descriptor) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(descriptor, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

}  // namespace

Result runCheck(const Check& check, Context& context, const Isolation& isolation) {
    if (isolation.in_process) {
        return runHere(check, context);
    }
    int channel[2];
    if (pipe(channel) != 0) {
        throw CliError(std::string("cannot make a pipe for a check: ") + std::strerror(errno));
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        throw CliError(std::string("cannot start a process for a check: ") + std::strerror(errno));
    }
    if (child == 0) {
        close(channel[0]);
        alarm(static_cast<unsigned>(isolation.timeout_seconds));
        writeAll(channel[1], encode(runHere(check, context)));
        std::fflush(nullptr);
        // Straight out: the parent owns the plug-ins and their unloading.
        _exit(0);
    }
    close(channel[1]);
    const std::string report = readAll(channel[0]);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !report.empty()) {
        return decode(report);
    }
    Result result;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        result.fail("did not finish within " + std::to_string(isolation.timeout_seconds) +
                    " s; stopped");
    } else if (WIFSIGNALED(status)) {
        result.crash(std::string("the check's process died of ") + strsignal(WTERMSIG(status)) +
                     " (signal " + std::to_string(WTERMSIG(status)) + ")");
    } else {
        result.crash("the check's process ended with status " +
                     std::to_string(WEXITSTATUS(status)) + " before reporting");
    }
    return result;
}

}  // namespace pxcli::validate

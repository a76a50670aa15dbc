// pxhost patch PATCH --live --panel through a dummy JACK server the test starts under a
// name of its own: the page is served over HTTP while the server plays, a WebSocket gets
// the layout, the values and (for a patch with outputs) levels that move; what the page
// sets reaches the GUI side (its idle calls go on) and the audio side (its value shows),
// a script plays before the page comes, and the page's Stop ends the run with its report.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <regex>
#include <set>

#include "pxhost_runner.h"

namespace {

using pxtest::ScratchFolder;

constexpr int kWaitMs = 20000;
constexpr int kSocketTimeoutS = 5;
// Messages read before a check gives up (about 25 a second of each kind).
constexpr int kMessagesWatched = 400;

// A connection to the panel's server on the loopback address.
class Connection {
public:
    explicit Connection(int port) : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
        timeval timeout{kSocketTimeoutS, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_open = connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() { close(m_fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open() const { return m_open; }
    void write(const std::string& bytes) const {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<size_t>(n);
        }
    }
    // Exactly `count` bytes, or fewer at the end of the stream or after the time-out.
    std::string read(size_t count) const {
        std::string bytes(count, '\0');
        size_t got = 0;
        while (got < count) {
            const ssize_t n = ::recv(m_fd, bytes.data() + got, count - got, 0);
            if (n <= 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }
    // Up to the blank line that ends an HTTP head.
    std::string head() const {
        std::string text;
        while (text.find("\r\n\r\n") == std::string::npos) {
            const std::string byte = read(1);
            if (byte.empty()) {
                break;
            }
            text += byte;
        }
        return text;
    }

private:
    int m_fd;
    bool m_open = false;
};

std::string httpHead(int port, const std::string& target, const std::string& extra = {}) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host + "\r\n" +
           extra + "\r\n";
}

// The page's WebSocket, as a browser opens it: text frames in, masked text frames out.
class PageSocket {
public:
    PageSocket(int port, const std::string& token) : m_connection(port) {
        m_connection.write(httpHead(port, "/ws?token=" + token,
                                    "Connection: Upgrade\r\nUpgrade: websocket\r\n"
                                    "Sec-WebSocket-Version: 13\r\n"
                                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"));
        m_upgraded = m_connection.head().rfind("HTTP/1.1 101", 0) == 0;
    }
    bool upgraded() const { return m_upgraded; }

    // The next text message, or none when the connection ends or is silent too long.
    std::optional<std::string> message() {
        for (;;) {
            const std::string start = m_connection.read(2);
            if (start.size() < 2) {
                return std::nullopt;
            }
            uint64_t length = static_cast<uint8_t>(start[1]) & 0x7f;
            const size_t extended = length == 126 ? 2 : length == 127 ? 8 : 0;
            if (extended > 0) {
                const std::string bytes = m_connection.read(extended);
                length = 0;
                for (const char byte : bytes) {
                    length = length << 8 | static_cast<uint8_t>(byte);
                }
            }
            std::string payload = m_connection.read(static_cast<size_t>(length));
            const int opcode = static_cast<uint8_t>(start[0]) & 0x0f;
            if (opcode == 1) {
                return payload;
            }
            if (opcode == 8) {
                return std::nullopt;
            }
        }
    }
    // The first message whose text contains `part`, within kMessagesWatched.
    std::optional<std::string> messageWith(const std::string& part) {
        for (int k = 0; k < kMessagesWatched; ++k) {
            const auto text = message();
            if (!text) {
                return std::nullopt;
            }
            if (text->find(part) != std::string::npos) {
                return text;
            }
        }
        return std::nullopt;
    }
    void send(const std::string& text) {
        const std::array<char, 4> mask{0x12, 0x34, 0x56, 0x78};
        std::string frame{static_cast<char>(0x81), static_cast<char>(0x80 | text.size())};
        frame.append(mask.begin(), mask.end());
        for (size_t k = 0; k < text.size(); ++k) {
            frame += static_cast<char>(text[k] ^ mask[k % mask.size()]);
        }
        m_connection.write(frame);
    }

private:
    Connection m_connection;
    bool m_upgraded = false;
};

// A live panel run started in the background, on a server of the test's own.
class LivePanelRun {
public:
    LivePanelRun(const ScratchFolder& folder, const std::string& server, const std::string& args)
        : m_folder(folder) {
        const std::string script =
            "export JACK_DEFAULT_SERVER=" + server +
            "\n"
            "\"$PXHOST\" -q tone in.wav --seconds 2 --rate 48000 --channels 2 --noise pink\n"
            "timeout 60 jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jackd=$!\n"
            "trap 'kill $jackd 2>/dev/null; wait $jackd' EXIT\n"
            "for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done\n"
            "timeout 40 \"$PXHOST\" patch " +
            args + " --seconds 30 > live.txt 2>&1\necho \"patch $?\" >> live.txt\n";
        m_child = pxtest::startIn(folder, [&script] {
            setenv("PXHOST", PXHOST_PATH, 1);
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        });
        const std::regex address("http://127\\.0\\.0\\.1:([0-9]+)/\\?token=([0-9a-f]+)\n");
        for (int waited = 0; waited < kWaitMs && m_port == 0; waited += 20) {
            std::smatch found;
            const std::string text = pxtest::readFile(folder / "live.txt");
            if (std::regex_search(text, found, address)) {
                m_port = std::stoi(found[1]);
                m_token = found[2];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // A run a failed check left behind is stopped with its server.
    ~LivePanelRun() {
        if (!m_ended) {
            kill(-m_child, SIGTERM);
            end();
        }
    }
    LivePanelRun(const LivePanelRun&) = delete;
    LivePanelRun& operator=(const LivePanelRun&) = delete;

    int port() const { return m_port; }
    const std::string& token() const { return m_token; }
    // Waits for the run (and its server) to end; what it printed.
    std::string end() {
        m_ended = true;
        pxtest::finish(m_child, m_folder, pxtest::kPatience);
        return pxtest::readFile(m_folder / "live.txt");
    }

private:
    const ScratchFolder& m_folder;
    pid_t m_child = -1;
    int m_port = 0;
    std::string m_token;
    bool m_ended = false;
};

bool liveBuilt(const ScratchFolder& folder) {
    return !pxtest::kSanitized &&
           pxtest::runShell("\"$PXHOST\" play --help && command -v jackd && command -v jack_lsp",
                            folder)
                   .status == 0 &&
           pxtest::runShell("\"$PXHOST\" patch --help | grep -q -- --panel", folder).status == 0;
}

std::string examplePatch(const std::string& name) {
    return std::string(PX_DOCS_DIR) + "/../examples/patches/" + name;
}

std::string serverName(const char* what) {
    return std::string("pxhost-test-livepanel-") + what + "-" + std::to_string(getpid());
}

// The values the next messages give the pin `key` ("MODULE.POSITION"), each once, read
// until every one of `wanted` came, or the messages stop.
std::set<std::string> valuesOf(PageSocket& socket, const std::string& key,
                               const std::set<std::string>& wanted) {
    std::set<std::string> seen;
    const std::regex value("\"" + key + "\":([^,}]+)");
    while (!std::includes(seen.begin(), seen.end(), wanted.begin(), wanted.end())) {
        const auto text = socket.messageWith("\"type\":\"values\"");
        if (!text) {
            break;
        }
        std::smatch found;
        if (std::regex_search(*text, found, value)) {
            seen.insert(found[1]);
        }
    }
    return seen;
}

TEST(PxhostLivePanel, ServesThePageWhileTheServerPlaysAndMetersWhatPlays) {
    ScratchFolder folder;
    if (!liveBuilt(folder)) {
        GTEST_SKIP() << "pxhost play, the panel or jackd is not built or installed here";
    }
    LivePanelRun run(folder, serverName("widen"),
                     "\"" + examplePatch("widen.toml") + "\" in.wav --live --loop --panel");
    ASSERT_NE(run.port(), 0) << pxtest::readFile(folder / "live.txt");
    {
        Connection page(run.port());
        ASSERT_TRUE(page.open());
        page.write(httpHead(run.port(), "/?token=" + run.token(), "Connection: close\r\n"));
        const std::string head = page.head();
        EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
    }
    PageSocket socket(run.port(), run.token());
    ASSERT_TRUE(socket.upgraded());
    const auto layout = socket.messageWith("\"type\":\"layout\"");
    ASSERT_TRUE(layout);
    for (const char* module : {"\"enc\"", "\"side\"", "\"dec\""}) {
        EXPECT_NE(layout->find(module), std::string::npos) << module << "\n" << *layout;
    }
    // The levels move, and the pair is drawn on the goniometer.
    std::set<std::string> peaks;
    bool points = false;
    const std::regex peak("\"peak\":([-0-9.e]+)");
    for (int k = 0; k < 20; ++k) {
        const auto meters = socket.messageWith("\"type\":\"meters\"");
        ASSERT_TRUE(meters) << "no more meters after " << k;
        std::smatch found;
        if (std::regex_search(*meters, found, peak)) {
            peaks.insert(found[1]);
        }
        points = points || meters->find("\"points\":[[") != std::string::npos;
    }
    EXPECT_GT(peaks.size(), 2u);
    EXPECT_TRUE(points);
    // A value the page sets reaches the audio side, which shows it back (side.Y1 is its
    // pin 6: five X, then the Y).
    const std::smatch y1 = [&layout] {
        std::smatch found;
        std::regex_search(*layout, found, std::regex("\"name\":\"Y1\",\"pin\":([0-9]+)"));
        return found;
    }();
    ASSERT_FALSE(y1.empty()) << *layout;
    socket.send(R"({"type":"set","module":"side","pin":"Y1","value":-42})");
    const std::set<std::string> shown = valuesOf(socket, "1." + y1[1].str(), {"-42.0"});
    EXPECT_EQ(shown.count("-42.0"), 1u) << ::testing::PrintToString(shown);
    socket.send(R"({"type":"stop"})");
    const std::string printed = run.end();
    for (const char* line :
         {"patch: ", " periods of 256 frames at 48000 Hz", "  side (zk_4Shaping)\n", "patch 0\n"}) {
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    }
}

TEST(PxhostLivePanel, TheGuiSidesRunBesideThePlayingServer) {
    ScratchFolder folder;
    if (!liveBuilt(folder)) {
        GTEST_SKIP() << "pxhost play, the panel or jackd is not built or installed here";
    }
    // The script plays first, and its init is the GUI sides' one.
    folder.write("fast.script", "init\nset tick.MS 50\n");
    LivePanelRun run(folder, serverName("gui"),
                     "\"" + examplePatch("panel.toml") + "\" --live --script fast.script --panel");
    ASSERT_NE(run.port(), 0) << pxtest::readFile(folder / "live.txt");
    PageSocket socket(run.port(), run.token());
    ASSERT_TRUE(socket.upgraded());
    ASSERT_TRUE(socket.messageWith("\"type\":\"layout\""));
    // The blinker switched on from the page: its lamp (tick's pin 0) goes on and off at
    // the GUI side's idle calls.
    socket.send(R"({"type":"set","module":"tick","pin":"3","value":"ON"})");
    const std::set<std::string> lamp{"false", "true"};
    EXPECT_EQ(valuesOf(socket, "2.0", lamp), lamp);
    // What the module writes is refused, beside the pin.
    socket.send(R"({"type":"set","module":"label","pin":"3","value":"mine"})");
    const auto refused = socket.messageWith("\"type\":\"error\"");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("written by the module itself"), std::string::npos) << *refused;
    socket.send(R"({"type":"stop"})");
    const std::string printed = run.end();
    EXPECT_NE(printed.find(">      set tick pin 2 \"MS\" = 50\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("  tick (zk_Tick)\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("patch 0\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("host finding"), std::string::npos) << printed;
}

}  // namespace

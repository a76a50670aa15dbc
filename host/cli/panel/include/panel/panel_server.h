// The panel's HTTP and WebSocket server, on the loopback address only, on a thread of
// its own: it serves the page, checks every request (panel_access.h), sends each page
// the layout and the latest values, and queues what pages send for the run to take.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pxcli {

struct PanelInbound {
    int client = 0;
    std::string text;
};

class PanelServer {
public:
    // Listens on 127.0.0.1:port (0: any free port); throws CliError.
    explicit PanelServer(uint16_t port);
    ~PanelServer();
    PanelServer(const PanelServer&) = delete;
    PanelServer& operator=(const PanelServer&) = delete;

    uint16_t port() const;
    // http://127.0.0.1:PORT/?token=TOKEN
    std::string address() const;

    // Starts serving; `layout` is the first message every page gets.
    void start(std::string layout);
    // To every page; the latest values also greet pages that connect later.
    void broadcastValues(std::string values);
    void broadcast(std::string text);
    void send(int client, std::string text);
    // What pages sent since the last call.
    std::vector<PanelInbound> take();
    // Lets the pages read what was sent, then closes every connection.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace pxcli

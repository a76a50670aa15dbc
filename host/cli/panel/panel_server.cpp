/*
 * Serves the panel page and its live messages on the loopback address, from one background thread
 * that runs the io_context. A connection starts as an HttpSession, which checks access and then
 * either answers the request or hands its socket to a WsSession. Calls from the run's thread are
 * posted to the context, so the session map and the send queues are touched on the server's thread
 * alone and need no lock. The inbox is the exception: pages' texts wait there under a mutex until
 * take() collects them. The constructor binds the port, start() sets the layout and begins
 * accepting, and stop() joins the thread.
 */
#include "panel/panel_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "panel/panel_access.h"
#include "panel/panel_page.h"
#include "text/cli_error.h"

namespace pxcli {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// A request over this limit or the header's gets the "request too large" answer in
// HttpSession::onRead.
constexpr uint64_t kMaxRequestBody = 4096;
constexpr uint32_t kMaxRequestHeader = 8192;
// Frames up to this size are read and answered by the parser (which refuses more than
// kMaxPanelMessage); a larger one closes the connection.
constexpr size_t kMaxFrame = 65536;
// Messages waiting for a page that does not read them; beyond this it is dropped.
constexpr size_t kMaxQueued = 256;
// Set anew for each request read on a kept connection, so an idle browser connection ends too.
constexpr auto kRequestTimeout = std::chrono::seconds(30);
// stop() sleeps this long on the caller's thread, so a longer grace delays the end of each run.
constexpr auto kStopGrace = std::chrono::milliseconds(200);
// Beast writes the version as major times ten plus minor: 11 is HTTP/1.1.
constexpr int kHttpVersion = 11;

struct Hub;

// One page's WebSocket. Each pending read or write holds a shared_ptr to the session, and the hub
// only a weak one, so the session dies once no operation is pending.
class WsSession : public std::enable_shared_from_this<WsSession> {
public:
    WsSession(tcp::socket socket, Hub& hub) : m_ws(std::move(socket)), m_hub(hub) {}
    void accept(http::request<http::string_body> request);
    void send(std::shared_ptr<const std::string> text);
    void close();

private:
    void onAccept(beast::error_code error);
    void read();
    void onRead(beast::error_code error, size_t);
    void write();
    void onWrite(beast::error_code error, size_t);

    websocket::stream<beast::tcp_stream> m_ws;
    beast::flat_buffer m_buffer;
    // The front entry is the one being written; the rest wait in order. The texts are shared, so a
    // broadcast to many pages keeps one copy.
    std::deque<std::shared_ptr<const std::string>> m_queue;
    Hub& m_hub;
    // Stays 0 until the handshake succeeds; the hub's ids start at 1, so 0 matches no entry in its
    // map.
    int m_id = 0;
};

// What the server's thread shares: the listening socket, the pages, the inbox.
struct Hub {
    // Declared before the acceptor, which is built from it. The hint 1 tells asio that a single
    // thread runs the context.
    net::io_context context{1};
    tcp::acceptor acceptor{context};
    AccessKeys keys;
    std::shared_ptr<const std::string> layout;
    // Null until the first broadcastValues(), then the latest values, kept for pages that connect
    // later.
    std::shared_ptr<const std::string> values;
    std::map<int, std::weak_ptr<WsSession>> sessions;
    int next_id = 1;
    // Guards the inbox alone: onRead fills it on the server's thread while take() empties it on
    // the caller's.
    std::mutex inbox_mutex;
    std::vector<PanelInbound> inbox;

    void each(const std::function<void(WsSession&)>& act) {
        for (auto& [id, weak] : sessions) {
            if (auto session = weak.lock()) {
                act(*session);
            }
        }
    }
};

void WsSession::accept(http::request<http::string_body> request) {
    // The HTTP session's timer stayed behind with its stream when the socket was released, so the
    // WebSocket needs timeouts of its own.
    m_ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    m_ws.read_message_max(kMaxFrame);
    m_ws.async_accept(request, beast::bind_front_handler(&WsSession::onAccept, shared_from_this()));
}

// Registers the page only after the handshake, so no broadcast can write to a socket that is not
// yet open. The layout is queued ahead of the values, which refer to its modules and pins.
void WsSession::onAccept(beast::error_code error) {
    if (error) {
        return;
    }
    m_id = m_hub.next_id++;
    m_hub.sessions[m_id] = weak_from_this();
    send(m_hub.layout);
    if (m_hub.values) {
        send(m_hub.values);
    }
    read();
}

// One read is pending at a time: onRead calls this again after it has emptied the buffer.
void WsSession::read() {
    m_ws.async_read(m_buffer, beast::bind_front_handler(&WsSession::onRead, shared_from_this()));
}

void WsSession::onRead(beast::error_code error, size_t) {
    if (error) {
        m_hub.sessions.erase(m_id);
        return;
    }
    {
        // The lock covers just the push, so a caller in take() waits briefly at most.
        const std::lock_guard lock(m_hub.inbox_mutex);
        m_hub.inbox.push_back({m_id, beast::buffers_to_string(m_buffer.data())});
    }
    // async_read appends to the buffer; without this the next message would begin with the text of
    // this one.
    m_buffer.consume(m_buffer.size());
    read();
}

// Must run on the server's thread. Beast allows one write at a time, so a write starts only when
// the queue was empty: a push that makes the size 1 writes at once, one that makes it 3 waits for
// onWrite to reach it.
void WsSession::send(std::shared_ptr<const std::string> text) {
    if (m_queue.size() >= kMaxQueued) {
        close();
        return;
    }
    m_queue.push_back(std::move(text));
    if (m_queue.size() == 1) {
        write();
    }
}

void WsSession::write() {
    m_ws.text(true);
    // The buffer only points at the string, so the entry stays at the front of the queue until
    // onWrite pops it.
    m_ws.async_write(net::buffer(*m_queue.front()),
                     beast::bind_front_handler(&WsSession::onWrite, shared_from_this()));
}

void WsSession::onWrite(beast::error_code error, size_t) {
    if (error) {
        m_hub.sessions.erase(m_id);
        return;
    }
    m_queue.pop_front();
    if (!m_queue.empty()) {
        write();
    }
}

void WsSession::close() {
    m_hub.sessions.erase(m_id);
    beast::error_code ignored;
    // Closing the socket makes the pending read and write finish with an error, and their handlers
    // then let go of the session.
    beast::get_lowest_layer(m_ws).socket().close(ignored);
}

// Answers the requests of one connection in turn: read, onRead, respond, then read again while the
// connection is kept. It lives through the shared_ptr in its pending handler.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, Hub& hub) : m_stream(std::move(socket)), m_hub(hub) {}

    void read() {
        // A parser takes a single message, so each request gets a new one. m_buffer is kept, as it
        // may already hold the start of the next request.
        m_parser.emplace();
        m_parser->body_limit(kMaxRequestBody);
        m_parser->header_limit(kMaxRequestHeader);
        m_stream.expires_after(kRequestTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         beast::bind_front_handler(&HttpSession::onRead, shared_from_this()));
    }

private:
    void onRead(beast::error_code error, size_t) {
        if (error == http::error::body_limit || error == http::error::header_limit) {
            // The rest of the request is still unread, so the connection can't be kept: those
            // bytes would be parsed as a new request.
            respond(http::status::payload_too_large, "text/plain", "request too large\n", false);
            return;
        }
        if (error) {
            m_stream.socket().shutdown(tcp::socket::shutdown_send, error);
            return;
        }
        http::request<http::string_body> request = m_parser->release();
        RequestFacts facts;
        facts.target = std::string(request.target());
        facts.host = std::string(request[http::field::host]);
        if (request.find(http::field::origin) != request.end()) {
            facts.origin = std::string(request[http::field::origin]);
        }
        facts.cookie = std::string(request[http::field::cookie]);
        // Checked before the path and the method, so a refused caller learns nothing about which
        // paths exist.
        const Access access = checkAccess(facts, m_hub.keys);
        if (access != Access::kAllowed) {
            respond(http::status::forbidden, "text/plain", "refused: " + accessText(access) + "\n",
                    request.keep_alive());
            return;
        }
        const std::string path = targetPath(facts.target);
        if (websocket::is_upgrade(request)) {
            if (path != "/ws") {
                respond(http::status::not_found, "text/plain", "not found\n", false);
                return;
            }
            // The socket moves to the new session. This one starts no further operation, so it
            // ends when the handler returns.
            std::make_shared<WsSession>(m_stream.release_socket(), m_hub)
                ->accept(std::move(request));
            return;
        }
        if (request.method() != http::verb::get) {
            respond(http::status::method_not_allowed, "text/plain", "GET only\n",
                    request.keep_alive());
            return;
        }
        if (path != "/") {
            respond(http::status::not_found, "text/plain", "not found\n", request.keep_alive());
            return;
        }
        // The cookie is given only when the address carried a token; a page request without one
        // gets no Set-Cookie header.
        respond(http::status::ok, "text/html; charset=utf-8", panelPage(), request.keep_alive(),
                queryValue(facts.target, "token").has_value());
    }

    void respond(http::status status, const char* type, std::string body, bool keep_alive,
                 bool give_cookie = false) {
        // Shared with the completion handler because async_write uses the response until it
        // completes, long after this method has returned.
        auto response = std::make_shared<http::response<http::string_body>>(status, kHttpVersion);
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-store");
        response->set("Referrer-Policy", "no-referrer");
        response->set("X-Content-Type-Options", "nosniff");
        response->set("X-Frame-Options", "DENY");
        if (give_cookie) {
            // Browsers share cookies among the ports of one host, so the name is made from the
            // port to keep two running panels apart.
            response->set(http::field::set_cookie, tokenCookieName(m_hub.keys.port) + "=" +
                                                       m_hub.keys.token +
                                                       "; Path=/; HttpOnly; SameSite=Strict");
        }
        response->keep_alive(keep_alive);
        response->body() = std::move(body);
        // Works out the Content-Length from the body, so it must follow the assignment above.
        response->prepare_payload();
        http::async_write(m_stream, *response,
                          [self = shared_from_this(), response](beast::error_code error, size_t) {
                              if (error || !response->keep_alive()) {
                                  self->m_stream.socket().shutdown(tcp::socket::shutdown_send,
                                                                   error);
                                  return;
                              }
                              self->read();
                          });
    }

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    Hub& m_hub;
};

// Keeps one accept pending. A failed accept does not end the loop; only a closed acceptor does,
// which is how stop() ends it.
void acceptNext(Hub& hub) {
    hub.acceptor.async_accept([&hub](beast::error_code error, tcp::socket socket) {
        if (!error) {
            std::make_shared<HttpSession>(std::move(socket), hub)->read();
        }
        if (hub.acceptor.is_open()) {
            acceptNext(hub);
        }
    });
}

}  // namespace

struct PanelServer::Impl {
    Hub hub;
    std::thread thread;
};

// Each step runs only if the one before succeeded, so the error reported is the first one. The
// port is taken here, before start(), which lets address() be used early and a busy port fail at
// once.
PanelServer::PanelServer(uint16_t port) : m_impl(std::make_unique<Impl>()) {
    Hub& hub = m_impl->hub;
    beast::error_code error;
    const tcp::endpoint endpoint(net::ip::address_v4::loopback(), port);
    hub.acceptor.open(endpoint.protocol(), error);
    if (!error) {
        hub.acceptor.set_option(net::socket_base::reuse_address(true), error);
    }
    if (!error) {
        hub.acceptor.bind(endpoint, error);
    }
    if (!error) {
        hub.acceptor.listen(net::socket_base::max_listen_connections, error);
    }
    if (error) {
        throw CliError("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                       error.message());
    }
    // Read back from the socket because port 0 lets the system choose: a request for 0 may give
    // 50123, while 8080 stays 8080.
    hub.keys.port = hub.acceptor.local_endpoint().port();
    hub.keys.token = newToken();
}

// Destroying a std::thread that is still joinable terminates the process, so the thread is joined
// first.
PanelServer::~PanelServer() { stop(); }

uint16_t PanelServer::port() const { return m_impl->hub.keys.port; }

std::string PanelServer::address() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/?token=" + m_impl->hub.keys.token;
}

// To be called once. The layout is set before the first accept because onAccept sends it, and the
// accept is queued before the thread starts because run() returns at once when it has no work.
void PanelServer::start(std::string layout) {
    Hub& hub = m_impl->hub;
    hub.layout = std::make_shared<const std::string>(std::move(layout));
    acceptNext(hub);
    m_impl->thread = std::thread([&hub] { hub.context.run(); });
}

// Also keeps the text for pages that connect later, which would otherwise show nothing until a
// value changes.
void PanelServer::broadcastValues(std::string values) {
    auto text = std::make_shared<const std::string>(std::move(values));
    net::post(m_impl->hub.context, [&hub = m_impl->hub, text] {
        hub.values = text;
        hub.each([&](WsSession& session) { session.send(text); });
    });
}

// Reaches the pages connected now; unlike the values, the text is not kept for later ones.
void PanelServer::broadcast(std::string text) {
    auto shared = std::make_shared<const std::string>(std::move(text));
    net::post(m_impl->hub.context, [&hub = m_impl->hub, shared] {
        hub.each([&](WsSession& session) { session.send(shared); });
    });
}

// The page is looked up when the post runs. If it has gone by then the text is dropped, and since
// ids count upward, the reply can't reach a newer page instead.
void PanelServer::send(int client, std::string text) {
    auto shared = std::make_shared<const std::string>(std::move(text));
    net::post(m_impl->hub.context, [&hub = m_impl->hub, client, shared] {
        const auto found = hub.sessions.find(client);
        if (found != hub.sessions.end()) {
            if (auto session = found->second.lock()) {
                session->send(shared);
            }
        }
    });
}

// Swaps in an empty inbox, so each message is handed out once, in order of arrival.
std::vector<PanelInbound> PanelServer::take() {
    const std::lock_guard lock(m_impl->hub.inbox_mutex);
    return std::exchange(m_impl->hub.inbox, {});
}

// Does nothing before start() or on a second call, so the destructor may follow an explicit
// stop(). The acceptor is closed on the server's thread, which is the one using it.
void PanelServer::stop() {
    if (!m_impl->thread.joinable()) {
        return;
    }
    Hub& hub = m_impl->hub;
    net::post(hub.context, [&hub] {
        beast::error_code ignored;
        hub.acceptor.close(ignored);
    });
    // What was queued (the run's end) goes out before the connections close.
    std::this_thread::sleep_for(kStopGrace);
    hub.context.stop();
    m_impl->thread.join();
}

}  // namespace pxcli

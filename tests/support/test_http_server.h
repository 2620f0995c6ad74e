#pragma once

// A small HTTP server on 127.0.0.1 for tests: each connection is served on the server's thread by a
// handler that writes whatever bytes it likes, pauses and closes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

// The port a socket is bound to.
std::uint16_t boundPort(int fd);
// A socket bound to 127.0.0.1 on an ephemeral port.
int boundLoopbackSocket();

class TestHttpServer;

class Connection {
  public:
    Connection(TestHttpServer& server, int fd, std::string request)
        : m_server(server), m_fd(fd), m_request(std::move(request)) {}
    const std::string& request() const { return m_request; }
    bool send(std::string_view bytes);
    // Waits, but returns early (false) when the server is stopping.
    bool pause(std::chrono::milliseconds ms);
    // Holds the connection open without answering until the server stops.
    void hold() { pause(std::chrono::hours(1)); }

  private:
    TestHttpServer& m_server;
    int m_fd;
    std::string m_request;
};

class TestHttpServer {
  public:
    using Handler = std::function<void(Connection&)>;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> requests() const;

    // Reply helpers.
    static std::string withLength(std::string_view body, std::string_view status = "200 OK");
    static std::string chunked(const std::vector<std::string>& parts);
    // No length and no chunks: the body ends when the connection closes.
    static std::string closeDelimitedHead() { return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"; }

  private:
    friend class Connection;

    bool waitUntilStopping(std::chrono::milliseconds ms);
    bool stopping();
    void run();
    std::string readHead(int fd);

    Handler m_handler;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::vector<std::string> m_requests;
};

// A port on 127.0.0.1 where connections are refused: bound, never listening, for its lifetime.
class RefusingPort {
  public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

  private:
    int m_fd;
    std::uint16_t m_port;
};

// Sets KORVINE_CEP_HOST for its lifetime.
class ScopedCepHost {
  public:
    explicit ScopedCepHost(const std::string& host);
    ~ScopedCepHost();
    ScopedCepHost(const ScopedCepHost&) = delete;
    ScopedCepHost& operator=(const ScopedCepHost&) = delete;

  private:
    bool m_had = false;
    std::string m_old;
};

}  // namespace testsupport

/*
 * Serves scripted replies on a loopback port from one background thread. The thread accepts a
 * connection, reads and records the request head, runs the handler and closes the socket before it
 * takes the next, so a handler that holds its connection keeps later clients waiting. The mutex
 * guards the recorded requests and the stop flag, which the destructor sets to end waits and
 * loops.
 */
#include "support/test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

std::uint16_t boundPort(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

// A socket bound to 127.0.0.1 on an ephemeral port.
int boundLoopbackSocket() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(0x7F000001u);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide;
    // boundPort() finds out which.
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    return fd;
}

bool Connection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a client that has gone into a false result instead of a SIGPIPE that
        // would kill the test. One call may take only part: if 4 of 10 bytes go out, the loop
        // sends the other 6.
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Connection::pause(std::chrono::milliseconds ms) {
    return !m_server.waitUntilStopping(ms);
}

TestHttpServer::TestHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listen = boundLoopbackSocket();
    listen(m_listen, 8);
    m_port = boundPort(m_listen);
    // Started last, once the socket listens and the members it uses are ready. Clients can connect
    // as soon as the constructor returns, as the system queues them.
    m_thread = std::thread([this] { run(); });
}

TestHttpServer::~TestHttpServer() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex so that a waiter between checking the flag and going to sleep cannot
        // miss the wake-up.
        m_stopping = true;
    }
    m_wake.notify_all();
    // The thread still polls the listening socket, so it must end before that is closed.
    m_thread.join();
    close(m_listen);
}

std::vector<std::string> TestHttpServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::string TestHttpServer::withLength(std::string_view body, std::string_view status) {
    return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: text/plain; charset=utf-8\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

std::string TestHttpServer::chunked(const std::vector<std::string>& parts) {
    std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[32];
    for (const auto& part : parts) {
        // Chunk sizes are hexadecimal: a part of 26 bytes is announced as 1a. Parts must not be
        // empty, since size 0 ends the body.
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

bool TestHttpServer::waitUntilStopping(std::chrono::milliseconds ms) {
    std::unique_lock lock(m_mutex);
    return m_wake.wait_for(lock, ms, [this] { return m_stopping; });
}

bool TestHttpServer::stopping() {
    const std::lock_guard lock(m_mutex);
    return m_stopping;
}

void TestHttpServer::run() {
    while (!stopping()) {
        pollfd p{m_listen, POLLIN, 0};
        // The poll gives up after 50 ms so that the stop flag is checked even when no client
        // comes.
        if (poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // small pieces go out at once
        std::string request = readHead(fd);
        {
            // Recorded before the handler runs, so a test can see a request that is still being
            // held. The lock is dropped first because pause() takes the same mutex.
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        Connection c(*this, fd, std::move(request));
        m_handler(c);
        close(fd);
    }
}

std::string TestHttpServer::readHead(int fd) {
    std::string head;
    char buf[4096];
    // Reads up to the blank line that ends the headers. Body bytes that arrive with it are kept,
    // later ones are not read; a client that closes early leaves a partial head.
    while (head.find("\r\n\r\n") == std::string::npos && !stopping()) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) {
            continue;
        }
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        head.append(buf, static_cast<std::size_t>(n));
    }
    return head;
}

// Relies on the socket being bound but not listening; m_fd is declared first, so it is ready when
// the port is read.
RefusingPort::RefusingPort() : m_fd(boundLoopbackSocket()), m_port(boundPort(m_fd)) {}

RefusingPort::~RefusingPort() {
    close(m_fd);
}

ScopedCepHost::ScopedCepHost(const std::string& host) {
    if (const char* old = std::getenv("KORVINE_CEP_HOST")) {
        m_had = true;
        // Copied, because the setenv below may invalidate the pointer from getenv.
        m_old = old;
    }
    setenv("KORVINE_CEP_HOST", host.c_str(), 1);
}

ScopedCepHost::~ScopedCepHost() {
    if (m_had) {
        setenv("KORVINE_CEP_HOST", m_old.c_str(), 1);
    } else {
        unsetenv("KORVINE_CEP_HOST");
    }
}

}  // namespace testsupport

#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct HttpLimits {
    std::chrono::milliseconds connect{5000};         // name lookup and connect
    std::chrono::milliseconds receive{5000};         // longest wait for the next bytes once connected
    std::chrono::milliseconds total{15000};          // the whole exchange
    std::size_t maxBody = std::size_t{1024} * 1024;  // a longer body (or header block) is a failure
};

enum class HttpOutcome {
    Ok,
    NoConnection,  // bad host, name not found, refused, unreachable, connect time-out
    NoReply,       // connected, but the request failed or the reply did not come whole in time
    TooLarge,      // the body is longer than the limit
};

struct HttpReply {
    HttpOutcome outcome = HttpOutcome::NoReply;
    std::string body;  // the whole body when outcome is Ok
    bool ok() const { return outcome == HttpOutcome::Ok; }
};

// Plain HTTP/1.1 GET of http://<host><path>, host being "name" or "name:port" (port 80 when none).
// The reply's status is not examined: on success the body is handed back whole, whether its length
// was announced, it came in chunks or it ended when the server closed the connection.
HttpReply httpGet(std::string_view host, std::string_view path, const HttpLimits& limits);
// The same with the limits in use (the defaults unless a ScopedHttpLimits is alive).
HttpReply httpGet(std::string_view host, std::string_view path);

// Every byte other than an ASCII letter or digit as %XX (upper-case hex).
std::string percentEncode(std::string_view bytes);

// The postal-code service's host: KORVINE_CEP_HOST ("host" or "host:port") when set and not blank,
// otherwise the public service.
std::string cepHost();
inline constexpr std::string_view kDefaultCepHost = "viacep.com.br";

// While alive, `whileWaiting` runs at least every `every` while an httpGet waits for the network
// (a window keeps painting through it). It runs on the calling thread, between waits.
class ScopedHttpWaitHook {
  public:
    ScopedHttpWaitHook(std::function<void()> whileWaiting, std::chrono::milliseconds every);
    ~ScopedHttpWaitHook();
    ScopedHttpWaitHook(const ScopedHttpWaitHook&) = delete;
    ScopedHttpWaitHook& operator=(const ScopedHttpWaitHook&) = delete;

  private:
    std::function<void()> m_previous;
    std::chrono::milliseconds m_previousEvery;
};

// Test seam: replaces the limits used by httpGet(host, path) for its lifetime.
class ScopedHttpLimits {
  public:
    explicit ScopedHttpLimits(const HttpLimits& limits);
    ~ScopedHttpLimits();
    ScopedHttpLimits(const ScopedHttpLimits&) = delete;
    ScopedHttpLimits& operator=(const ScopedHttpLimits&) = delete;

  private:
    HttpLimits m_previous;
};

}  // namespace platform

/*
 * Fetches one HTTP address with libcurl, blocking the caller while still letting a hook run.
 * httpGet checks the host, sets up a handle whose callbacks share one Transfer, and lets perform
 * drive it; the callbacks collect the body, enforce the size limits and record when data last
 * arrived. The result code and the Transfer's flags together then decide the outcome. Default
 * limits are shared by all threads under a mutex, whereas the wait hook is kept per thread.
 */
#include "platform/http_get.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::mutex g_limitsMutex;
HttpLimits g_limits;

// The wait hook belongs to the GUI thread that installs it.
thread_local std::function<void()> t_whileWaiting;
thread_local std::chrono::milliseconds t_waitEvery{100};

// Returns a copy, so a request keeps the limits it started with even if they are replaced
// meanwhile.
HttpLimits limitsInUse() {
    const std::lock_guard lock(g_limitsMutex);
    return g_limits;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isAsciiAlnum(unsigned char b) {
    // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 'a' (0x61). Unlike
    // isalnum, the result does not depend on the locale.
    return (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
}

// "name", "name:port", "[v6]:port": nothing that could change the rest of the address.
bool validHost(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    for (char ch : host) {
        const auto b = static_cast<unsigned char>(ch);
        // Characters such as '/', '?', '#' and '@' are refused because they would end the host
        // part or turn it into user information once the address is joined together.
        if (!isAsciiAlnum(b) && b != '.' && b != '-' && b != '_' && b != ':' && b != '[' && b != ']') {
            return false;
        }
    }
    return true;
}

// State of one request, passed to the callbacks as their user pointer. It must stay at the same
// address until the curl handle is cleaned up.
struct Transfer {
    HttpLimits limits;
    std::string body;
    std::size_t headerBytes = 0;
    bool connected = false;
    bool tooLarge = false;
    SteadyClock::time_point lastActivity = SteadyClock::now();
    std::vector<curl_socket_t> sockets;  // open sockets of this transfer
};

int onSocketCreated(void* user, curl_socket_t fd, curlsocktype /*purpose*/) {
    static_cast<Transfer*>(user)->sockets.push_back(fd);
    return CURL_SOCKOPT_OK;
}

// Installing this callback makes closing the socket our job. The descriptor leaves the list first,
// so noteBytesArrived does not query a number the system may have given to something else.
int onSocketClosing(void* user, curl_socket_t fd) {
    auto& sockets = static_cast<Transfer*>(user)->sockets;
    sockets.erase(std::remove(sockets.begin(), sockets.end(), fd), sockets.end());
    return close(fd);
}

// The callbacks see only whole header lines and decoded body data; the kernel knows when the last
// bytes of all came in.
void noteBytesArrived(Transfer& t) {
    const auto now = SteadyClock::now();
    for (const curl_socket_t fd : t.sockets) {
        tcp_info info{};
        socklen_t len = sizeof info;
        // tcpi_last_data_recv counts milliseconds since data last came in: 300 means activity at
        // now minus 300 ms. Taking the later time keeps lastActivity from moving backwards, for
        // instance to before the connection was noted.
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 && info.tcpi_state == TCP_ESTABLISHED) {
            t.lastActivity =
                std::max(t.lastActivity, now - std::chrono::milliseconds(info.tcpi_last_data_recv));
        }
    }
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    // The body never exceeds maxBody, so this subtraction cannot wrap, whereas adding n to the
    // size might. With a limit of 1000 and 900 bytes held, 100 more are taken and 101 end the
    // transfer.
    if (n > t->limits.maxBody - t->body.size()) {
        t->tooLarge = true;
        return 0;  // anything but n ends the transfer
    }
    t->body.append(data, n);
    return n;
}

std::size_t onHeader(char* /*data*/, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    t->headerBytes += n;
    // Headers are counted apart from the body but against the same limit. Passing it leaves
    // tooLarge unset, so the request ends as NoReply.
    return t->headerBytes > t->limits.maxBody ? 0 : n;
}

// Called once the connection is open, just before the request goes out.
int onConnected(void* user, char* /*ip*/, char* /*localIp*/, int /*port*/, int /*localPort*/) {
    // From here a failure counts as NoReply instead of NoConnection, and the receive time-out
    // starts afresh, so time spent connecting is not charged to it.
    auto* t = static_cast<Transfer*>(user);
    t->connected = true;
    t->lastActivity = SteadyClock::now();
    return CURL_PREREQFUNC_OK;
}

// True once the connection has been silent for the whole receive time-out.
bool receiveTimedOut(Transfer& t) {
    noteBytesArrived(t);
    // Before the connection is open only the connect and total time-outs apply.
    return t.connected && SteadyClock::now() - t.lastActivity >= t.limits.receive;
}

// Also checked by libcurl while it works inside one step.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero answer makes libcurl abort the transfer; httpGet then reports NoReply, as it does
    // for the time-out found in perform.
    return receiveTimedOut(*static_cast<Transfer*>(user)) ? 1 : 0;
}

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Runs the transfer to its end, waking at least every few milliseconds so that the receive time-out
// ends at its time (not at libcurl's next once-a-second progress call) and the wait hook runs.
CURLcode perform(CURL* h, Transfer& t) {
    const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), h) != CURLM_OK) {
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_OK;
    bool done = false;
    auto hookDue = SteadyClock::now() + t_waitEvery;
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        // Completion is announced only through this queue; the transfer's own result is in the
        // message, not in what curl_multi_perform returns.
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
                result = msg->data.result;
                done = true;
            }
        }
        if (done || running == 0) {
            break;
        }
        if (receiveTimedOut(t)) {
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        // Wake for the receive time-out's end, the hook's turn, or 20 ms at most.
        auto wake = SteadyClock::now() + std::chrono::milliseconds(20);
        if (t.connected) {
            wake = std::min(wake, t.lastActivity + t.limits.receive);
        }
        if (t_whileWaiting) {
            wake = std::min(wake, hookDue);
        }
        // The cast drops fractions, so one millisecond is added to avoid waking just before the
        // deadline: 3.7 ms left becomes 3, then 4. A deadline already past still waits 1 ms, which
        // keeps the loop from spinning.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(wake - SteadyClock::now()).count();
        int ready = 0;
        curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::clamp<long long>(ms + 1, 1, 20)),
                        &ready);
        if (t_whileWaiting && SteadyClock::now() >= hookDue) {
            t_whileWaiting();
            // The next turn is counted from the hook's end, so a slow hook is not followed by a
            // burst of catch-up calls. Time spent in the hook also delays the transfer, since both
            // run on this thread.
            hookDue = SteadyClock::now() + t_waitEvery;
        }
    }
    // The easy handle must leave the multi handle before either is cleaned up; the multi handle
    // goes when this function returns, the easy one later in httpGet.
    curl_multi_remove_handle(multi.get(), h);
    return result;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

HttpReply httpGet(std::string_view host, std::string_view path, const HttpLimits& limits) {
    HttpReply reply;
    if (!validHost(host)) {
        reply.outcome = HttpOutcome::NoConnection;
        return reply;
    }
    initCurlOnce();
    Transfer t;  // outlives the handle, whose clean-up may still close a socket
    t.limits = limits;
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        reply.outcome = HttpOutcome::NoConnection;
        return reply;
    }
    CURL* h = curl.get();
    const std::string url = "http://" + std::string(host) + std::string(path);

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");  // always a direct connection
    // Keeps libcurl from collapsing "/../" and "/./" in the path.
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "korvine");
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process and
    // its other threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    // Stops early when the server announces too large a size; onBody covers replies that announce
    // none.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBody));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, &onSocketCreated);
    curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &t);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &onSocketClosing);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, &t);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &onConnected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);
    // Without this libcurl does not call onProgress at all.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);

    const CURLcode rc = perform(h, t);
    // Ok means the transfer completed, whatever the HTTP status: a 404 page also arrives as Ok
    // with its body. In the other outcomes the partial body is dropped.
    if (rc == CURLE_OK) {
        reply.outcome = HttpOutcome::Ok;
        reply.body = std::move(t.body);
    } else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        reply.outcome = HttpOutcome::TooLarge;
    } else if (!t.connected) {
        reply.outcome = HttpOutcome::NoConnection;
    } else {
        reply.outcome = HttpOutcome::NoReply;
    }
    return reply;
}

HttpReply httpGet(std::string_view host, std::string_view path) {
    return httpGet(host, path, limitsInUse());
}

// Swaps in the new hook and interval and keeps the old pair. The object must be destroyed on the
// thread that made it, and nested ones in reverse order, for the right pair to return.
ScopedHttpWaitHook::ScopedHttpWaitHook(std::function<void()> whileWaiting, std::chrono::milliseconds every)
    : m_previous(std::exchange(t_whileWaiting, std::move(whileWaiting))),
      m_previousEvery(std::exchange(t_waitEvery, every)) {}

ScopedHttpWaitHook::~ScopedHttpWaitHook() {
    t_whileWaiting = std::move(m_previous);
    t_waitEvery = m_previousEvery;
}

// Works on bytes, so the caller's encoding decides the result: the single byte 0xE7 gives "%E7"
// and a space "%20". Everything but ASCII letters and digits is escaped, even '-' and '.', so a
// byte takes at most the three characters reserved for it.
std::string percentEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (isAsciiAlnum(b)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

std::string cepHost() {
    const char* value = std::getenv("KORVINE_CEP_HOST");
    // An unset variable and one holding only white space both lead to the default host. The cast
    // to unsigned char below is needed because isspace is undefined for negative values.
    std::string_view host = value != nullptr ? std::string_view(value) : std::string_view();
    while (!host.empty() && std::isspace(static_cast<unsigned char>(host.front())) != 0) {
        host.remove_prefix(1);
    }
    while (!host.empty() && std::isspace(static_cast<unsigned char>(host.back())) != 0) {
        host.remove_suffix(1);
    }
    return host.empty() ? std::string(kDefaultCepHost) : std::string(host);
}

// The lock covers only the swap, not the object's lifetime, so requests on other threads also pick
// up these limits while it lives.
ScopedHttpLimits::ScopedHttpLimits(const HttpLimits& limits) {
    const std::lock_guard lock(g_limitsMutex);
    m_previous = g_limits;
    g_limits = limits;
}

ScopedHttpLimits::~ScopedHttpLimits() {
    const std::lock_guard lock(g_limitsMutex);
    g_limits = m_previous;
}

}  // namespace platform

/*
 * Runs httpGet against scripted servers and checks the outcome and the body it returns. Most tests
 * give a TestHttpServer a function that plays the server's side of a connection, then call httpGet
 * with the limits from quick(), changing one limit where that limit is under test. Ok stands for a
 * complete reply whatever its status, and a reply that is cut short or too large must leave the
 * body empty. The remaining tests cover percentEncode and the host setting read by cepHost.
 */
#include "platform/http_get.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>

#include "support/test_http_server.h"

namespace platform {
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HttpOutcome. The names are indexed by the enum's value: they must follow its order, and a new
// outcome needs a name here or the index runs past the array.
void PrintTo(HttpOutcome outcome, std::ostream* os) {
    static const char* const names[] = {"Ok", "NoConnection", "NoReply", "TooLarge"};
    *os << names[static_cast<int>(outcome)];
}
}  // namespace platform

namespace {

using namespace std::chrono_literals;
using platform::HttpLimits;
using platform::HttpOutcome;
using testsupport::Connection;
using testsupport::TestHttpServer;

constexpr std::string_view kPath = "/ws/01001000/piped/";
const std::string kAnswer = "cep:01001-000|logradouro:Praça da Sé|complemento:lado ímpar|bairro:Sé";

// Short waits let the failing cases end soon. The total is kept far above them so that it does not
// decide a test that leaves it alone.
HttpLimits quick() {
    HttpLimits limits;
    limits.connect = 500ms;
    limits.receive = 700ms;
    limits.total = 20s;
    return limits;
}

TEST(HttpGet, ReadsTheWholeBodyWhateverItsFraming) {
    struct Case {
        const char* name;
        std::function<void(Connection&)> serve;
    } cases[] = {
        {"length", [](Connection& c) { c.send(TestHttpServer::withLength(kAnswer)); }},
        {"length, then the server keeps the connection",
         [](Connection& c) {
             c.send(TestHttpServer::withLength(kAnswer));
             // The client has to stop at the announced length. Waiting for the close would run
             // into the receive time-out and give NoReply.
             c.hold();
         }},
        {"chunks",
         [](Connection& c) {
             c.send(
                 TestHttpServer::chunked({kAnswer.substr(0, 5), kAnswer.substr(5, 20), kAnswer.substr(25)}));
         }},
        {"chunks sent in pieces",
         [](Connection& c) {
             const std::string all = TestHttpServer::chunked({kAnswer.substr(0, 9), kAnswer.substr(9)});
             // Seven-byte pieces ignore the chunk borders, so a size line or a line end may arrive
             // split over two reads.
             for (std::size_t i = 0; i < all.size(); i += 7) {
                 c.send(all.substr(i, 7));
                 c.pause(2ms);
             }
         }},
        {"ended by close",
         [](Connection& c) {
             c.send(TestHttpServer::closeDelimitedHead());
             c.send(kAnswer.substr(0, 10));
             // With no length announced only the close ends the body, so this gap must not be
             // taken for its end.
             c.pause(50ms);
             c.send(kAnswer.substr(10));
         }},
        {"error status", [](Connection& c) { c.send(TestHttpServer::withLength(kAnswer, "404 Not Found")); }},
        {"server error, HTTP/1.0",
         [](Connection& c) { c.send("HTTP/1.0 500 Internal Server Error\r\n\r\n" + kAnswer); }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        TestHttpServer server(tc.serve);
        const auto reply = platform::httpGet(server.host(), kPath, quick());
        // The 404 and 500 rows expect Ok as well: the outcome tells whether a whole reply came,
        // not what its status was.
        EXPECT_EQ(reply.outcome, HttpOutcome::Ok);
        EXPECT_EQ(reply.body, kAnswer);
    }
}

TEST(HttpGet, SendsAPlainGetOfThePath) {
    TestHttpServer server([](Connection& c) { c.send(TestHttpServer::withLength("")); });
    // The path is already encoded and must go out as it stands; encoding it again would turn %20
    // into %2520.
    const auto reply = platform::httpGet(server.host(), "/ws/%2001/piped/", quick());
    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(reply.body, "");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "GET /ws/%2001/piped/ HTTP/1.1");
    EXPECT_NE(requests[0].find("\r\nHost: " + server.host() + "\r\n"), std::string::npos);
}

TEST(HttpGet, PercentEncodesAllButLettersAndDigits) {
    EXPECT_EQ(platform::percentEncode("01001000"), "01001000");
    EXPECT_EQ(platform::percentEncode("aZ09"), "aZ09");
    EXPECT_EQ(platform::percentEncode("01001-000"), "01001%2D000");
    // Even the dot, underscore and tilde, which URLs allow unencoded, are encoded here.
    EXPECT_EQ(platform::percentEncode(" ./?#%|_~"), "%20%2E%2F%3F%23%25%7C%5F%7E");
    // Works byte by byte, with two upper-case hex digits each, so 0x01 keeps its leading zero.
    EXPECT_EQ(platform::percentEncode("\xE7\x01"), "%E7%01");
    EXPECT_EQ(platform::percentEncode(""), "");
}

TEST(HttpGet, ConnectionThatCannotBeOpened) {
    testsupport::RefusingPort refusing;
    EXPECT_EQ(platform::httpGet(refusing.host(), kPath, quick()).outcome, HttpOutcome::NoConnection);
    // Hosts that would change the address are never asked.
    for (const char* host : {"", "a/b", "user@host", "host?x", "host#x", "ho st", "h\r\nX: y"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(platform::httpGet(host, kPath, quick()).outcome, HttpOutcome::NoConnection);
    }
    // The .invalid domain is reserved and never resolves, so a failed name lookup also counts as
    // NoConnection.
    EXPECT_EQ(platform::httpGet("no-such-host.invalid", kPath, quick()).outcome, HttpOutcome::NoConnection);
}

TEST(HttpGet, ConnectTimeOut) {
    // A listener whose queue is full drops new connection attempts.
    const int listener = testsupport::boundLoopbackSocket();
    listen(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(0x7F000001u);
    addr.sin_port = htons(testsupport::boundPort(listener));
    std::vector<int> fillers;
    // Nothing accepts these connections, so they pile up in the queue. The sockets are
    // non-blocking: connect returns at once, and poll then waits up to 200 ms for the connection
    // to be made. A result of 0 means it is still pending.
    for (int i = 0; i < 16; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        fillers.push_back(fd);
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 200) == 0) {
            break;  // this one hangs: the queue is full
        }
    }
    const std::string host = "127.0.0.1:" + std::to_string(testsupport::boundPort(listener));
    HttpLimits limits = quick();
    limits.connect = 300ms;
    EXPECT_EQ(platform::httpGet(host, kPath, limits).outcome, HttpOutcome::NoConnection);
    // The fillers are closed only after the call, since closing them sooner could free room in the
    // queue.
    for (int fd : fillers) {
        close(fd);
    }
    close(listener);
}

// A reply that breaks off, stalls or is not HTTP gives NoReply and no body, even if part of the
// body had come. The answer is 73 bytes long, so it falls short of the announced 100.
TEST(HttpGet, NoReply) {
    struct Case {
        const char* name;
        std::function<void(Connection&)> serve;
    } cases[] = {
        {"closed at once", [](Connection&) {}},
        {"no status line", [](Connection& c) { c.send("garbage\r\n\r\n"); }},
        {"closed before the announced length",
         [](Connection& c) { c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + kAnswer); }},
        {"closed inside a chunk",
         [](Connection& c) {
             // The size is hexadecimal: 40 announces 64 bytes, but only 10 follow before the
             // close.
             c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n" + kAnswer.substr(0, 10));
         }},
        // Longer than the receive time-out: given up long before the answer would come.
        {"silent",
         [](Connection& c) {
             if (c.pause(10s)) {
                 c.send(TestHttpServer::withLength(kAnswer));
             }
         }},
        {"stalls inside the body",
         [](Connection& c) {
             const std::string all = TestHttpServer::withLength(kAnswer);
             // All but the last 10 body bytes arrive, and still none of them may be handed to the
             // caller.
             c.send(all.substr(0, all.size() - 10));
             if (c.pause(10s)) {
                 c.send(all.substr(all.size() - 10));
             }
         }},
        {"stalls after the status line",
         [](Connection& c) {
             c.send("HTTP/1.1 200 OK\r\n");
             if (c.pause(10s)) {
                 c.send("Content-Length: 0\r\n\r\n");
             }
         }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        TestHttpServer server(tc.serve);
        const auto reply = platform::httpGet(server.host(), kPath, quick());
        EXPECT_EQ(reply.outcome, HttpOutcome::NoReply);
        EXPECT_EQ(reply.body, "");
    }
}

TEST(HttpGet, ReceiveTimeOutCountsEachWaitNotTheWhole) {
    // Every gap is short; the whole, and even a single header line, takes longer than the time-out.
    struct Case {
        const char* name;
        std::string reply;
        std::size_t piece;
        std::chrono::milliseconds gap;
        std::chrono::milliseconds receive;
    } cases[] = {
        {"in pieces", TestHttpServer::withLength(kAnswer), 12, 150ms, 600ms},
        {"byte by byte", TestHttpServer::withLength("a|b|c"), 1, 20ms, 250ms},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        TestHttpServer server([&](Connection& c) {
            for (std::size_t i = 0; i < tc.reply.size(); i += tc.piece) {
                c.send(tc.reply.substr(i, tc.piece));
                c.pause(tc.gap);
            }
        });
        HttpLimits limits = quick();
        // In the second case a line of 17 bytes at 20 ms each takes about 340 ms, over the 250 ms
        // limit. The wait must therefore start afresh with each byte received, not with each
        // finished line.
        limits.receive = tc.receive;
        const auto reply = platform::httpGet(server.host(), kPath, limits);
        EXPECT_EQ(reply.outcome, HttpOutcome::Ok);
        EXPECT_EQ(reply.body, tc.reply.substr(tc.reply.find("\r\n\r\n") + 4));
    }
}

TEST(HttpGet, ReceiveTimeOutEndsAtItsTimeNotAtTheNextWholeSecond) {
    TestHttpServer server([](Connection& c) { c.hold(); });
    HttpLimits limits = quick();
    limits.receive = 1300ms;
    // The steady clock keeps a change of the system time from disturbing the measurement.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::httpGet(server.host(), kPath, limits).outcome, HttpOutcome::NoReply);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 1300ms);
    EXPECT_LT(waited, 1800ms);  // a once-a-second check would end at 2 s
}

TEST(HttpGet, TheWaitHookRunsWhileTheAnswerIsAwaitedAndTheCallReturnsAtItsEnd) {
    TestHttpServer server([](Connection& c) {
        // The pause stays below the 700 ms receive limit, so the wait ends with an answer and not
        // a time-out.
        if (c.pause(600ms)) {
            c.send(TestHttpServer::withLength(kAnswer));
        }
    });
    int runs = 0;
    // Declared after runs, so the hook is destroyed before the counter it refers to.
    const platform::ScopedHttpWaitHook hook([&runs] { ++runs; }, 50ms);
    const auto reply = platform::httpGet(server.host(), kPath, quick());
    EXPECT_EQ(reply.outcome, HttpOutcome::Ok);
    EXPECT_EQ(reply.body, kAnswer);
    EXPECT_GE(runs, 5);  // about twelve turns of 50 ms in 600 ms
}

TEST(HttpGet, TricklingServerIsGivenUpAtTheTotalLimit) {
    // Without the limit this would end in a complete answer after 20 s.
    TestHttpServer server([](Connection& c) {
        c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Each turn sends a one-byte chunk and waits 100 ms, well within the receive limit, so
        // only the total limit can end the call early.
        for (int i = 0; i < 200; ++i) {
            if (!c.send("1\r\nx\r\n") || !c.pause(100ms)) {
                return;
            }
        }
        c.send("0\r\n\r\n");
    });
    HttpLimits limits = quick();
    limits.total = 1500ms;
    const auto reply = platform::httpGet(server.host(), kPath, limits);
    EXPECT_EQ(reply.outcome, HttpOutcome::NoReply);
}

// A body of 1,048,576 bytes is accepted and one byte more is TooLarge, whichever way the length is
// made known.
TEST(HttpGet, BodyLimitIsOneMebibyte) {
    const std::string full(1024 * 1024, 'a');
    const std::string over = full + "b";
    struct Case {
        const char* name;
        std::function<void(Connection&)> serve;
        HttpOutcome outcome;
    } cases[] = {
        {"exactly the limit", [&](Connection& c) { c.send(TestHttpServer::withLength(full)); },
         HttpOutcome::Ok},
        {"announced over", [&](Connection& c) { c.send(TestHttpServer::withLength(over)); },
         HttpOutcome::TooLarge},
        {"chunked over",
         [&](Connection& c) {
             // The chunks hold 600,000 and 448,577 bytes. Neither is over the limit alone, so the
             // sizes have to be added up.
             c.send(TestHttpServer::chunked({full.substr(0, 600000), full.substr(600000) + "b"}));
         },
         HttpOutcome::TooLarge},
        {"ended by close, over",
         [&](Connection& c) {
             c.send(TestHttpServer::closeDelimitedHead());
             c.send(over);
         },
         HttpOutcome::TooLarge},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        TestHttpServer server(tc.serve);
        const auto reply = platform::httpGet(server.host(), kPath, quick());
        EXPECT_EQ(reply.outcome, tc.outcome);
        // A body over the limit is dropped whole, not cut to the limit.
        EXPECT_EQ(reply.body.size(), tc.outcome == HttpOutcome::Ok ? full.size() : 0u);
    }
}

TEST(HttpGet, CepHostSetting) {
    // Clears a value inherited from the environment, which would otherwise decide the first check.
    unsetenv("KORVINE_CEP_HOST");
    EXPECT_EQ(platform::cepHost(), platform::kDefaultCepHost);
    {
        testsupport::ScopedCepHost set("  127.0.0.1:8080 ");
        EXPECT_EQ(platform::cepHost(), "127.0.0.1:8080");
    }
    {
        // Blanks are trimmed first, so a setting of blanks alone counts as not set.
        testsupport::ScopedCepHost set("   ");
        EXPECT_EQ(platform::cepHost(), platform::kDefaultCepHost);
    }
    // The default must return once the scope ends, so cepHost may not keep an earlier value.
    EXPECT_EQ(platform::cepHost(), platform::kDefaultCepHost);
}

}  // namespace

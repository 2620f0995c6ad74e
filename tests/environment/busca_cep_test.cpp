/*
 * Runs the address lookup WN_VBUSCACEP against a scripted local HTTP server and checks its return
 * value together with the global list VETORCEP. A test gives the server a function that writes the
 * reply, points the lookup at that server with ScopedCepHost, makes the call and compares. The
 * fixture fills the list beforehand, so a failed lookup that clears or half fills it is noticed
 * too. The list and the host outlive a single call, which is why the fixture and scoped objects
 * set them.
 */
#include "environment/busca_cep.h"

#include <gtest/gtest.h>

#include "globals/globals.h"
#include "platform/http_get.h"
#include "support/test_http_server.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Connection;
using testsupport::TestHttpServer;

// No reply below produces these five values together, so finding them afterwards proves that the
// lookup left the list alone.
const QStringList kEarlier = {"RUA VELHA", "CENTRO", "CAMPINAS", "SP", "FUNDOS"};

class BuscaCep : public ::testing::Test {
  protected:
    void SetUp() override { environment::VETORCEP = kEarlier; }
    void TearDown() override { environment::VETORCEP.clear(); }
};

struct Case {
    const char* name;
    std::function<void(Connection&)> serve;
    bool found;
    QStringList expected;  // VETORCEP afterwards
};

// The body is captured by copy, because the server runs the function later, when the caller's
// string may be gone.
std::function<void(Connection&)> answering(std::string body) {
    return [body](Connection& c) { c.send(TestHttpServer::withLength(body)); };
}

// The reply is cut at the bars and read by position: fewer than seven tokens is a failure, tokens
// past the seventh are ignored, and a value is what follows the first colon. So "bairro::Centro"
// gives ":Centro", "Bloco B" without a colon is kept whole, and "||||||" counts as seven empty
// tokens and succeeds.
TEST_F(BuscaCep, AnswersOfTheService) {
    const std::string seven =
        "cep:01001-000|logradouro:Praça da Sé|complemento:lado ímpar|bairro:Sé|localidade:São "
        "Paulo|uf:SP|ibge:3550308";
    // Tokens two, four, five, six and three, in that order: the complement moves to the end of the
    // list.
    const QStringList praca = {"Praça da Sé", "Sé", "São Paulo", "SP", "lado ímpar"};
    const Case cases[] = {
        {"seven tokens", answering(seven), true, praca},
        {"ten tokens, the last three ignored", answering(seven + "|gia:1004|ddd:11|siafi:7107"), true, praca},
        {"six tokens", answering("cep:01001-000|logradouro:A|complemento:B|bairro:C|localidade:D|uf:SP"),
         false, kEarlier},
        {"empty body", answering(""), false, kEarlier},
        {"error page", answering("<html><body>Bad Request</body></html>"), false, kEarlier},
        {"colons inside values, a token without colon",
         answering("cep:1|logradouro:Rua A: trecho 2:3|Bloco B|bairro::Centro|localidade:X|uf:RJ|ibge:1"),
         true,
         {"Rua A: trecho 2:3", ":Centro", "X", "RJ", "Bloco B"}},
        {"empty tokens and empty values, untrimmed",
         answering("cep:1||complemento:|bairro: Centro |localidade:Rio|uf:RJ|"),
         true,
         {"", " Centro ", "Rio", "RJ", ""}},
        {"only bars", answering("||||||"), true, {"", "", "", "", ""}},
        {"chunked",
         [](Connection& c) {
             // The chunk borders fall inside "Flores" and "Jardim", so the chunks have to be
             // joined before the text is cut into tokens.
             c.send(TestHttpServer::chunked({"cep:2|logradouro:Rua das Fl", "ores|complemento:|bairro:Jar",
                                             "dim|localidade:Natal|uf:RN|ibge:2408102"}));
         },
         true,
         {"Rua das Flores", "Jardim", "Natal", "RN", ""}},
        {"ended by close",
         [](Connection& c) {
             c.send(TestHttpServer::closeDelimitedHead());
             c.send("cep:3|logradouro:Avenida Brasil|complemento:|bairro:Centro|");
             // What was sent so far makes five tokens, the last one empty; a lookup that stopped
             // at the first read would report a failure.
             c.pause(30ms);
             c.send("localidade:Recife|uf:PE|ibge:2611606");
         },
         true,
         {"Avenida Brasil", "Centro", "Recife", "PE", ""}},
        {"error status with seven tokens",
         [](Connection& c) {
             // The status does not decide the result, the token count does. The letters also show
             // the order: b, d, e, f, then c.
             c.send(TestHttpServer::withLength("a|b|c|d|e|f|g", "500 Internal Server Error"));
         },
         true,
         {"b", "d", "e", "f", "c"}},
        {"accented letters, quotes and characters outside the code page",
         answering("cep:4|logradouro:Travessa d’Ávila Çaçapava|complemento:ŁÓDŹ €5|bairro:Jaçanã|"
                   "localidade:São João|uf:SP|ibge:\xff"),
         true,
         {"Travessa d’Ávila Çaçapava", "Jaçanã", "São João", "SP", "?ÓD? €5"}},
        {"bytes that are not UTF-8",
         answering("cep:5|logradouro:R\xe7 A|c|b|l|uf|i"),
         true,
         {"R? A", "b", "l", "uf", "c"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A successful case leaves its own list behind, so the earlier one is put back before the
        // next call.
        environment::VETORCEP = kEarlier;
        TestHttpServer server(tc.serve);
        testsupport::ScopedCepHost host(server.host());
        EXPECT_EQ(environment::WN_VBUSCACEP(QStringLiteral("01001000")), tc.found);
        EXPECT_EQ(environment::VETORCEP, tc.expected);
    }
}

// The code is percent-encoded byte by byte in a one-byte character set, so "ç" is %E7 and not the
// two bytes of UTF-8. Dots and slashes are encoded too, which keeps "ç/../x" inside its one path
// segment. An empty code is still sent.
TEST_F(BuscaCep, CodeGoesIntoThePathEncoded) {
    TestHttpServer server(answering("a|b|c|d|e|f|g"));
    testsupport::ScopedCepHost host(server.host());
    const struct {
        QString code;
        std::string requestLine;
    } cases[] = {
        {"01001000", "GET /ws/01001000/piped/ HTTP/1.1"},
        {"01.001 000", "GET /ws/01%2E001%20000/piped/ HTTP/1.1"},
        {"", "GET /ws//piped/ HTTP/1.1"},
        {"ç/../x", "GET /ws/%E7%2F%2E%2E%2Fx/piped/ HTTP/1.1"},
    };
    for (const auto& tc : cases) {
        EXPECT_TRUE(environment::WN_VBUSCACEP(tc.code));
    }
    const auto requests = server.requests();
    // The loop indexes the cases by request number, so it must not run when the counts differ.
    ASSERT_EQ(requests.size(), std::size(cases));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].substr(0, requests[i].find("\r\n")), cases[i].requestLine);
    }
}

TEST_F(BuscaCep, FirstUseWithoutConnectionLeavesTheListEmpty) {
    // SetUp filled the list; a first use starts with none, and a failure must not add blank
    // entries to it.
    environment::VETORCEP.clear();
    testsupport::RefusingPort refusing;
    testsupport::ScopedCepHost host(refusing.host());
    EXPECT_FALSE(environment::WN_VBUSCACEP(QStringLiteral("01001000")));
    EXPECT_TRUE(environment::VETORCEP.isEmpty());
}

TEST_F(BuscaCep, FailuresKeepTheEarlierResult) {
    const std::string good =
        "cep:1|logradouro:Rua Nova|complemento:|bairro:Bela Vista|localidade:Osasco|uf:SP|ibge:1";
    // The fifth entry is empty because "complemento:" has nothing after its colon.
    const QStringList found = {"Rua Nova", "Bela Vista", "Osasco", "SP", ""};
    {
        TestHttpServer server(answering(good));
        testsupport::ScopedCepHost host(server.host());
        ASSERT_TRUE(environment::WN_VBUSCACEP(QStringLiteral("06000000")));
        ASSERT_EQ(environment::VETORCEP, found);
    }
    // Short limits for the slow servers; the real ones are exercised below.
    platform::HttpLimits limits;
    // One wait may take 500 ms and the whole exchange 1500 ms. The trickling server sends a byte
    // about every 100 ms, so it stays within the first limit and only the second can stop it; the
    // 87 bytes of the body alone would take over 8 s.
    limits.receive = 500ms;
    limits.total = 1500ms;
    const platform::ScopedHttpLimits shortLimits(limits);
    // The first seven tokens are the good ones, so the lookup would succeed if the size of the
    // body were not refused.
    const std::string big = good + "|" + std::string(1024 * 1024, 'x');
    const Case failures[] = {
        {"closed without a reply", [](Connection&) {}, false, found},
        {"oversized body", answering(big), false, found},
        {"oversized body ended by close",
         [&](Connection& c) {
             // No length is announced here, so the excess can only be noticed while the body is
             // being read.
             c.send(TestHttpServer::closeDelimitedHead());
             c.send(big);
         },
         false, found},
        {"trickling",
         [&](Connection& c) {
             const std::string all = TestHttpServer::withLength(good);
             for (char ch : all) {
                 if (!c.send(std::string(1, ch)) || !c.pause(100ms)) {
                     return;
                 }
             }
         },
         false, found},
    };
    // The list is not reset between the cases: each failure has to hand on the result of the first
    // lookup untouched.
    for (const auto& tc : failures) {
        SCOPED_TRACE(tc.name);
        TestHttpServer server(tc.serve);
        testsupport::ScopedCepHost host(server.host());
        EXPECT_FALSE(environment::WN_VBUSCACEP(QStringLiteral("06000000")));
        EXPECT_EQ(environment::VETORCEP, found);
    }
    testsupport::RefusingPort refusing;
    testsupport::ScopedCepHost host(refusing.host());
    EXPECT_FALSE(environment::WN_VBUSCACEP(QStringLiteral("06000000")));
    EXPECT_EQ(environment::VETORCEP, found);
}

TEST_F(BuscaCep, ServerThatNeverAnswersIsGivenUpWithTheRealLimits) {
    // Answers after 20 s, long after the 5 s receive time-out.
    TestHttpServer server([](Connection& c) {
        // A lookup that waited out the 20 s would get seven tokens and return true, so the
        // expected false shows that it gave up earlier.
        if (c.pause(20s)) {
            c.send(TestHttpServer::withLength("a|b|c|d|e|f|g"));
        }
    });
    testsupport::ScopedCepHost host(server.host());
    EXPECT_FALSE(environment::WN_VBUSCACEP(QStringLiteral("01001000")));
    EXPECT_EQ(environment::VETORCEP, kEarlier);
}

}  // namespace

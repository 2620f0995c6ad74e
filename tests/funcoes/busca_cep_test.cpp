/*
 * Exercises a postal code lookup over HTTP that fills a global list with five address parts in
 * capitals. Local test servers stand in for the service, and a scoped override points the lookup
 * at them. On failure the function returns false and leaves the list as it was; only a connection
 * that cannot be opened also shows a message.
 */
#include "funcoes/busca_cep.h"

#include <gtest/gtest.h>

#include "forms/message_box.h"
#include "globals/globals.h"
#include "platform/http_get.h"
#include "support/test_http_server.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Connection;
using testsupport::TestHttpServer;

// Set before each test and unlike any reply, so a failed lookup that cleared or partly overwrote
// the list would be noticed.
const QStringList kEarlier = {"RUA VELHA", "CENTRO", "CAMPINAS", "SP", "FUNDOS"};

class LibraryBuscaCep : public ::testing::Test {
  protected:
    void SetUp() override {
        environment::VETORCEP = kEarlier;
        // Becomes the title of the message box.
        environment::C_ABREVPROG = QStringLiteral("Agenda");
    }
    void TearDown() override { environment::VETORCEP.clear(); }
    forms::ScriptedMessageBoxes boxes;
};

TEST_F(LibraryBuscaCep, AllFiveInCapitals) {
    TestHttpServer server([](Connection& c) {
        // The reply has seven fields split over two chunks, which must be joined before they are
        // parsed. The result drops the labels, the code and the last field, and moves the
        // complement from third place in the reply to the end.
        c.send(
            TestHttpServer::chunked({"cep:04001-000|logradouro:Rua São João d’Ávila|complemento:até 99/100|",
                                     "bairro:Jaçanã|localidade:são paulo|uf:sp|ibge:3550308"}));
    });
    testsupport::ScopedCepHost host(server.host());
    EXPECT_TRUE(funcoes::WN_VBUSCACEP(QStringLiteral("04001000")));
    EXPECT_EQ(environment::VETORCEP,
              QStringList({"RUA SÃO JOÃO D’ÁVILA", "JAÇANÃ", "SÃO PAULO", "SP", "ATÉ 99/100"}));
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(LibraryBuscaCep, ConnectionThatCannotBeOpenedIsReported) {
    // Nothing accepts connections at this address, so the failure comes before any request is
    // sent.
    testsupport::RefusingPort refusing;
    testsupport::ScopedCepHost host(refusing.host());
    EXPECT_FALSE(funcoes::WN_VBUSCACEP(QStringLiteral("04001000")));
    EXPECT_EQ(environment::VETORCEP, kEarlier);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "Falha na pesquisa de CEP. Verifique a sua internet!");
    EXPECT_EQ(boxes.seen[0].title, "Agenda");
    EXPECT_EQ(boxes.seen[0].icon, forms::MsgIcon::Information);
}

TEST_F(LibraryBuscaCep, OtherFailuresAreSilent) {
    platform::HttpLimits limits;
    // Keeps the silent case short: the server holds back for 10 s, but the lookup gives up after
    // 400 ms without data.
    limits.receive = 400ms;
    const platform::ScopedHttpLimits shortLimits(limits);
    struct Case {
        const char* name;
        std::function<void(Connection&)> serve;
    } cases[] = {
        {"closed without a reply", [](Connection&) {}},
        {"silent",
         [](Connection& c) {
             if (c.pause(10s)) {
                 c.send(TestHttpServer::withLength("a|b|c|d|e|f|g"));
             }
         }},
        {"six tokens", [](Connection& c) { c.send(TestHttpServer::withLength("a|b|c|d|e|f")); }},
        {"oversized",
         [](Connection& c) {
             // Has the right seven fields, but the last is 1,048,576 bytes long, so only the size
             // can make the lookup refuse it.
             c.send(TestHttpServer::withLength("a|b|c|d|e|f|" + std::string(1 << 20, 'g')));
         }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        TestHttpServer server(tc.serve);
        // Declared after the server, so the override ends before the server it points to is
        // destroyed.
        testsupport::ScopedCepHost host(server.host());
        EXPECT_FALSE(funcoes::WN_VBUSCACEP(QStringLiteral("04001000")));
        EXPECT_EQ(environment::VETORCEP, kEarlier);
    }
    EXPECT_TRUE(boxes.seen.empty());
}

}  // namespace

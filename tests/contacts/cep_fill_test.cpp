// The "Busca Cep" button of the contact editor against a postal-code service on 127.0.0.1.
#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <mutex>
#include <optional>

#include "contacts/cep_fill.h"
#include "contacts/contact_editor.h"
#include "contacts_support.h"
#include "forms/text_box.h"
#include "support/test_http_server.h"

namespace contacts_test {
namespace {

using testsupport::Connection;
using testsupport::RefusingPort;
using testsupport::ScopedCepHost;
using testsupport::TestHttpServer;

// Drives the editor's postal-code button against local HTTP servers and checks the request sent,
// the boxes filled and what reaches the table. Each editor test registers a callback for the
// editor window and then opens the editor; the callback types, presses and checks while that call
// is still running, and has to close the window so that the call can return. The service answers
// with text that the test sets beforehand, so a lookup's result is fixed before the button is
// pressed. The order of the names below is shared by the helper that reads the boxes and by the
// typed and expected lists, which are matched by position.
const char* const kAddressBoxes[] = {"txendereco", "txbairro", "txcidade", "txestado", "txcomplemento"};

// A service whose answer the test sets before each lookup.
class Service {
  public:
    // The handler asks for the body at each request, so a lookup gets the latest text given to
    // answer(), not the text present at construction.
    Service() : m_server([this](Connection& c) { c.send(TestHttpServer::withLength(body())); }) {}
    void answer(std::string body) {
        // The server's handler reads the same string through body(), so both sides take the mutex.
        const std::lock_guard lock(m_mutex);
        m_body = std::move(body);
    }
    std::string host() const { return m_server.host(); }
    // The request line of every lookup so far.
    std::vector<std::string> requestLines() const {
        std::vector<std::string> lines;
        for (const std::string& r : m_server.requests()) {
            // Keeps the text before the first line break. A request without one is kept whole,
            // because find() then gives npos.
            lines.push_back(r.substr(0, r.find("\r\n")));
        }
        return lines;
    }

  private:
    // Returns a copy made under the lock, so the lock is already released while the answer is
    // being sent.
    std::string body() {
        const std::lock_guard lock(m_mutex);
        return m_body;
    }
    std::mutex m_mutex;
    std::string m_body;
    // Declared last so that it is destroyed first, while the mutex and the text that its handler
    // uses still exist.
    TestHttpServer m_server;
};

// Counts the paint events of a widget and its children.
class PaintCounter : public QObject {
  public:
    // Keeps a reference to the caller's counter, which must therefore outlive this object.
    // Children added to the widget after construction are not watched.
    PaintCounter(QWidget* w, int& count) : m_count(count) {
        w->installEventFilter(this);
        for (QWidget* c : w->findChildren<QWidget*>()) {
            c->installEventFilter(this);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++m_count;
        }
        // The base class returns false, so the event still reaches the widget: painting is
        // counted, not suppressed.
        return QObject::eventFilter(watched, event);
    }

  private:
    int& m_count;
};

class CepFillTest : public ContactsTest {
  protected:
    void SetUp() override {
        ContactsTest::SetUp();
        // VETORCEP is global state, so it is emptied before and after each test to keep one test's
        // values out of the next.
        environment::VETORCEP.clear();
    }
    void TearDown() override {
        environment::VETORCEP.clear();
        ContactsTest::TearDown();
    }

    static forms::TextBox* box(QWidget* w, const char* name) { return child<forms::TextBox>(w, name); }
    // Gives the texts in the order of kAddressBoxes: street, district, city, state, complement.
    // The service sends the complement before the district, so expected lists must follow this
    // order and not the answer's.
    static QStringList address(QWidget* w) {
        QStringList texts;
        for (const char* name : kAddressBoxes) {
            texts << box(w, name)->text();
        }
        return texts;
    }
    // The click is delivered directly, and the tests read the boxes right after it: the lookup has
    // ended by the time this returns.
    static void pressBuscaCep(QWidget* w) {
        QTest::mouseClick(child<QPushButton>(w, "btpesqcep"), Qt::LeftButton);
    }
};

TEST_F(CepFillTest, FillsTheFiveBoxesOnlyWhenTheLookupSucceeds) {
    Service service;
    RefusingPort refusing;
    const QStringList typedBefore = {QStringLiteral("RUA DIGITADA"), QStringLiteral("BAIRRO DIGITADO"),
                                     QStringLiteral("CIDADE DIGITADA"), QStringLiteral("MG"),
                                     QStringLiteral("CASA 2")};
    // Sixty characters, ten more than the 50 that the street field stores, to show that a fill is
    // not shortened in the box.
    const std::string longStreet(60, 'r');
    struct Case {
        const char* what;
        QString typedCode;
        std::string body;
        bool refused;
        std::string requestLine;  // empty: no request reaches the service
        QStringList after;        // empty: the boxes keep what was typed
    };
    // The successful answers have seven tokens separated by bars; the one without the ibge token
    // has six and must change nothing. For the code, " 01001-000 " loses its outer blanks and its
    // dash and is asked as 01001000, while the inner blank of "01001 000" survives and travels as
    // %20.
    const Case cases[] = {
        {"blanks at both ends and the dash removed; mixed case and accents in capitals",
         QStringLiteral(" 01001-000 "),
         "cep:01001-000|logradouro:Praça da Sé|complemento:lado ímpar|bairro:Sé|localidade:São Paulo|uf:sp|"
         "ibge:3550308",
         false,
         "GET /ws/01001000/piped/ HTTP/1.1",
         {QStringLiteral("PRAÇA DA SÉ"), QStringLiteral("SÉ"), QStringLiteral("SÃO PAULO"),
          QStringLiteral("SP"), QStringLiteral("LADO ÍMPAR")}},
        {"no complement empties its box; the boxes' lengths do not cut",
         QStringLiteral("20-040-020"),
         "cep:20040-020|logradouro:" + longStreet +
             "|complemento:|bairro:Centro|localidade:Rio de Janeiro|uf:RJ|ibge:1",
         false,
         "GET /ws/20040020/piped/ HTTP/1.1",
         {QString::fromStdString(std::string(60, 'R')), QStringLiteral("CENTRO"),
          QStringLiteral("RIO DE JANEIRO"), QStringLiteral("RJ"), QString()}},
        {"blanks inside the code are passed on",
         QStringLiteral("01001 000"),
         "cep:1|logradouro:Rua A|complemento:|bairro:B|localidade:C|uf:SP|ibge:1",
         false,
         "GET /ws/01001%20000/piped/ HTTP/1.1",
         {QStringLiteral("RUA A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("SP"),
          QString()}},
        {"an answer of six tokens",
         QStringLiteral("99999-999"),
         "cep:99999-999|logradouro:X|complemento:|bairro:Y|localidade:Z|uf:SP",
         false,
         "GET /ws/99999999/piped/ HTTP/1.1",
         {}},
        {"an empty code is asked as it is",
         QString(),
         "<html>Bad Request</html>",
         false,
         "GET /ws//piped/ HTTP/1.1",
         {}},
        {"the service refuses the connection", QStringLiteral("01001-000"), "", true, "", {}},
    };

    forms::ScriptedMessageBoxes boxes;
    showMainWindow();
    // Registered before the editor is opened, because WN_EDITACONTATO below returns only once the
    // editor has closed.
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Built anew for each case and destroyed at the end of the iteration, so the refusing
            // port of one case does not carry over to another.
            const std::optional<ScopedCepHost> host(std::in_place,
                                                    c.refused ? refusing.host() : service.host());
            service.answer(c.body);
            for (int i = 0; i < 5; ++i) {
                // Typed again for each case, so that the fill of an earlier case cannot pass for
                // the result of this one.
                retype(box(w, kAddressBoxes[i]), typedBefore[i]);
            }
            // The number is not part of the service's answer, so it must survive a successful fill
            // as well as a failed one.
            retype(box(w, "txnumero"), QStringLiteral("100"));
            retype(box(w, "txcep"), c.typedCode);
            // The service is shared by all cases and its list of requests keeps growing, so each
            // case checks the growth and not the total.
            const std::size_t before = service.requestLines().size();

            pressBuscaCep(w);

            const std::vector<std::string> lines = service.requestLines();
            if (c.requestLine.empty()) {
                EXPECT_EQ(lines.size(), before);
            } else {
                ASSERT_EQ(lines.size(), before + 1);
                EXPECT_EQ(lines.back(), c.requestLine);
            }
            // Tests whether the list is empty, not its texts: a list whose complement is an empty
            // string still counts as a fill and requires that box to be emptied.
            EXPECT_EQ(address(w), c.after.isEmpty() ? typedBefore : c.after);
            EXPECT_EQ(box(w, "txnumero")->text(), QStringLiteral("100"));
            EXPECT_EQ(box(w, "txcep")->text(), c.typedCode);
            EXPECT_EQ(box(w, "txpais")->text(), QStringLiteral("BRASIL"));
        }
        key(w, Qt::Key_Escape);
    });
    contacts::WN_EDITACONTATO(1);
    // Covers the failed lookups too: a malformed answer and a refused connection both end without
    // a message.
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(recordCount(), 0u);
}

TEST_F(CepFillTest, ASlowServiceLeavesTheEditorPaintingAndASecondPressAsksNothingMore) {
    TestHttpServer slow([](Connection& c) {
        // Holds the answer back for 1.5 seconds, long enough for about fifteen ticks of the 100 ms
        // timer below.
        if (c.pause(std::chrono::milliseconds(1500))) {
            c.send(TestHttpServer::withLength(
                "cep:1|logradouro:Rua Lenta|complemento:|bairro:B|localidade:C|uf:SP|ibge:1"));
        }
    });
    const ScopedCepHost host(slow.host());
    forms::ScriptedMessageBoxes boxes;
    showMainWindow();
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        retype(box(w, "txcep"), QStringLiteral("01001-000"));
        // Paints of the window while the lookup waits; presses and keys given meanwhile.
        int paints = 0;
        bool waitCursor = false;
        PaintCounter counter(w, paints);
        QTimer poke;
        int pokes = 0;
        // Runs from the event loop while the first press is still waiting. If the lookup blocked
        // that loop, no tick would arrive before the timer is stopped.
        QObject::connect(&poke, &QTimer::timeout, [&] {
            // The third tick falls about 300 ms into the wait, well before the answer. The cursor
            // is read here because it must be gone again once the lookup ends.
            if (++pokes == 3) {
                waitCursor = QApplication::overrideCursor() != nullptr &&
                             QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                pressBuscaCep(w);
                QTest::keyClick(box(w, "txcep"), Qt::Key_X);
            }
            // Asks for a repaint at each tick. Qt may merge such requests, so the check below
            // wants only three paints.
            w->update();
        });
        poke.start(100);
        pressBuscaCep(w);
        poke.stop();
        // Far below the fifteen or so ticks expected, to leave room for a slow machine.
        EXPECT_GE(pokes, 5);
        EXPECT_GE(paints, 3);
        EXPECT_TRUE(waitCursor);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(slow.requests().size(), 1u);
        EXPECT_EQ(box(w, "txendereco")->text(), QStringLiteral("RUA LENTA"));
        EXPECT_EQ(box(w, "txcep")->text(), QStringLiteral("01001-000"));  // the key was dropped
        // Nothing was queued: no second lookup once the first has ended.
        QTest::qWait(300);
        EXPECT_EQ(slow.requests().size(), 1u);
        key(w, Qt::Key_Escape);
    });
    contacts::WN_EDITACONTATO(1);
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(CepFillTest, AFillIsStoredOnlyByGrava) {
    Service service;
    const ScopedCepHost host(service.host());
    service.answer(
        "cep:1|logradouro:Avenida Paulista|complemento:até 610 - lado par|bairro:Bela Vista|"
        "localidade:São Paulo|uf:SP|ibge:3550308");
    forms::ScriptedMessageBoxes boxes;
    showMainWindow();
    // Cancelled after a fill: nothing stored.
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        type(box(w, "txnome"), QStringLiteral("ANA"));
        retype(box(w, "txcep"), QStringLiteral("01310-100"));
        pressBuscaCep(w);
        EXPECT_EQ(box(w, "txendereco")->text(), QStringLiteral("AVENIDA PAULISTA"));
        // Leaves through the cancel button with a name and a filled address in the form, so there
        // was something that could have been stored.
        QTest::mouseClick(child<QToolButton>(w, "botaocance"), Qt::LeftButton);
    });
    contacts::WN_EDITACONTATO(1);
    EXPECT_EQ(recordCount(), 0u);

    // Saved after a fill, with an edit of a filled box overwritten by a second press.
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        type(box(w, "txnome"), QStringLiteral("BIA"));
        retype(box(w, "txcep"), QStringLiteral("01310-100"));
        pressBuscaCep(w);
        retype(box(w, "txbairro"), QStringLiteral("OUTRO"));
        pressBuscaCep(w);
        EXPECT_EQ(box(w, "txbairro")->text(), QStringLiteral("BELA VISTA"));
        // Saving a new contact clears the form and leaves the editor open, so Escape must follow
        // to end the call.
        altKey(w, 'g');
        key(w, Qt::Key_Escape);
    });
    contacts::WN_EDITACONTATO(1);
    // Exactly one record, since the cancelled editor before it added none.
    ASSERT_EQ(recordCount(), 1u);
    EXPECT_EQ(stored(1, "un_nometel"), padded("BIA", 50));
    EXPECT_EQ(stored(1, "un_endetel"), padded("AVENIDA PAULISTA", 50));
    EXPECT_EQ(stored(1, "un_bairtel"), padded("BELA VISTA", 40));
    EXPECT_EQ(stored(1, "un_cidatel"), padded(ansi(QStringLiteral("SÃO PAULO")), 50));
    EXPECT_EQ(stored(1, "un_estatel"), "SP");
    // The field counts bytes of the ANSI text, where É takes one: 18 characters plus 12 blanks
    // make 30.
    EXPECT_EQ(stored(1, "un_complem"), padded(ansi(QStringLiteral("ATÉ 610 - LADO PAR")), 30));
    // The code is stored as typed, with its dash, although the dash is left out of the request.
    EXPECT_EQ(stored(1, "un_cepetel"), padded("01310-100", 12));
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(CepFillTest, NothingHappensWithoutTheEditor) {
    Service service;
    const ScopedCepHost host(service.host());
    // Filled beforehand so that a call that emptied the list would show in the size check.
    environment::VETORCEP = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("D"), QStringLiteral("E")};
    contacts::WN_PESQUISACEP();
    EXPECT_TRUE(service.requestLines().empty());
    EXPECT_EQ(environment::VETORCEP.size(), 5);
}

}  // namespace
}  // namespace contacts_test

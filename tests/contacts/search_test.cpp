// The contact search: the search window, the scan into "auxilia", the result window and the pick.
#include <unistd.h>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include <map>
#include <set>

#include "contacts/contact_fields.h"
#include "contacts/search.h"
#include "contacts/search_scan.h"
#include "contacts_support.h"
#include "environment/data_files.h"
#include "environment/table_layouts.h"
#include "forms/busy.h"
#include "forms/combo_box.h"
#include "forms/message_pump.h"
#include "forms/text_box.h"
#include "platform/blanks.h"
#include "shell/main_window_contents.h"
#include "store/table_search.h"
#include "support/open_tables.h"

namespace contacts_test {
namespace {

// Runs step on every new visible window of that name until the watch ends; a window the step leaves
// open is closed after 10 s so that a failing test cannot hang.
class Watch {
  public:
    // The windows of a search open while WN_PESQUISATEL is still running, so a step cannot simply
    // follow that call. A timer looks for the window every 10 ms from whatever event loop is
    // running then, which is why a Watch has to exist before the call.
    Watch(const QString& name, std::function<void(QWidget*)> step) : m_timer(new QTimer) {
        QObject::connect(m_timer, &QTimer::timeout, [this, name, step] {
            QWidget* w = openWindow(name);
            if (w == nullptr || m_handled.count(w) != 0) {
                return;
            }
            // Noted before the step runs: if the step lets events through, the timer can fire
            // again while the window is still open, and the step would otherwise start a second
            // time on it.
            m_handled.insert(w);
            ++m_seen;
            stepWithDeadline(w, step);
        });
        m_timer->start(10);
    }
    // Deleting the timer also drops its connection, whose function holds this. Whatever the step
    // refers to must live at least as long as the Watch.
    ~Watch() { delete m_timer; }
    // A copy would share the timer and delete it a second time, and the connected function would
    // still point at the first Watch.
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    int seen() const { return m_seen; }

  private:
    QTimer* m_timer;
    // Windows already handled. The pointers are compared but not followed, as the windows may be
    // gone by then.
    std::set<QWidget*> m_handled;
    int m_seen = 0;
};

enum class Start { Enter, AltP, Button };

// What a search showed.
struct Shown {
    int resultWindows = 0;
    QStringList listed;       // names on the result browse, top down
    // Stays -1 when no result window opens, so it cannot be mistaken for the first row, 0.
    int highlightedRow = -1;  // on opening
    bool progressVisible = false;
    QString progress;  // the progress label while the result window is open
    bool progressPlain = false;
    QString resultTitle;
    QSize resultSize;
    QStringList viewed;  // names shown by view windows opened afterwards
};

// Adds the search table to the tables of ContactsTest. The search routines take no arguments and
// find that table under the alias "auxilia", so each test here needs it open before it calls one.
class SearchTest : public ContactsTest {
  protected:
    void SetUp() override {
        ContactsTest::SetUp();
        const std::string path = m_dir.filePath(QStringLiteral("ag000001.TMP")).toStdString();
        ASSERT_TRUE(store::createTable(path, environment::auxiliaFields(), true));
        store::WorkArea* aux = store::workspace().use("auxilia", path, store::OpenMode::Exclusive);
        ASSERT_NE(aux, nullptr);
        ASSERT_TRUE(aux->lockFile());
    }

    store::WorkArea& auxilia() { return store::workspace().get("auxilia"); }

    // The records of "auxilia" in record order: name (trimmed) and registro.
    std::vector<std::pair<std::string, store::RecNo>> hits() {
        std::vector<std::pair<std::string, store::RecNo>> out;
        store::WorkArea& aux = auxilia();
        for (aux.goTop(); !aux.eof(); aux.skip()) {
            // Fields have a fixed width and come back filled up with blanks, which are cut so that
            // names can be compared with plain text.
            out.emplace_back(platform::trimRightBlanks(aux.getC("un_nometel")),
                             static_cast<store::RecNo>(aux.getN("registro")));
        }
        return out;
    }

    // Opens the search window, picks the kind (1..3) with the arrow keys, types text into txnomepe and
    // starts the search; the result window is left with Esc and the view window with Esc.
    Shown search(int kind, const QString& text, Start start = Start::Enter) {
        // The handlers below fill this while WN_PESQUISATEL runs. The result and view windows get
        // a Watch, since a search without hits opens neither; their fields then keep the initial
        // values, and the caller reads resultWindows to tell.
        Shown shown;
        Watch result(QStringLiteral("janelaconsulta"), [&](QWidget* w) {
            ++shown.resultWindows;
            shown.resultTitle = w->windowTitle();
            shown.resultSize = w->size();
            auto* browse = child<forms::DataBrowse>(w, "browseconsulta");
            // All that is wanted from the browse is read before Esc is sent, because Esc closes
            // the window and its controls go with it.
            for (int row = 0; row < browse->rowCount(); ++row) {
                shown.listed << browse->cellText(row, 0).trimmed();
            }
            shown.highlightedRow = browse->highlightedRow();
            // The search window is still there behind the result window, and this is the moment to
            // read its progress label: both are gone once WN_PESQUISATEL returns.
            if (QWidget* s = forms::findWindow(QStringLiteral("janelapesquisa"))) {
                auto* progress = child<QLabel>(s, "lbnomepesq");
                shown.progressVisible = progress->isVisible();
                shown.progress = progress->text();
                shown.progressPlain = drawnAsPlainText(progress);
            }
            key(w, Qt::Key_Escape);
        });
        Watch view(QStringLiteral("janelaconscontato"), [&](QWidget* w) {
            shown.viewed << child<QLabel>(w, "txnome")->text().trimmed();
            key(w, Qt::Key_Escape);
        });
        whenWindow(QStringLiteral("janelapesquisa"), [&](QWidget* w) {
            auto* kindBox = child<QComboBox>(w, "lbnomepe");
            auto* textBox = child<forms::TextBox>(w, "txnomepe");
            // Checked at every search, not just the first: each opening starts with the focus in
            // the text box, the kind at Contato and the progress label hidden, whatever the search
            // before it chose.
            EXPECT_EQ(w->focusWidget(), textBox);
            EXPECT_EQ(kindBox->currentText(), QStringLiteral("Contato"));
            EXPECT_FALSE(child<QLabel>(w, "lbnomepesq")->isVisible());
            activate(w);
            kindBox->setFocus();
            // The list opens on kind 1, so the kind less one is the number of presses: none for
            // Contato, one for telephones, two for e-mail.
            for (int i = 1; i < kind; ++i) {
                QTest::keyClick(kindBox, Qt::Key_Down);
            }
            QTest::mouseClick(textBox, Qt::LeftButton);
            type(textBox, text);
            switch (start) {
                case Start::Enter:
                    QTest::keyClick(textBox, Qt::Key_Return);
                    break;
                case Start::AltP:
                    altKey(w, 'p');
                    break;
                case Start::Button:
                    QTest::mouseClick(child<QToolButton>(w, "botaolocaliza"), Qt::LeftButton);
                    break;
            }
        });
        // Returns after the whole sequence of search, result and view windows, with the handlers
        // above run in between. No outcome may leave the search window behind.
        contacts::WN_PESQUISATEL();
        EXPECT_FALSE(forms::windowExists(QStringLiteral("janelapesquisa")));
        return shown;
    }
};

// The contacts are chosen so that each search has near misses: the same text in a field that is
// not searched, in the other letter case, or in a deleted contact. The cases then run one after
// another on the same tables and main window.
TEST_F(SearchTest, FindsByKindInNameOrderAndNeverFindsDeletedContacts) {
    const store::RecNo mariana =
        addContact(QStringLiteral("MARIANA"), {{"un_teletel", QStringLiteral("(11) 3030-1111")}});
    // PEDRO holds 9123 in whatsapp, un_homepag and un_ramatel, none of which a telephone search
    // looks in, so he must be missing from both "9123" and "(11)".
    addContact(QStringLiteral("PEDRO"), {{"whatsapp", QStringLiteral("(11) 99123-0000")},
                                         {"un_homepag", QStringLiteral("9123 RECADOS")},
                                         {"un_ramatel", QStringLiteral("9123")}});
    // CARLOS has "9123" and "(11)" in celutel3 alone. His other telephones are from another area,
    // so a scan that forgot the third mobile would lose him in both searches.
    const store::RecNo carlos =
        addContact(QStringLiteral("CARLOS"), {{"un_teletel", QStringLiteral("(31) 3333-0001")},
                                              {"un_ramatel", QStringLiteral("12")},
                                              {"un_resetel", QStringLiteral("(31) 3444-0002")},
                                              {"un_celutel", QStringLiteral("(31) 98888-0003")},
                                              {"un_numefax", QStringLiteral("(31) 3555-0004")},
                                              {"celutel3", QStringLiteral("(11) 99123-4567")}});
    const store::RecNo ana =
        addContact(QStringLiteral("ANA MARIA"), {{"un_teletel", QStringLiteral("(11) 4004-0000")}});
    const store::RecNo beatriz = addContact(
        QStringLiteral("BEATRIZ"),
        {{"un_teletel", QStringLiteral("(21) 5555-7777")}, {"un_resetel", QStringLiteral("(21) 5555-7788")}});
    const store::RecNo jose =
        addContact(QStringLiteral("JOSE"), {{"un_amaitel", QStringLiteral("jose.silva@exemplo.com.br")}});
    // Stored in capitals, this address is missed by "joao@" and by "exemplo" alike.
    addContact(QStringLiteral("JOAO"), {{"un_amaitel", QStringLiteral("JOAO@EXEMPLO.COM")}});
    const store::RecNo zulmira =
        addContact(QStringLiteral("ZULMIRA MARIA"), {{"un_celutel", QStringLiteral("(11) 99123-9999")},
                                                     {"un_amaitel", QStringLiteral("zulmira@exemplo.com")}});
    // ZULMIRA MARIA would match "maria", "exemplo", "9123" and "(11)", so four of the cases fail
    // if deleted contacts come through.
    deleteContact(zulmira);
    showMainWindow();
    // Holds the contacts a case may find. A case listing any other name stops at recnos.at(),
    // which throws.
    const std::map<std::string, store::RecNo> recnos{
        {"MARIANA", mariana}, {"CARLOS", carlos}, {"ANA MARIA", ana}, {"BEATRIZ", beatriz}, {"JOSE", jose}};

    const QString none = QStringLiteral("Não há Contato que atenda a solicitação.");
    struct Case {
        const char* what;
        int kind;
        QString typed;
        Start start;
        QStringList found;  // empty: no result window
        QString message;    // the one box shown, if any
    };
    const Case cases[] = {
        {"a name matches anywhere, typed in lower case",
         1,
         QStringLiteral("maria"),
         Start::Enter,
         {QStringLiteral("ANA MARIA"), QStringLiteral("MARIANA")},
         {}},
        {"e-mail typed in capitals matches the lower-case address",
         3,
         QStringLiteral("jose.silva"),
         Start::AltP,
         {QStringLiteral("JOSE")},
         {}},
        {"an e-mail stored in capitals is not found", 3, QStringLiteral("joao@"), Start::Button, {}, none},
        {"e-mail: capitals and deleted contacts left out",
         3,
         QStringLiteral("exemplo"),
         Start::Enter,
         {QStringLiteral("JOSE")},
         {}},
        {"third mobile, not WhatsApp, other phones or extension",
         2,
         QStringLiteral("9123"),
         Start::Enter,
         {QStringLiteral("CARLOS")},
         {}},
        {"office and home both matching: listed once",
         2,
         QStringLiteral("5555"),
         Start::Enter,
         {QStringLiteral("BEATRIZ")},
         {}},
        {"hits in name order",
         2,
         QStringLiteral("(11)"),
         Start::Enter,
         {QStringLiteral("ANA MARIA"), QStringLiteral("CARLOS"), QStringLiteral("MARIANA")},
         {}},
        {"blank text closes silently", 1, QStringLiteral("   "), Start::Enter, {}, {}},
        {"no hit", 1, QStringLiteral("XYZ"), Start::Enter, {}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from BEATRIZ, which is neither the first contact in name order nor the
        // first hit of most searches, so a browse that moved can be told from one that stayed.
        select(beatriz);
        ASSERT_EQ(agenda().recNo(), beatriz);
        // New for each case, so that seen counts the boxes of this search alone.
        forms::ScriptedMessageBoxes boxes;
        const Shown shown = search(c.kind, c.typed, c.start);

        // What landed in "auxilia": one record per hit, in name order, pointing at its contact.
        std::vector<std::pair<std::string, store::RecNo>> expected;
        for (const QString& name : c.found) {
            expected.emplace_back(name.toStdString(), recnos.at(name.toStdString()));
        }
        // The cases share one "auxilia". The blank text comes after a search with three hits and
        // still expects no records, so starting a search empties the table even when there is
        // nothing to look for.
        EXPECT_EQ(hits(), expected);

        if (c.found.isEmpty()) {
            EXPECT_EQ(shown.resultWindows, 0);
            EXPECT_TRUE(shown.viewed.isEmpty());
        } else {
            EXPECT_EQ(shown.resultWindows, 1);
            EXPECT_EQ(shown.listed.join(", "), c.found.join(", "));
            EXPECT_EQ(shown.highlightedRow, 0);
            EXPECT_TRUE(shown.progressVisible);
            // The label is left showing the last hit copied: after "(11)" it reads MARIANA, while
            // the highlight is on ANA MARIA.
            EXPECT_EQ(shown.progress.trimmed(), c.found.back());
            // The view window opens on the highlighted (first) hit.
            EXPECT_EQ(shown.viewed.join(", "), c.found.front());
        }
        // An ASSERT, because seen[0] is read next and must not be touched when no box was shown.
        ASSERT_EQ(boxes.seen.size(), c.message.isEmpty() ? 0u : 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes.seen[0].text, c.message);
            EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Agenda"));
        }
        // Where the contacts browse is left: the pick, the first contact after no hit, unmoved after a
        // blank text.
        const store::RecNo expectedAt = !c.found.isEmpty() ? recnos.at(c.found.front().toStdString())
                                        : c.typed.trimmed().isEmpty() ? beatriz
                                                                      : ana;
        EXPECT_EQ(agenda().recNo(), expectedAt);
        // The browse and the contacts area are checked separately: they share the current record,
        // and a search that moved one without the other would show one contact and act on another.
        EXPECT_EQ(browseValue(), expectedAt);
    }
}

TEST_F(SearchTest, TheProgressLabelShowsANameThatLooksLikeMarkupAsStored) {
    addContact(QStringLiteral("ANA <B>VIP</B>"));
    showMainWindow();
    forms::ScriptedMessageBoxes boxes;
    const Shown shown = search(1, QStringLiteral("vip"));
    EXPECT_EQ(shown.progress.trimmed(), QStringLiteral("ANA <B>VIP</B>"));
    // The text alone proves nothing here, since QLabel gives back the string it was set to whether
    // it draws it as rich text or not. How it is drawn has to be checked as well.
    EXPECT_TRUE(shown.progressPlain);
}

TEST_F(SearchTest, HitsCopyTheContactsTelephonesAndTheResultWindowFollowsTheMainWindow) {
    const store::RecNo carlos =
        addContact(QStringLiteral("CARLOS"), {{"un_teletel", QStringLiteral("(31) 3333-0001")},
                                              {"un_ramatel", QStringLiteral("12")},
                                              {"un_resetel", QStringLiteral("(31) 3444-0002")},
                                              {"un_celutel", QStringLiteral("(31) 98888-0003")},
                                              {"un_numefax", QStringLiteral("(31) 3555-0004")},
                                              {"un_amaitel", QStringLiteral("c@x.com")}});
    showMainWindow();
    const Shown shown = search(1, QStringLiteral("carl"));
    EXPECT_EQ(shown.resultTitle, QStringLiteral("Resultado da Pesquisa"));
    // The result window is measured from the main window, 50 narrower and 100 lower: 900 by 500
    // gives 850 by 400.
    EXPECT_EQ(shown.resultSize, QSize(900 - 50, 500 - 100));
    store::WorkArea& aux = auxilia();
    aux.goTop();
    ASSERT_FALSE(aux.eof());
    // Compared with the contact's own fields as stored, trailing blanks included. The text
    // searched for was in the name, so the telephones get here by copying and not because they
    // matched.
    for (const char* field :
         {"un_nometel", "un_teletel", "un_ramatel", "un_resetel", "un_celutel", "un_numefax"}) {
        EXPECT_EQ(aux.getC(field), stored(carlos, field)) << field;
    }
    EXPECT_EQ(aux.getN("registro"), static_cast<long long>(carlos));
    EXPECT_EQ(aux.recCount(), 1u);
}

// The main browse shares the contacts' current record: resized, hidden, shown and refreshed between
// every two hits while they are copied, it leaves each hit copied once, from its own record.
TEST_F(SearchTest, TheMainBrowseDisturbedWhileTheHitsAreCopiedLeavesEachCopiedOnceFromItsRecord) {
    // The telephone expected for each record number. Contact 7 is "CONTATO 07" with "(11)
    // 3000-0007"; the leading zeros keep the name order equal to the order of adding.
    std::map<store::RecNo, std::string> numbers;
    for (int i = 0; i < 40; ++i) {
        const QString phone = QStringLiteral("(11) 3000-%1").arg(i, 4, 10, QLatin1Char('0'));
        numbers[addContact(QStringLiteral("CONTATO %1").arg(i, 2, 10, QLatin1Char('0')),
                           {{"un_teletel", phone}})] = ansi(phone);
    }
    showMainWindow();
    select(numbers.rbegin()->first);

    // With a budget of 0 ms the windows get their turn at every hit. Forty hits could otherwise be
    // copied before the browse had a chance to move the shared record.
    const forms::ScopedPumpBudget everyHit(std::chrono::milliseconds(0));
    int disturbed = 0;
    {
        // The inner block ends the disturbance before the tables are checked; its count has to be
        // taken while it still exists.
        const testing_support::BrowseDisturbance disturbance(m_browse);
        search(1, QStringLiteral("CONTATO"));
        disturbed = disturbance.times();
    }
    // Without this the test would pass just as well if nothing had touched the browse during the
    // scan.
    ASSERT_GE(disturbed, 10) << "the browse was not disturbed during the scan";
    std::set<store::RecNo> copied;
    store::WorkArea& aux = auxilia();
    for (aux.goTop(); !aux.eof(); aux.skip()) {
        const auto recno = static_cast<store::RecNo>(aux.getN("registro"));
        // insert tells whether the number was new, which catches a contact copied twice. The size
        // compared at the end catches one left out.
        EXPECT_TRUE(copied.insert(recno).second) << "copied twice: " << recno;
        EXPECT_EQ(platform::trimRightBlanks(aux.getC("un_teletel")), numbers[recno]) << recno;
    }
    EXPECT_EQ(copied.size(), numbers.size());
}

// resultWayName uses these values as indexes into its list of names, so both must keep the same
// order.
enum class ResultWayOut { Esc, AltR, Button, CloseBox, DoubleClick, Enter };

class SearchResultWayOutTest : public SearchTest, public ::testing::WithParamInterface<ResultWayOut> {};

// The letter "a" finds ANA, BIA and CARLA but not DORIS, hence three rows. Each way out first
// leaves row 0, so a pick that ignored the highlight and took the first hit would show.
TEST_P(SearchResultWayOutTest, EveryWayOutPicksTheHighlightedHitAndOpensItsView) {
    addContact(QStringLiteral("ANA"));
    const store::RecNo bia = addContact(QStringLiteral("BIA"));
    const store::RecNo carla = addContact(QStringLiteral("CARLA"));
    addContact(QStringLiteral("DORIS"));
    showMainWindow();
    forms::ScriptedMessageBoxes boxes;
    QString viewed;
    bool viewLocked = false;
    whenWindow(QStringLiteral("janelaconsulta"), [&](QWidget* w) {
        auto* browse = child<forms::DataBrowse>(w, "browseconsulta");
        ASSERT_EQ(browse->rowCount(), 3);
        switch (GetParam()) {
            case ResultWayOut::Esc:
                key(w, Qt::Key_Down);
                key(w, Qt::Key_Escape);
                break;
            case ResultWayOut::AltR:
                key(w, Qt::Key_Down);
                altKey(w, 'r');
                break;
            case ResultWayOut::Button:
                key(w, Qt::Key_Down);
                QTest::mouseClick(child<QToolButton>(w, "botaosaida"), Qt::LeftButton);
                break;
            case ResultWayOut::CloseBox:
                key(w, Qt::Key_Down);
                w->close();
                break;
            // Two steps down here, against one for the ways above, so Enter must pick CARLA, the
            // third row, as the double click does.
            case ResultWayOut::Enter:
                key(w, Qt::Key_Down);
                key(w, Qt::Key_Down);
                key(w, Qt::Key_Return);
                break;
            case ResultWayOut::DoubleClick: {
                // The middle of the third row: two whole rows and half of one. With rows 20 high
                // that is 50, counted from the top of the viewport.
                const int y = 2 * browse->rowHeight() + browse->rowHeight() / 2;
                QTest::mouseDClick(browse->viewport(), Qt::LeftButton, {}, QPoint(20, y));
                break;
            }
        }
    });
    whenWindow(QStringLiteral("janelaconscontato"), [&](QWidget* w) {
        viewed = child<QLabel>(w, "txnome")->text().trimmed();
        // Asked while the view is open, for that is when the contact has to be held: the lock
        // belongs to the picked record, to which the contacts area has moved by then.
        viewLocked = !lockFree(agenda().recNo());
        key(w, Qt::Key_Escape);
    });
    // The first window to open is the last one prepared. The order does not matter, as each
    // handler waits for a window of its own name, but all must be in place before WN_PESQUISATEL.
    whenWindow(QStringLiteral("janelapesquisa"), [&](QWidget* w) {
        type(child<forms::TextBox>(w, "txnomepe"), QStringLiteral("a"));
        QTest::keyClick(child<forms::TextBox>(w, "txnomepe"), Qt::Key_Return);
    });
    contacts::WN_PESQUISATEL();
    const bool third = GetParam() == ResultWayOut::DoubleClick || GetParam() == ResultWayOut::Enter;
    EXPECT_EQ(viewed, third ? QStringLiteral("CARLA") : QStringLiteral("BIA"));
    EXPECT_TRUE(viewLocked);
    EXPECT_EQ(browseValue(), third ? carla : bia);
    EXPECT_EQ(highlightedName(), viewed);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_FALSE(forms::windowExists(QStringLiteral("janelaconsulta")));
    // Closing again once the window is gone does nothing.
    contacts::WN_FECHACONSULTA();
    EXPECT_EQ(agenda().recNo(), third ? carla : bia);
}

std::string resultWayName(const ::testing::TestParamInfo<ResultWayOut>& p) {
    // In the order of ResultWayOut, whose value is the index. The name becomes part of the test's
    // name, so it may hold letters, digits and underscores but no blanks.
    static const char* const names[] = {"Esc", "AltR", "Button", "CloseBox", "DoubleClick", "Enter"};
    return names[static_cast<int>(p.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, SearchResultWayOutTest,
                         ::testing::Values(ResultWayOut::Esc, ResultWayOut::AltR, ResultWayOut::Button,
                                           ResultWayOut::CloseBox, ResultWayOut::DoubleClick,
                                           ResultWayOut::Enter),
                         resultWayName);

// The pick goes stale between the scan and the way out: the result browse lists a copy in
// "auxilia", which still names BIA after the contact itself is deleted. The search must then say
// so and open no view.
TEST_F(SearchTest, APickDeletedElsewhereSinceTheScanIsNoContactInABoxOfTheMainWindowAndOpensNoOther) {
    addContact(QStringLiteral("ANA"));
    const store::RecNo bia = addContact(QStringLiteral("BIA"));
    addContact(QStringLiteral("CARLA"));
    showMainWindow();
    // Another window of the program stays open beside the main window.
    QWidget messages(m_main, Qt::Window);
    messages.setObjectName(QStringLiteral("janelarecados"));
    messages.resize(300, 200);
    messages.show();
    forms::ScriptedMessageBoxes boxes;
    int views = 0;
    whenWindow(QStringLiteral("janelaconsulta"), [&](QWidget* w) {
        // One step down puts the highlight on BIA, the second of three hits, and she is deleted
        // only now, with the scan done and her row on show.
        key(w, Qt::Key_Down);
        deleteContact(bia);
        // The desktop brings the other window forward as the result window goes: the main window
        // is not made active again when the search window is released.
        QTimer::singleShot(0, &messages, [&messages] { activate(&messages); });
        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    });
    Watch view(QStringLiteral("janelaconscontato"), [&](QWidget* w) {
        ++views;
        key(w, Qt::Key_Escape);
    });
    whenWindow(QStringLiteral("janelapesquisa"), [&](QWidget* w) {
        type(child<forms::TextBox>(w, "txnomepe"), QStringLiteral("a"));
        QTest::keyClick(child<forms::TextBox>(w, "txnomepe"), Qt::Key_Return);
    });
    contacts::WN_PESQUISATEL();
    EXPECT_EQ(views, 0);
    // Not the lock text, which beside the highlight of another contact would name that one as in use.
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Não há Contato para Consultar."));
    // The search window, where the search was started, is gone by then: the box is the window it
    // belonged to, the main window, not the one the desktop made active.
    EXPECT_EQ(boxes.owners.join(' ').toStdString(), "janelaagenda");
    // With BIA gone the highlight rests on the next name, CARLA, and the contacts area must stand
    // on the same record as the browse.
    EXPECT_EQ(highlightedName(), QStringLiteral("CARLA"));
    EXPECT_EQ(agenda().recNo(), browseValue());
}

// searchWayName uses these values as indexes, so its list has to follow this order.
enum class SearchWayOut { Esc, AltR, Button, CloseBox };

class SearchWindowWayOutTest : public SearchTest, public ::testing::WithParamInterface<SearchWayOut> {};

TEST_P(SearchWindowWayOutTest, LeavingWithoutSearchingKeepsTheTablesWhereTheyWere) {
    addContact(QStringLiteral("ANA"));
    const store::RecNo bia = addContact(QStringLiteral("BIA"));
    addContact(QStringLiteral("CARLA"));
    // A hit of an earlier search.
    ASSERT_TRUE(auxilia().append());
    // registro is not filled in and reads as 0, which is why {"ANTIGO", 0} is expected below. The
    // record survives only if leaving does not empty the search table.
    auxilia().putC("un_nometel", "ANTIGO");
    auxilia().commit();
    showMainWindow();
    select(bia);
    forms::ScriptedMessageBoxes boxes;
    whenWindow(QStringLiteral("janelapesquisa"), [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Pesquisa Contato"));
        EXPECT_EQ(w->size(), QSize(500, 200));
        // "a" would find all three contacts, so a way out that searched after all could not go
        // unnoticed: it would replace ANTIGO and open the result window.
        type(child<forms::TextBox>(w, "txnomepe"), QStringLiteral("a"));
        switch (GetParam()) {
            case SearchWayOut::Esc:
                key(w, Qt::Key_Escape);
                break;
            case SearchWayOut::AltR:
                altKey(w, 'r');
                break;
            case SearchWayOut::Button:
                QTest::mouseClick(child<QToolButton>(w, "botaosaida"), Qt::LeftButton);
                break;
            case SearchWayOut::CloseBox:
                w->close();
                break;
        }
    });
    // No result window is expected. If one came, the Watch would close it and count it, and the
    // test would fail on seen() and not hang.
    Watch result(QStringLiteral("janelaconsulta"), [](QWidget* w) { key(w, Qt::Key_Escape); });
    contacts::WN_PESQUISATEL();
    EXPECT_EQ(result.seen(), 0);
    EXPECT_FALSE(forms::windowExists(QStringLiteral("janelapesquisa")));
    EXPECT_EQ(hits(), (std::vector<std::pair<std::string, store::RecNo>>{{"ANTIGO", 0}}));
    EXPECT_EQ(agenda().recNo(), bia);
    EXPECT_EQ(browseValue(), bia);
    EXPECT_TRUE(boxes.seen.empty());
}

std::string searchWayName(const ::testing::TestParamInfo<SearchWayOut>& p) {
    static const char* const names[] = {"Esc", "AltR", "Button", "CloseBox"};
    return names[static_cast<int>(p.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, SearchWindowWayOutTest,
                         ::testing::Values(SearchWayOut::Esc, SearchWayOut::AltR, SearchWayOut::Button,
                                           SearchWayOut::CloseBox),
                         searchWayName);

// Enter means two things in the search window: in the text box it starts the search, in the kind
// list it only moves on to the text box. The test fails if the list's Enter reaches the search.
TEST_F(SearchTest, EnterInTheKindListMovesTheFocusToTheTextBoxWithoutSearching) {
    addContact(QStringLiteral("ANA"));
    showMainWindow();
    QWidget* focusAfterEnter = nullptr;
    QWidget* textBox = nullptr;
    whenWindow(QStringLiteral("janelapesquisa"), [&](QWidget* w) {
        activate(w);
        auto* kindBox = child<forms::ComboBox>(w, "lbnomepe");
        textBox = child<forms::TextBox>(w, "txnomepe");
        kindBox->setFocus();
        QTest::keyClick(kindBox, Qt::Key_Down);
        QTest::keyClick(kindBox, Qt::Key_Return);
        // Taken before Esc, as the focus moves once the window closes. After the search window is
        // gone the two pointers are still compared, but not followed.
        focusAfterEnter = QApplication::focusWidget();
        // Kinds are numbered from 1, so one step down from Contato gives 2.
        EXPECT_EQ(kindBox->value(), 2);
        key(w, Qt::Key_Escape);
    });
    Watch result(QStringLiteral("janelaconsulta"), [](QWidget* w) { key(w, Qt::Key_Escape); });
    contacts::WN_PESQUISATEL();
    EXPECT_EQ(focusAfterEnter, textBox);
    EXPECT_EQ(result.seen(), 0);
}

// The search lets window messages through while it copies, so the user can press keys in the
// middle of it. Each request made then must neither end the scan nor start another one inside it.
TEST_F(SearchTest, RequestsToCloseOrSearchAgainDuringAScanWaitForItsEnd) {
    for (int i = 0; i < 40; ++i) {
        addContact(QStringLiteral("CONTATO %1").arg(i, 2, 10, QLatin1Char('0')));
    }
    showMainWindow();
    forms::ScriptedMessageBoxes boxes;
    bool stillOpen = false;
    int listed = 0;
    Watch result(QStringLiteral("janelaconsulta"), [&](QWidget* w) {
        listed = child<forms::DataBrowse>(w, "browseconsulta")->rowCount();
        key(w, Qt::Key_Escape);
    });
    Watch view(QStringLiteral("janelaconscontato"), [](QWidget* w) { key(w, Qt::Key_Escape); });
    whenWindow(QStringLiteral("janelapesquisa"), [&](QWidget* w) {
        auto* text = child<forms::TextBox>(w, "txnomepe");
        type(text, QStringLiteral("contato"));
        // Runs at the first moment the search lets window messages through.
        QTimer::singleShot(0, w, [w, text, &stillOpen] {
            // Three ways to close the window and one to search again, made one after the other
            // during the scan. Whether the window is still there is noted straight away, before
            // the scan goes on.
            w->close();
            QTest::mouseClick(child<QToolButton>(w, "botaosaida"), Qt::LeftButton);
            contacts::FECHAPESQUISA();
            QTest::keyClick(text, Qt::Key_Return);
            stillOpen = forms::windowExists(QStringLiteral("janelapesquisa"));
        });
        // The key press runs the search itself, so the timer above has to be set first: a line
        // placed after this one would run when the scan is over.
        QTest::keyClick(text, Qt::Key_Return);
    });
    contacts::WN_PESQUISATEL();
    EXPECT_TRUE(stillOpen);
    // One result window and forty records: a second search would open another window or copy hits
    // again, and a scan cut short would leave fewer records.
    EXPECT_EQ(result.seen(), 1);
    EXPECT_GT(listed, 0);
    EXPECT_EQ(hits().size(), 40u);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_FALSE(forms::windowExists(QStringLiteral("janelapesquisa")));
}

// A search that finds nothing in a table read slowly, block after block (as from a network share): the
// windows go on painting meanwhile. A timer set before the search fires while the table is read.
TEST_F(SearchTest, TheWindowsGoOnPaintingWhileASearchThatFindsNothingReadsBlockAfterBlock) {
    for (int i = 0; i < 40; ++i) {
        addContact(QStringLiteral("CONTATO %1").arg(i, 2, 10, QLatin1Char('0')));
    }
    showMainWindow();
    forms::ScriptedMessageBoxes boxes;
    // Forty contacts in blocks of four are ten blocks, each held up by 150 ms. The timer below is
    // due after 50 ms, so it expires before even the first block has been delivered.
    const store::ScanBlockRecords blocks(4);
    const store::ScanBlockDelay slow(std::chrono::milliseconds(150));
    bool fired = false;
    bool firedDuringTheSearch = false;
    whenWindow(QStringLiteral("janelapesquisa"), [&](QWidget* w) {
        auto* text = child<forms::TextBox>(w, "txnomepe");
        type(text, QStringLiteral("NADA"));
        QTimer::singleShot(50, [&] {
            fired = true;
            // That the timer fired is not enough, since it would also fire after a search that
            // blocked the windows. What counts is whether the windows were still marked busy at
            // that moment.
            firedDuringTheSearch = forms::BusyWindows::active();
        });
        QTest::keyClick(text, Qt::Key_Return);
    });
    contacts::WN_PESQUISATEL();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Não há Contato que atenda a solicitação.")});
    // The timer's function refers to locals of this test, so the wait also keeps them alive until
    // it has run, should the search end first.
    EXPECT_TRUE(waitFor([&fired] { return fired; }));
    EXPECT_TRUE(firedDuringTheSearch) << "the timer waited for the end of the search";
}

// The scan gives the hits in the index's order (accented names by the key weights), equal names by
// record number.
TEST_F(SearchTest, ScanFollowsTheNameIndexWithEqualNamesByRecordNumber) {
    // Nine contacts added out of name order, three of them called ANA, with two accented initials
    // that plain byte order would put after the other names.
    const std::vector<QString> names{
        QStringLiteral("ANA LUIZA"), QStringLiteral("ANA"),   QStringLiteral("ÁLVARO"),
        QStringLiteral("ANA"),       QStringLiteral("BRUNA"), QStringLiteral("ANA"),
        QStringLiteral("ÁGATA"),     QStringLiteral("JOANA"), QStringLiteral("OTTO")};
    std::vector<store::RecNo> recnos;
    for (const QString& name : names) {
        recnos.push_back(addContact(name, {{"un_celutel", QStringLiteral("(11) 90000-0000")}}));
    }
    deleteContact(recnos[3]);  // the second ANA
    std::vector<std::string> indexOrder;
    // Starts from the order of the index itself and drops OTTO, the one name without an A. With
    // the second ANA deleted, seven names are left for the scan to give.
    for (const std::string& n : namesInOrder()) {
        if (n != "OTTO") {
            indexOrder.push_back(n);
        }
    }

    // Empties the search table, scans, and checks that the count, the names handed out and the
    // stored records agree before returning the stored names and record numbers.
    const auto scan = [&](store::WorkArea& area, contacts::SearchKind kind, std::string_view text) {
        auxilia().zap();
        std::vector<std::string> seen;
        const long count = contacts::scanContacts(area, auxilia(), kind, text, [&](const std::string& name) {
            seen.push_back(platform::trimRightBlanks(name));
        });
        EXPECT_EQ(count, static_cast<long>(seen.size()));
        std::vector<std::string> stored;
        std::vector<store::RecNo> registros;
        for (const auto& [name, registro] : hits()) {
            stored.push_back(name);
            registros.push_back(registro);
        }
        EXPECT_EQ(seen, stored);
        return std::make_pair(stored, registros);
    };

    // Reading the contacts gives the window messages their turn, hits or not.
    long read = 0;
    // The hit handler can be empty here because no name holds NOBODY, so there is no hit to
    // report; the turns given to the windows come through the last argument.
    contacts::scanContacts(agenda(), auxilia(), contacts::SearchKind::Contato, "NOBODY", {}, [&] { ++read; });
    EXPECT_GE(read, 1);

    const auto shared = scan(agenda(), contacts::SearchKind::Contato, "A");
    EXPECT_EQ(shared.first, indexOrder);
    // Equal names by record number; the deleted one left out.
    std::vector<store::RecNo> anas;
    for (std::size_t i = 0; i < shared.first.size(); ++i) {
        if (shared.first[i] == "ANA") {
            anas.push_back(shared.second[i]);
        }
    }
    // The ANAs were added second, fourth and sixth. The fourth is deleted, which leaves indexes 1
    // and 5, in that order.
    EXPECT_EQ(anas, (std::vector<store::RecNo>{recnos[1], recnos[5]}));
    const auto phones = scan(agenda(), contacts::SearchKind::Telefone, "90000");
    // Every contact has the same mobile number, OTTO included, so all nine but the deleted one are
    // found: eight.
    EXPECT_EQ(phones.first.size(), names.size() - 1);
}

// Both the rows read and the rows expected are built in this order, with registro last, and
// compared cell by cell.
const char* const kCopied[] = {"un_nometel", "un_teletel", "un_ramatel",
                               "un_resetel", "un_celutel", "un_numefax"};

// The search table's rows: the copied fields and registro, as stored.
std::vector<std::vector<std::string>> rows(store::WorkArea& aux) {
    std::vector<std::vector<std::string>> out;
    for (aux.goTop(); !aux.eof(); aux.skip()) {
        std::vector<std::string> row;
        for (const char* field : kCopied) {
            row.push_back(aux.getC(field));
        }
        row.push_back(std::to_string(aux.getN("registro")));
        out.push_back(row);
    }
    return out;
}

// Contacts of names holding an A, each with telephones of its own, added in this order; `scan` gives
// the search table's rows each one should have.
class SearchScanMeanwhileTest : public SearchTest {
  protected:
    // The second contact gets "(11) 3000-0002", extension "2", "(11) 3100-0002" and so on: the end
    // tells the contact, the middle the field, so a value from a wrong record or field shows.
    // Lists stay below ten names to keep that length.
    std::vector<store::RecNo> addNumbered(const std::vector<const char*>& names) {
        std::vector<store::RecNo> recnos;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const QString n = QString::number(i + 1);
            recnos.push_back(addContact(QString::fromLatin1(names[i]),
                                        {{"un_teletel", QStringLiteral("(11) 3000-000") + n},
                                         {"un_ramatel", n},
                                         {"un_resetel", QStringLiteral("(11) 3100-000") + n},
                                         {"un_celutel", QStringLiteral("(11) 99000-000") + n},
                                         {"un_numefax", QStringLiteral("(11) 3200-000") + n}}));
        }
        return recnos;
    }
    // Read from the contacts themselves at the time of the call, so it is to be asked only for
    // records that are still in the table.
    std::vector<std::vector<std::string>> expectedRows(const std::vector<store::RecNo>& recnos) {
        std::vector<std::vector<std::string>> out;
        for (const store::RecNo r : recnos) {
            std::vector<std::string> row;
            for (const char* field : kCopied) {
                row.push_back(stored(r, field));
            }
            row.push_back(std::to_string(r));
            out.push_back(row);
        }
        return out;
    }
    // Scans for "A"; the hit handler (which lets window messages run) runs `meanwhile` with the number
    // of hits named so far. Gives the names it was given.
    std::vector<std::string> scan(long& count, const std::function<void(std::size_t)>& meanwhile) {
        std::vector<std::string> named;
        count = contacts::scanContacts(agenda(), auxilia(), contacts::SearchKind::Contato, "A",
                                       [&](const std::string& name) {
                                           // The name is added before meanwhile runs, so the first
                                           // hit is reported as 1.
                                           named.push_back(platform::trimRightBlanks(name));
                                           meanwhile(named.size());
                                       });
        return named;
    }
};

// Another workstation cuts the last two contacts off the table while the first hit is shown.
TEST_F(SearchScanMeanwhileTest, ContactsCutFromTheTableAreNeitherCountedNorNamedNorCopied) {
    // Added in name order, so the last two records of the file are also the last two hits. The
    // scan shows ANA first, with DANIELA and ELIANA still to come.
    const std::vector<store::RecNo> recnos = addNumbered({"ANA", "BIA", "CARLA", "DANIELA", "ELIANA"});
    QFile file(QString::fromStdString(m_table));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(12);
    ASSERT_EQ(header.size(), 12);
    // Two bytes, low one first: 0x41 and 0x01 make 321. Without the casts to unsigned char a byte
    // above 0x7F would turn negative and spoil the sum.
    const auto le16 = [&header](int at) {
        return static_cast<off_t>(static_cast<unsigned char>(header[at]) |
                                  (static_cast<unsigned char>(header[at + 1]) << 8));
    };
    // In a DBF header, bytes 8 and 9 give the header's length and bytes 10 and 11 a record's. A
    // header of 321 and records of 100 would put the end of the third record at 621.
    const off_t threeLeft = le16(8) + 3 * le16(10);
    long count = 0;
    const std::vector<std::string> named = scan(count, [&](std::size_t hits) {
        if (hits == 1) {
            // Cuts the file behind the open work area and leaves its header as it was, so the
            // missing contacts can be noticed only by reading their records again.
            ASSERT_EQ(::truncate(m_table.c_str(), threeLeft), 0);
        }
    });
    EXPECT_EQ(count, 3);
    EXPECT_EQ(named, (std::vector<std::string>{"ANA", "BIA", "CARLA"}));
    EXPECT_EQ(rows(auxilia()), expectedRows({recnos[0], recnos[1], recnos[2]}));
}

// The main browse, say, moves the contacts area to another contact at every hit.
TEST_F(SearchScanMeanwhileTest, TheContactsAreaMovingLeavesEachHitCopiedFromItsOwnRecord) {
    const std::vector<store::RecNo> recnos = addNumbered({"CARLA", "ANA", "BIA"});
    const std::vector<store::RecNo> inNameOrder{recnos[1], recnos[2], recnos[0]};
    long count = 0;
    // After ANA, hit 1, the area is sent to BIA, after BIA to CARLA, and after CARLA back to ANA.
    // A scan that copied from the current record after calling the handler would store the wrong
    // telephones.
    const std::vector<std::string> named =
        scan(count, [&](std::size_t hits) { agenda().goTo(inNameOrder[hits % inNameOrder.size()]); });
    EXPECT_EQ(count, 3);
    EXPECT_EQ(named, (std::vector<std::string>{"ANA", "BIA", "CARLA"}));
    EXPECT_EQ(rows(auxilia()), expectedRows(inNameOrder));
}

// The whole road on the tables as start-up opens them and the main window as MAIN builds it.
class SearchFromMainWindowTest : public testing_support::OpenTables {};

TEST_F(SearchFromMainWindowTest, AltPSearchesAndTheViewOpensOnThePick) {
    addContact("ANA");
    const store::RecNo carla = addContact("CARLA", "(11) 91234-0000");
    addContact("CARLOS");
    // The main window reaches the search through this table of actions, which is shared by the
    // whole program; it is emptied again at the end so that later tests do not inherit the
    // function.
    shell::mainWindowActions().pesquisaContato = [] { contacts::WN_PESQUISATEL(); };
    shell::MainWindow* main = buildWindow();
    QString viewed;
    whenWindow(QStringLiteral("janelapesquisa"), [](QWidget* w) {
        auto* kindBox = contacts_test::child<QComboBox>(w, "lbnomepe");
        kindBox->setFocus();
        // One step down chooses the telephone search, in which "91234" finds CARLA alone: the
        // other two contacts are given no number here.
        QTest::keyClick(kindBox, Qt::Key_Down);
        auto* text = contacts_test::child<forms::TextBox>(w, "txnomepe");
        text->setFocus();
        type(text, QStringLiteral("91234"));
        QTest::keyClick(text, Qt::Key_Return);
    });
    whenWindow(QStringLiteral("janelaconsulta"), [](QWidget* w) { key(w, Qt::Key_Escape); });
    whenWindow(QStringLiteral("janelaconscontato"), [&](QWidget* w) {
        viewed = contacts_test::child<QLabel>(w, "txnome")->text().trimmed();
        key(w, Qt::Key_Escape);
    });
    altKey(main, 'p');
    EXPECT_TRUE(waitFor([&] { return !viewed.isEmpty(); }));
    EXPECT_EQ(viewed, QStringLiteral("CARLA"));
    auto* browse =
        forms::control<forms::DataBrowse>(QStringLiteral("janelaagenda"), QStringLiteral("browseagenda"));
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->value(), carla);
    EXPECT_TRUE(m_boxes.seen.empty());
    // The hit is in the temporary search table of this run.
    store::WorkArea& aux = store::workspace().get("auxilia");
    // Here the table was opened by the start-up code and not by the fixture, so its path shows
    // that the search wrote to the table the environment set aside for it.
    EXPECT_EQ(aux.path(), environment::storePath(environment::W_ARQUIV1));
    aux.goTop();
    EXPECT_EQ(aux.getN("registro"), static_cast<long long>(carla));
    shell::mainWindowActions() = {};
}

TEST_F(SearchTest, RoutinesWithoutTheirWindowsDoNothing) {
    addContact(QStringLiteral("ANA"));
    // A record for a stray search to lose: WN_EFETUAPESQUISA called without its window must return
    // before it empties the table.
    ASSERT_TRUE(auxilia().append());
    auxilia().commit();
    forms::ScriptedMessageBoxes boxes;
    contacts::WN_EFETUAPESQUISA();
    contacts::FECHAPESQUISA();
    contacts::WN_FECHACONSULTA();
    EXPECT_EQ(auxilia().recCount(), 1u);
    EXPECT_TRUE(boxes.seen.empty());
}

}  // namespace
}  // namespace contacts_test

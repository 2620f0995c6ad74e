// The received-messages window: its frame, its two states, the new and edited message, the save,
// the cancel and the close with the main window's notice.
#include <unistd.h>
#include <QFile>
#include <QToolButton>
#include <span>
#include <utility>

#include "forms/bitmap_button.h"
#include "forms/date_box.h"
#include "forms/guarded.h"
#include "forms/text_box.h"
#include "messages/delivered_window.h"
#include "messages/received_window.h"
#include "messages_support.h"

namespace messages_test {
namespace {

// The order matters: the date comes first and the time second, and the tests skip them with
// subspan(1) and subspan(2). It is also the order in which Enter walks through the boxes.
const char* const kInputs[] = {"txdata", "txhora", "txnomeorig", "txnomedest", "txrecado", "txrecebido"};
// These are switched as a group, on in the browse state and off in the edit state. The save and
// cancel buttons go the opposite way and are checked separately.
const char* const kTools[] = {"botaonovo", "botaoedita", "botaoexclui", "botaoentregue", "botaosaida"};

// Also used for the date box, which is looked up as a forms::DateBox elsewhere, so that text() can
// be read the same way from all six inputs.
forms::TextBox* box(QWidget* w, const char* name) {
    return child<forms::TextBox>(w, name);
}

// The browse state: tool buttons and browse on, inputs empty and off, owner-drawn buttons off.
void expectBrowseState(QWidget* w) {
    for (const char* name : kTools) {
        EXPECT_TRUE(child(w, name)->isEnabled()) << name;
    }
    EXPECT_TRUE(browseOf(w)->isEnabled());
    for (const char* name : kInputs) {
        EXPECT_FALSE(box(w, name)->isEnabled()) << name;
    }
    // An empty date box may still show its separators, so the slashes and blanks are removed
    // before the emptiness check. The loop below does the same with the colon of the time box.
    EXPECT_TRUE(box(w, "txdata")->text().remove(QLatin1Char('/')).trimmed().isEmpty());
    for (const char* name : std::span(kInputs).subspan(1)) {
        EXPECT_TRUE(box(w, name)->text().remove(QLatin1Char(':')).trimmed().isEmpty()) << name;
    }
    EXPECT_FALSE(child(w, "botaogravarecado")->isEnabled());
    EXPECT_FALSE(child(w, "botaocancelarecado")->isEnabled());
}

// The reverse of the browse state, plus the focus. Call it only while the focus is on the date
// box, where entering the edit state puts it.
void expectEditState(QWidget* w) {
    for (const char* name : kTools) {
        EXPECT_FALSE(child(w, name)->isEnabled()) << name;
    }
    EXPECT_FALSE(browseOf(w)->isEnabled());
    for (const char* name : kInputs) {
        EXPECT_TRUE(box(w, name)->isEnabled()) << name;
    }
    EXPECT_TRUE(child(w, "botaogravarecado")->isEnabled());
    EXPECT_TRUE(child(w, "botaocancelarecado")->isEnabled());
    EXPECT_EQ(w->focusWidget(), box(w, "txdata"));
}

using ReceivedWindowTest = MessagesTest;

TEST_F(ReceivedWindowTest, OpensAsAChildWindowInTheBrowseStateOnTheTablesCurrentMessage) {
    addReceived("20260301", "09:00", QStringLiteral("PRIMEIRO"));
    const store::RecNo second = addReceived("20260302", "10:00", QStringLiteral("SEGUNDO"));
    addReceived("20260303", "11:00", QStringLiteral("TERCEIRO"));
    showMainWindow();
    // Moves the program's own work area before the window opens. The window must take over that
    // position; starting from the top would highlight the first message.
    area(Table::Recado).goTo(second);

    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Controle de Recados"));
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->parentWidget(), m_main);
    // Of the dialog kind, so that the desktop keeps it above the main window when that is clicked.
    EXPECT_EQ(w->windowType(), Qt::Dialog);
    // With neither a system menu nor a close button in its frame, the window is left through its
    // own button, Esc or a close request from the desktop.
    EXPECT_FALSE(w->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    // Gives 974 by 698. Equal minimum and maximum sizes, checked next, make that size fixed.
    EXPECT_EQ(w->size(), QSize(1024 - 50, 748 - 50));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    expectBrowseState(w);
    EXPECT_EQ(browseOf(w)->value(), second);
    EXPECT_EQ(w->focusWidget(), browseOf(w));
    EXPECT_EQ(browseOf(w)->objectName(), QStringLiteral("browserecados"));
    EXPECT_EQ(browseOf(w)->rowCount(), 3);
    EXPECT_EQ(browseOf(w)->cellText(0, 0), QStringLiteral("01/03/2026"));
    // Column 4 holds the message text, trimmed here because the field is padded to 150 characters.
    EXPECT_EQ(browseOf(w)->cellText(0, 4).trimmed(), QStringLiteral("PRIMEIRO"));
    EXPECT_EQ(child<QWidget>(w, "botaogravarecado")->toolTip(), QStringLiteral("Grava o Recado"));
    EXPECT_EQ(child<QWidget>(w, "botaocancelarecado")->toolTip(), QStringLiteral("Cancela o Recado"));
    EXPECT_EQ(child<QAbstractButton>(w, "botaoentregue")->text(), QStringLiteral("En&tregue"));

    // Placed against one another: inputs 5 right of their captions, captions 27 apart, the
    // buttons 10 apart on the last row.
    const QRect browse = browseOf(w)->geometry();
    EXPECT_EQ(browse.width(), w->width() - 7);
    // QRect::bottom() is the last row inside the rectangle, so the 1 steps just below the browse
    // and the 15 is the actual gap.
    EXPECT_EQ(child(w, "lbdata")->geometry(), QRect(10, browse.bottom() + 1 + 15, 120, 22));
    // The sixth caption lies five steps of 27 below the first, 135 pixels down.
    EXPECT_EQ(child(w, "lbrecebido")->y(), child(w, "lbdata")->y() + 5 * 27);
    // 135 is the caption's left edge of 10, plus its width of 120, plus the gap of 5.
    EXPECT_EQ(child(w, "txrecado")->geometry(), QRect(135, child(w, "lbrecado")->y(), 800, 22));
    const QRect recebido = child(w, "txrecebido")->geometry();
    // right() is the last column inside the box, so adding 11 leaves 10 free pixels before the
    // button.
    EXPECT_EQ(child(w, "botaogravarecado")->geometry(), QRect(recebido.right() + 11, recebido.y(), 30, 30));
    EXPECT_EQ(child(w, "botaocancelarecado")->x(), recebido.right() + 11 + 30 + 10);
    expectControlsInside(w);
}

class ScreenSizeTest : public MessagesTest, public ::testing::WithParamInterface<QSize> {};

// Opens both message windows at once for each screen size and checks that none of their direct,
// visible controls sticks out.
TEST_P(ScreenSizeTest, BothWindowsKeepEveryControlInside) {
    // Must be set before the windows open, because they take their size from these globals and not
    // from the main window. A 768-pixel screen gives 748 here and a window 698 high; a 1024-pixel
    // one gives 1004 and 954.
    environment::LJANELA = GetParam().width();
    environment::AJANELA = GetParam().height() - 20;
    addReceived("20260301", "09:00", QStringLiteral("PRIMEIRO"));
    showMainWindow();
    messages::WN_RECADOS();
    messages::WN_RECADOSENT();
    for (const char* name : {"janelarecados", "janelarecadosentregue"}) {
        QWidget* w = window(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->size(), QSize(environment::LJANELA - 50, environment::AJANELA - 50));
        expectControlsInside(w);
    }
}

// The generated names, such as Screen1024By768, keep to letters and digits because GoogleTest
// accepts no punctuation in them.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenSizeTest, ::testing::Values(QSize(1024, 768), QSize(1280, 1024)),
                         [](const ::testing::TestParamInfo<QSize>& param) {
                             return "Screen" + std::to_string(param.param.width()) + "By" +
                                    std::to_string(param.param.height());
                         });

TEST_F(ReceivedWindowTest, NewMessageTakesTodayAndTheTimeAndIsStoredAsTyped) {
    const store::RecNo old = addReceived("20260301", "09:00", QStringLiteral("ANTIGO"));
    // Dated after the clock's 5 March, so the new message has to sort between the two existing
    // ones although it is the last record in the file.
    const store::RecNo later = addReceived("20260310", "08:00", QStringLiteral("DEPOIS"));
    showMainWindow();
    forms::ScriptedMessageBoxes boxes;
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);

    altKey(w, 'n');
    expectEditState(w);
    EXPECT_EQ(box(w, "txdata")->text(), QStringLiteral("05/03/2026"));
    EXPECT_EQ(box(w, "txhora")->text(), QStringLiteral("14:15"));
    // Skips the date and the time, which are the two boxes a new message fills in by itself.
    for (const char* name : std::span(kInputs).subspan(2)) {
        EXPECT_TRUE(box(w, name)->text().isEmpty()) << name;
    }
    // The tool buttons' letters do nothing in the edit state.
    type(box(w, "txnomeorig"), QStringLiteral("joão"));
    // These are the letters of the five tool buttons. If one still worked, "r" would close the
    // window, "n" would start the message over, and "e" or "t" would bring up a box, which the
    // checks below would notice.
    for (char letter : {'n', 'a', 'e', 't', 'r'}) {
        altKey(w, letter);
    }
    ASSERT_EQ(window("janelarecados"), w);
    expectEditState(w);
    EXPECT_TRUE(boxes.seen.empty());

    type(box(w, "txnomedest"), QStringLiteral("maria"));
    type(box(w, "txrecado"), QStringLiteral("ligar até às 18h"));
    // Five characters more than the field holds: the box stops at 40 and turns them into capitals
    // as they are typed.
    type(box(w, "txrecebido"), QString(45, QLatin1Char('x')));
    EXPECT_EQ(box(w, "txrecebido")->text(), QString(40, QLatin1Char('X')));
    click(w, "botaogravarecado");

    ASSERT_EQ(recordCount(Table::Recado), 3u);
    EXPECT_EQ(stored(Table::Recado, 3, "data"), "20260305");
    EXPECT_EQ(stored(Table::Recado, 3, "hora"), "14:15");
    // The accents are stored as single bytes, here \xC3 for "Ã". In the message text below, \xC9
    // is "É" and \xC0 is "À".
    EXPECT_EQ(stored(Table::Recado, 3, "nomeorig"), padded("JO\xC3O", 50));
    EXPECT_EQ(stored(Table::Recado, 3, "nomedest"), padded("MARIA", 50));
    EXPECT_EQ(stored(Table::Recado, 3, "recado"), padded("LIGAR AT\xC9 \xC0S 18H", 150));
    EXPECT_EQ(stored(Table::Recado, 3, "recebido"), std::string(40, 'X'));
    // The delivery date and time stay blank, 8 and 5 spaces, as long as the message has not been
    // delivered.
    EXPECT_EQ(stored(Table::Recado, 3, "dataent"), std::string(8, ' '));
    EXPECT_EQ(stored(Table::Recado, 3, "horaent"), std::string(5, ' '));
    // The new record 3, of 5 March, stands between 1 March and 10 March.
    EXPECT_EQ(inOrder(Table::Recado), (std::vector<store::RecNo>{old, 3, later}));
    EXPECT_TRUE(locksFree(Table::Recado));
    EXPECT_TRUE(boxes.seen.empty());

    expectBrowseState(w);
    EXPECT_EQ(browseOf(w)->value(), 3u);
    EXPECT_EQ(w->focusWidget(), browseOf(w));
    // The notice was built hidden, so the save itself must have shown it.
    EXPECT_TRUE(noticeShown());
}

TEST_F(ReceivedWindowTest, NewMessageJustBeforeMidnightTakesTheDayOfItsTime) {
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    // The clock passes midnight between its first and its second reading. Filling the two boxes
    // from separate readings would pair 23:59 with the 6th, or the 5th with 00:00. It starts after
    // the window is open, so that its first reading goes to the new message.
    const TickingClock clock(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59, 500)));
    altKey(w, 'n');
    EXPECT_EQ(box(w, "txdata")->text(), QStringLiteral("05/03/2026"));
    EXPECT_EQ(box(w, "txhora")->text(), QStringLiteral("23:59"));
}

TEST_F(ReceivedWindowTest, KeyboardAloneTypesAMessageFromBoxToBoxAndEnterOnGravaStoresIt) {
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    altKey(w, 'n');
    expectEditState(w);

    // The date and the time as filled in, then each box typed into and left with Enter.
    key(w, Qt::Key_Return);
    key(w, Qt::Key_Return);
    for (const auto& [name, text] : {std::pair{"txnomeorig", "joão"}, std::pair{"txnomedest", "maria"},
                                     std::pair{"txrecado", "ligar às 18h"}, std::pair{"txrecebido", "ana"}}) {
        // Checked before typing, because the keys go to whichever control has the focus. A wrong
        // step would otherwise put the text in another box and show up much later.
        ASSERT_EQ(w->focusWidget(), box(w, name)) << name;
        type(w->focusWidget(), QString::fromUtf8(text));
        key(w, Qt::Key_Return);
    }
    ASSERT_EQ(w->focusWidget(), child(w, "botaogravarecado"));
    // Enter in the last box moves on to the save button and must not save by itself. The next
    // Enter does that.
    EXPECT_EQ(recordCount(Table::Recado), 0u);

    key(w, Qt::Key_Return);
    ASSERT_EQ(recordCount(Table::Recado), 1u);
    EXPECT_EQ(stored(Table::Recado, 1, "data"), "20260305");
    EXPECT_EQ(stored(Table::Recado, 1, "hora"), "14:15");
    EXPECT_EQ(stored(Table::Recado, 1, "nomeorig"), padded("JO\xC3O", 50));
    EXPECT_EQ(stored(Table::Recado, 1, "nomedest"), padded("MARIA", 50));
    EXPECT_EQ(stored(Table::Recado, 1, "recado"), padded("LIGAR \xC0S 18H", 150));
    EXPECT_EQ(stored(Table::Recado, 1, "recebido"), padded("ANA", 40));
    EXPECT_TRUE(locksFree(Table::Recado));
    expectBrowseState(w);
    EXPECT_EQ(w->focusWidget(), browseOf(w));

    // Enter on "Cancela" leaves the edit state and writes nothing.
    altKey(w, 'n');
    // A new message starts with the focus on its date box, so these digits change the date before
    // the cancel drops them.
    type(w->focusWidget(), QStringLiteral("01012026"));
    child(w, "botaocancelarecado")->setFocus();
    key(w, Qt::Key_Return);
    expectBrowseState(w);
    EXPECT_EQ(recordCount(Table::Recado), 1u);
}

// What is typed into the two masked boxes, given as digits without separators, and the raw field
// contents it must produce. A blank field is stored as spaces, 8 for the date and 5 for the time.
struct TypedCase {
    const char* name;
    QString date;  // typed over the date box's text
    QString time;  // typed over the time box's text
    std::string storedDate;
    std::string storedTime;
    // A blank date sorts before any real one, so this is true exactly for the cases stored without
    // a date.
    bool first;  // sorts first
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedInputsTest : public MessagesTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedInputsTest, DateAndTimeAreStoredAsTheRulesSay) {
    const TypedCase& c = GetParam();
    // Older than any date typed in the cases, so the new message can come first in the index only
    // with a blank date.
    addReceived("19900101", "00:00", QStringLiteral("ANTIGO"));
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    click(w, "botaonovo");
    retypeIn(box(w, "txdata"), c.date);
    retypeIn(box(w, "txhora"), c.time);
    // Left with no valid date, the date box is empty.
    EXPECT_EQ(child<forms::DateBox>(w, "txdata")->isEmpty(), c.storedDate == std::string(8, ' '));
    click(w, "botaogravarecado");
    ASSERT_EQ(recordCount(Table::Recado), 2u);
    EXPECT_EQ(stored(Table::Recado, 2, "data"), c.storedDate);
    EXPECT_EQ(stored(Table::Recado, 2, "hora"), c.storedTime);
    // The message text was left untouched and is stored as blanks, so a message can be saved with
    // no text.
    EXPECT_EQ(stored(Table::Recado, 2, "recado"), std::string(150, ' '));
    // Comparing with c.first also covers the false case, where the new message must not be at the
    // front.
    EXPECT_EQ(inOrder(Table::Recado).front() == 2u, c.first);
    EXPECT_EQ(browseOf(w)->value(), 2u);
}

// The time is kept as any four digits, so "9999" becomes "99:99". The date must exist: "01022044"
// is stored as 20440201, whereas 31 February leaves the field blank and the time typed beside it
// is still kept as 07:30.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedInputsTest,
    ::testing::Values(TypedCase{"Empty", QString(), QString(), std::string(8, ' '), std::string(5, ' '),
                                true},
                      TypedCase{"AnyFourDigits", QStringLiteral("01022044"), QStringLiteral("9999"),
                                "20440201", "99:99", false},
                      TypedCase{"NoSuchDay", QStringLiteral("31022026"), QStringLiteral("0730"),
                                std::string(8, ' '), "07:30", true}),
    [](const ::testing::TestParamInfo<TypedCase>& param) { return std::string(param.param.name); });

TEST_F(ReceivedWindowTest, AlteraLoadsTheHighlightedMessageAndTheSaveKeepsItsRecord) {
    // The trailing blanks in "ANA  " stand for the padding of a stored field. They must be gone
    // when the name appears in its box, or there would be no room to type at the end of it.
    const store::RecNo first =
        addMessage(Table::Recado, {"20260301", "09:00", QStringLiteral("ANA  "), QStringLiteral("BRUNO"),
                                   QStringLiteral("RETORNAR"), QStringLiteral("CARLA")});
    const store::RecNo second = addReceived("20260302", "10:00", QStringLiteral("SEGUNDO"));
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    select(w, first);
    altKey(w, 'a');
    expectEditState(w);
    // 2 means that the save writes over the highlighted record. With nothing to edit the value is
    // 1, and the save appends a message.
    EXPECT_EQ(messages::VEDITARECADO, 2);
    EXPECT_EQ(box(w, "txdata")->text(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(box(w, "txhora")->text(), QStringLiteral("09:00"));
    EXPECT_EQ(box(w, "txnomeorig")->text(), QStringLiteral("ANA"));
    EXPECT_EQ(box(w, "txnomedest")->text(), QStringLiteral("BRUNO"));
    EXPECT_EQ(box(w, "txrecado")->text(), QStringLiteral("RETORNAR"));
    EXPECT_EQ(box(w, "txrecebido")->text(), QStringLiteral("CARLA"));

    // A later date moves the message behind the second one; the highlight goes with it.
    retypeIn(box(w, "txdata"), QStringLiteral("04032026"));
    retypeIn(box(w, "txrecado"), QStringLiteral("retornar hoje"));
    click(w, "botaogravarecado");
    // Still two records, so the save rewrote the message in place and did not append a changed
    // copy.
    EXPECT_EQ(recordCount(Table::Recado), 2u);
    EXPECT_EQ(stored(Table::Recado, first, "data"), "20260304");
    EXPECT_EQ(stored(Table::Recado, first, "recado"), padded("RETORNAR HOJE", 150));
    // A field that was not edited is written back with the same contents.
    EXPECT_EQ(stored(Table::Recado, first, "nomeorig"), padded("ANA", 50));
    EXPECT_EQ(inOrder(Table::Recado), (std::vector<store::RecNo>{second, first}));
    expectBrowseState(w);
    EXPECT_EQ(browseOf(w)->value(), first);
    // Rows count from 0. The message, now dated 4 March, has moved behind the one of 2 March, and
    // the highlight must follow the record and not stay on row 0.
    EXPECT_EQ(browseOf(w)->highlightedRow(), 1);
    EXPECT_TRUE(locksFree(Table::Recado));
}

TEST_F(ReceivedWindowTest, DigitsTypedRightAwayReplaceTheDateShown) {
    addReceived("20260301", "09:00", QStringLiteral("PRIMEIRO"));
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    // Covers both ways a date gets into the box: today's for a new message and the stored one for
    // an edited message.
    for (const char* button : {"botaonovo", "botaoedita"}) {
        click(w, button);
        ASSERT_EQ(w->focusWidget(), box(w, "txdata")) << button;
        // Sent straight to the focused box without emptying it first, unlike retypeIn(). This
        // shows that the shown date is replaced and the digits are not added to it or lost.
        QTest::keyClicks(w->focusWidget(), QStringLiteral("02042026"));
        EXPECT_EQ(box(w, "txdata")->text(), QStringLiteral("02/04/2026")) << button;
        // Returns to the browse state, since the next pass needs its tool button enabled.
        click(w, "botaocancelarecado");
    }
}

TEST_F(ReceivedWindowTest, AlteraOnAnEmptyListSavesWhatWasTypedAsANewMessage) {
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    // With no row to highlight the value is 0, which is what turns the edit into a new message
    // below.
    EXPECT_EQ(browseOf(w)->value(), 0u);
    click(w, "botaoedita");
    expectEditState(w);
    EXPECT_EQ(messages::VEDITARECADO, 1);
    EXPECT_TRUE(box(w, "txrecado")->text().isEmpty());
    type(box(w, "txrecado"), QStringLiteral("novo"));
    click(w, "botaogravarecado");
    ASSERT_EQ(recordCount(Table::Recado), 1u);
    EXPECT_EQ(stored(Table::Recado, 1, "recado"), padded("NOVO", 150));
    EXPECT_EQ(browseOf(w)->value(), 1u);
    EXPECT_TRUE(noticeShown());
}

TEST_F(ReceivedWindowTest, CancelWritesNothingAndLeavesTheHighlightWhereItWas) {
    addReceived("20260301", "09:00", QStringLiteral("PRIMEIRO"));
    const store::RecNo second = addReceived("20260302", "10:00", QStringLiteral("SEGUNDO"));
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    for (const char* start : {"botaoedita", "botaonovo"}) {
        // Highlighted again for each pass, so that both ways into the edit state start from the
        // same message.
        select(w, second);
        click(w, start);
        retypeIn(box(w, "txrecado"), QStringLiteral("mudado"));
        click(w, "botaocancelarecado");
        expectBrowseState(w);
        EXPECT_EQ(browseOf(w)->value(), second) << start;
        EXPECT_EQ(w->focusWidget(), browseOf(w));
    }
    EXPECT_EQ(recordCount(Table::Recado), 2u);
    EXPECT_EQ(stored(Table::Recado, second, "recado"), padded("SEGUNDO", 150));
    // A cancel leaves the notice alone. It stays hidden as it was built, although there are
    // messages in the list.
    EXPECT_FALSE(noticeShown());
}

TEST_F(ReceivedWindowTest,
       AMessageSavedAfterItsTableWasReplacedByACopyEndsTheSaveWithTheErrorNamingTheTable) {
    addReceived("20260301", "09:00", QStringLiteral("ANTIGO"));
    showMainWindow();
    forms::ScriptedMessageBoxes boxes;
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    click(w, "botaonovo");
    type(box(w, "txnomeorig"), QStringLiteral("joão"));
    type(box(w, "txnomedest"), QStringLiteral("maria"));
    // The edit state is filled in while the table is still the original file, so the replacement
    // is first met by the save.
    type(box(w, "txrecado"), QStringLiteral("ligar amanhã"));

    // A backup put back over the data folder while the window is open; the old file stays reachable.
    const QString table = QString::fromStdString(path(Table::Recado));
    const auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString kept = m_dir.filePath(QStringLiteral("kept"));
    // A hard link gives the original file a second name. After the rename below, the table's name
    // leads to the copy, and "kept" is the one path left to the file the program still has open.
    ASSERT_EQ(::link(QFile::encodeName(table).constData(), QFile::encodeName(kept).constData()), 0);
    const QByteArray before = bytesOf(kept);
    ASSERT_TRUE(QFile::copy(table, table + ".restored"));
    // rename() swaps the copy in as one step. The program's open handle goes on referring to the
    // old file, so a save that did not notice would write to a file that no longer has the table's
    // name.
    ASSERT_EQ(
        ::rename(QFile::encodeName(table + ".restored").constData(), QFile::encodeName(table).constData()),
        0);

    QStringList errors;
    {
        const forms::ScopedErrorHandler handler([&errors](const QString& error) { errors << error; });
        click(w, "botaogravarecado");
    }
    // The text starts with the full path of the table, so the message tells which file was
    // replaced.
    EXPECT_EQ(errors,
              QStringList{table + QStringLiteral(": o arquivo foi substituído por outro enquanto estava em "
                                                 "uso; a gravação não foi feita")});
    // Neither file may change: the replacement under the table's name still has its one record,
    // and the old file, compared byte by byte, is as it was before the save.
    EXPECT_EQ(recordCount(Table::Recado), 1u);
    EXPECT_EQ(bytesOf(kept), before);
    // The failure goes to the error handler; no message box appears on the way.
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(ReceivedWindowTest, RecadosAgainBringsTheOpenWindowBackWithWhatWasTyped) {
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    click(w, "botaonovo");
    type(box(w, "txnomeorig"), QStringLiteral("pedro"));
    // The second call must find the open window and leave its edit state alone. The checks below
    // rule out a second window, a second browse built into the same one, and a loss of the typed
    // name.
    messages::WN_RECADOS();
    EXPECT_EQ(window("janelarecados"), w);
    EXPECT_EQ(w->findChildren<forms::DataBrowse*>().size(), 1);
    EXPECT_EQ(box(w, "txnomeorig")->text(), QStringLiteral("PEDRO"));
    expectEditState(w);
}

TEST_F(ReceivedWindowTest, EscClosesInEitherStateAndTheNoticeFollowsTheHighlightedRow) {
    const store::RecNo first = addReceived("20260301", "09:00", QStringLiteral("PRIMEIRO"));
    const store::RecNo second = addReceived("20260302", "10:00", QStringLiteral("SEGUNDO"));
    showMainWindow();
    forms::ScriptedMessageBoxes boxes;

    // The edit state is left without a question and the typed text is dropped.
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    select(w, second);
    click(w, "botaonovo");
    type(box(w, "txrecado"), QStringLiteral("perdido"));
    // Esc while editing drops the typed text. The record count below shows that nothing was saved,
    // and the empty box list shows that nothing was asked.
    key(w, Qt::Key_Escape);
    EXPECT_EQ(window("janelarecados"), nullptr);
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(recordCount(Table::Recado), 2u);
    EXPECT_TRUE(boxes.seen.empty());

    // Opened again, the highlight is where it was at the close; "&Retorna" closes too.
    messages::WN_RECADOS();
    // Looked up again after every reopening, because the earlier pointer belongs to a window that
    // has been closed.
    w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(browseOf(w)->value(), second);
    expectBrowseState(w);
    select(w, first);
    altKey(w, 'r');
    EXPECT_EQ(window("janelarecados"), nullptr);
    // Closing leaves the program's work area on the highlighted message, which is how the next
    // opening finds its place again.
    EXPECT_EQ(area(Table::Recado).recNo(), first);

    // A close request from the desktop closes it the same way.
    messages::WN_RECADOS();
    w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    // The notice is already shown from the closes before, so it is hidden first to prove that this
    // close shows it too.
    m_notice->hide();
    w->close();
    EXPECT_EQ(window("janelarecados"), nullptr);
    EXPECT_TRUE(noticeShown());
}

TEST_F(ReceivedWindowTest, ClosingAnEmptyListHidesTheNotice) {
    showMainWindow();
    // Shown first, so that the close has something to hide. With no highlighted row the notice
    // must go.
    m_notice->show();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    key(w, Qt::Key_Escape);
    EXPECT_EQ(window("janelarecados"), nullptr);
    EXPECT_FALSE(noticeShown());
}

TEST_F(ReceivedWindowTest, RoutinesDoNothingWithoutTheWindow) {
    showMainWindow();
    // A message is needed for the notice check to mean anything: closing a window that highlights
    // one would show the notice, so it staying hidden proves that the close routine stopped early.
    addReceived("20260301", "09:00", QStringLiteral("PRIMEIRO"));
    forms::ScriptedMessageBoxes boxes;
    messages::WN_EDITARECADO(1);
    messages::WN_CANCELARECADO();
    messages::WN_FECHARECADOS();
    EXPECT_EQ(window("janelarecados"), nullptr);
    EXPECT_FALSE(noticeShown());
    EXPECT_TRUE(boxes.seen.empty());
}

}  // namespace
}  // namespace messages_test

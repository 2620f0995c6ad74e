// Delivering and deleting the highlighted message: where the highlight lands, the notice, the
// delivered copy with its stamp, the answers No, and the order of commits of a delivery.
#include <stdexcept>

#include "forms/guarded.h"
#include "forms/message_box.h"
#include "messages/message_actions.h"
#include "messages/received_window.h"
#include "messages_support.h"
#include "support/gui_driving.h"

namespace messages_test {
namespace {

using forms::MsgResult;

// Chosen per case. It decides which routine run() calls and which question text, delivered-table
// count and remaining records the assertions expect.
enum class Action { Deliver, Delete };

// Calls the routine directly, with no button or key involved, so a failure here points at the
// delivery or deletion itself and not at the window's wiring. The clicks and Alt keys are covered
// by the DeliveryTest cases.
void run(Action action) {
    if (action == Action::Deliver) {
        messages::WN_RENTREGUE();
    } else {
        messages::WN_EXCLUIRECADO();
    }
}

// Both indexes count in date order in the list as it was before the removal. They are not record
// numbers, so the test turns them into record numbers through recnos before comparing them with
// the browse.
struct RemovalCase {
    const char* name;
    Action action;
    int count;      // messages in the list
    int removed;    // index (in date order) of the highlighted one
    int highlight;  // index of the message highlighted afterwards; -1: none
};

void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.name;
}

class RemovalTest : public MessagesTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalTest, TheHighlightLandsOnTheMessageBeforeAndTheNoticeFollows) {
    const RemovalCase& c = GetParam();
    std::vector<store::RecNo> recnos;
    // Appended newest first, so that record order differs from date order.
    for (int i = c.count - 1; i >= 0; --i) {
        // Inserting at the front undoes the reversed appending. With count 3, the dates 20260303,
        // 20260302 and 20260301 become records 1, 2 and 3, and recnos ends as {3, 2, 1}, so
        // recnos[i] is the i-th message by date. The day is a single digit after "2026030", so a
        // case can have at most 9 messages.
        recnos.insert(recnos.begin(), addReceived("2026030" + std::to_string(i + 1), "10:00",
                                                  QStringLiteral("RECADO %1").arg(i)));
    }
    showMainWindow();
    // The notice starts out shown so that the cases that empty the list prove it gets hidden. It
    // is built hidden, and left that way those cases would pass without any work being done.
    m_notice->show();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    const store::RecNo target = recnos[static_cast<std::size_t>(c.removed)];
    select(w, target);
    forms::ScriptedMessageBoxes boxes;
    boxes.answers = {MsgResult::Yes};
    run(c.action);

    // Has to stop the test on failure, because the next lines read seen[0].
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, c.action == Action::Deliver
                                      ? QStringLiteral("Confirma a Entrega do Recado?")
                                      : QStringLiteral("Confirma a Exclusão do Recado?"));
    EXPECT_EQ(boxes.seen[0].buttons, forms::MsgButtons::YesNo);
    EXPECT_TRUE(storedDeleted(Table::Recado, target));
    // Removal marks the record and leaves it in the file, so the record count stays the same while
    // the browse shows one row fewer.
    EXPECT_EQ(recordCount(Table::Recado), static_cast<store::RecNo>(c.count));
    // Record numbers start at 1, so 0 is what the browse reports with nothing highlighted. For
    // DeliverALater, index 2 (record 1) is removed and index 1 (record 2) must be highlighted.
    const store::RecNo expected = c.highlight < 0 ? 0 : recnos[static_cast<std::size_t>(c.highlight)];
    EXPECT_EQ(browseOf(w)->value(), expected);
    EXPECT_EQ(browseOf(w)->rowCount(), c.count - 1);
    EXPECT_EQ(w->focusWidget(), browseOf(w));
    // The notice stays exactly when a message is left to highlight.
    EXPECT_EQ(noticeShown(), c.highlight >= 0);
    EXPECT_TRUE(locksFree(Table::Recado));
    EXPECT_TRUE(locksFree(Table::RecadoEn));
    EXPECT_EQ(recordCount(Table::RecadoEn), c.action == Action::Deliver ? 1u : 0u);
}

// The first message has no message before it, so the highlight falls on the one that followed it,
// index 1 of the old order. The "Only" cases leave no row at all.
INSTANTIATE_TEST_SUITE_P(Cases, RemovalTest,
                         ::testing::Values(RemovalCase{"DeliverTheOnly", Action::Deliver, 1, 0, -1},
                                           RemovalCase{"DeliverTheFirst", Action::Deliver, 3, 0, 1},
                                           RemovalCase{"DeliverALater", Action::Deliver, 3, 2, 1},
                                           RemovalCase{"DeleteTheOnly", Action::Delete, 1, 0, -1},
                                           RemovalCase{"DeleteTheFirst", Action::Delete, 3, 0, 1},
                                           RemovalCase{"DeleteALater", Action::Delete, 3, 1, 0}),
                         [](const ::testing::TestParamInfo<RemovalCase>& param) {
                             // GoogleTest makes this part of the test's name, so the case names
                             // must be unique and contain no spaces or punctuation.
                             return std::string(param.param.name);
                         });

using DeliveryTest = MessagesTest;

TEST_F(DeliveryTest, TheDeliveredCopyKeepsTheSixFieldsAndGetsTheDeliveryStamp) {
    // The two messages already delivered are dated on either side of the new one (4 March and 10
    // January against 2 February). The copy, record 3, therefore has to sort between them.
    addMessage(Table::RecadoEn, {"20260304", "08:00", QStringLiteral("X"), QStringLiteral("Y"),
                                 QStringLiteral("ENTREGUE ANTES"), QStringLiteral("Z")});
    addMessage(Table::RecadoEn, {"20260110", "08:00", QStringLiteral("X"), QStringLiteral("Y"),
                                 QStringLiteral("MAIS ANTIGO"), QStringLiteral("Z")});
    const store::RecNo r =
        addMessage(Table::Recado, {"20260202", "23:59", QStringLiteral("JOÃO"), QStringLiteral("MARIA"),
                                   QStringLiteral("LIGAR ÀS 18H"), QStringLiteral("ANA")});
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    select(w, r);
    forms::ScriptedMessageBoxes boxes;
    boxes.answers = {MsgResult::Yes};
    // Set after the window is open, so the stamp has to come from the moment of delivery. The
    // message's own date and time (2 February, 23:59) differ from it, which would expose a mix-up
    // of the two pairs. The 59 seconds show that the time is cut to 09:05 and not rounded up.
    m_clock.set(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 59)));
    altKey(w, 't');

    ASSERT_EQ(recordCount(Table::RecadoEn), 3u);
    // Both sides are read raw from the files, so the padding and the encoded accents have to match
    // as well as the words.
    for (const char* field : {"data", "hora", "nomeorig", "nomedest", "recado", "recebido"}) {
        EXPECT_EQ(stored(Table::RecadoEn, 3, field), stored(Table::Recado, r, field)) << field;
    }
    // The table holds one byte per character, and \xC0 is the "À". The escape ends there because
    // the S after it is not a hexadecimal digit.
    EXPECT_EQ(stored(Table::RecadoEn, 3, "recado"), padded("LIGAR \xC0S 18H", 150));
    EXPECT_EQ(stored(Table::RecadoEn, 3, "dataent"), "20260305");
    EXPECT_EQ(stored(Table::RecadoEn, 3, "horaent"), "09:05");
    // Ordered by when the messages were taken, not by their delivery.
    EXPECT_EQ(inOrder(Table::RecadoEn), (std::vector<store::RecNo>{2, 3, 1}));
    EXPECT_TRUE(inOrder(Table::Recado).empty());
    // The delivered table stands on the new copy.
    EXPECT_EQ(area(Table::RecadoEn).recNo(), 3u);
}

TEST_F(DeliveryTest, ADeliveryJustBeforeMidnightIsStampedWithTheDayOfItsTime) {
    const store::RecNo r = addReceived("20260305", "18:00", QStringLiteral("TARDE"));
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    select(w, r);
    forms::ScriptedMessageBoxes boxes;
    boxes.answers = {MsgResult::Yes};
    // The first reading is 23:59:59.5 on the 5th and the second is already 00:00:00.5 on the 6th.
    // Date and time must therefore come from one reading, or the stamp would pair one day with the
    // other day's time. It is created after the window opens, so that opening uses up none of its
    // readings.
    const TickingClock clock(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59, 500)));
    altKey(w, 't');
    ASSERT_EQ(recordCount(Table::RecadoEn), 1u);
    EXPECT_EQ(stored(Table::RecadoEn, 1, "dataent"), "20260305");
    EXPECT_EQ(stored(Table::RecadoEn, 1, "horaent"), "23:59");
}

TEST_F(DeliveryTest, NoChangesNothingAndLeavesTheNoticeShown) {
    const store::RecNo r = addReceived("20260301", "09:00", QStringLiteral("FICA"));
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    forms::ScriptedMessageBoxes boxes;
    boxes.answers = {MsgResult::No, MsgResult::No};
    click(w, "botaoentregue");
    click(w, "botaoexclui");
    EXPECT_EQ(boxes.seen.size(), 2u);
    EXPECT_FALSE(storedDeleted(Table::Recado, r));
    EXPECT_EQ(recordCount(Table::RecadoEn), 0u);
    EXPECT_EQ(browseOf(w)->value(), r);
    // showMainWindow() builds the notice hidden and this test does not show it, so answering No
    // must itself leave it visible for the message that remains.
    EXPECT_TRUE(noticeShown());
    EXPECT_TRUE(locksFree(Table::Recado));
}

TEST_F(DeliveryTest, AnEmptyListHasNothingToDeliverOrDelete) {
    showMainWindow();
    m_notice->show();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    // No answers are scripted, because an empty list brings up a plain information box and no
    // question.
    forms::ScriptedMessageBoxes boxes;
    click(w, "botaoentregue");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Não há Recado para Entregar."));
    EXPECT_EQ(boxes.seen[0].icon, forms::MsgIcon::Information);
    EXPECT_FALSE(noticeShown());
    // The delivery has just hidden the notice. It is shown again so that the deletion has to hide
    // it on its own.
    m_notice->show();
    click(w, "botaoexclui");
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[1].text, QStringLiteral("Não há Recado para Excluir."));
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(recordCount(Table::RecadoEn), 0u);
}

TEST_F(DeliveryTest, AFailureBetweenTheTwoCommitsLeavesTheMessageInBothTables) {
    const store::RecNo r = addReceived("20260301", "09:00", QStringLiteral("NOS DOIS"));
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    forms::ScriptedMessageBoxes boxes;
    boxes.answers = {MsgResult::Yes};
    // The failure reaches the program's error handler from the button, as any error of an action.
    QStringList errors;
    {
        forms::ScopedErrorHandler handler([&errors](const QString& error) { errors << error; });
        // The callback throws at the point between the two commits. The assertions below fix the
        // order: the copy is written first and the original is marked afterwards, so an
        // interruption leaves the message twice and does not lose it.
        messages::ScopedDeliveryInterruption failure([] { throw std::runtime_error("interrupted"); });
        click(w, "botaoentregue");
    }
    EXPECT_EQ(errors, QStringList{QStringLiteral("interrupted")});
    // The interrupted delivery is not required to have released the original's lock, so the test
    // lets it go by hand. Of the two tables, just the delivered one is checked for free locks at
    // the end.
    area(Table::Recado).unlock();

    EXPECT_FALSE(storedDeleted(Table::Recado, r));
    EXPECT_EQ(inOrder(Table::Recado), (std::vector<store::RecNo>{r}));
    ASSERT_EQ(inOrder(Table::RecadoEn), (std::vector<store::RecNo>{1}));
    EXPECT_EQ(stored(Table::RecadoEn, 1, "recado"), padded("NOS DOIS", 150));
    EXPECT_TRUE(locksFree(Table::RecadoEn));
}

// The question lets window messages run: the messages window's browse resized, hidden, shown and
// refreshed, and the table moved to another message meanwhile. The message delivered or deleted is
// still the one that was highlighted and locked; the other stays.
class AnsweringMeanwhile : public forms::MessageBoxHandler {
  public:
    // Keeps a pointer and a reference without owning either, so the browse and the work area must
    // outlive this handler.
    AnsweringMeanwhile(forms::DataBrowse* browse, store::WorkArea& table, store::RecNo elsewhere)
        : m_browse(browse), m_table(table), m_elsewhere(elsewhere) {}
    // Runs while the routine is waiting for its answer and moves the same work area the routine
    // uses. A routine that went by the table's current record after the question would take
    // m_elsewhere, so it must hold on to the record number it locked.
    forms::MsgResult answer(const forms::MessageRequest& /*request*/) override {
        testing_support::BrowseDisturbance(m_browse, 0).disturbOnce();
        m_table.goTo(m_elsewhere);
        ++asked;
        return MsgResult::Yes;
    }
    int asked = 0;

  private:
    forms::DataBrowse* m_browse;
    store::WorkArea& m_table;
    store::RecNo m_elsewhere;
};

TEST_F(DeliveryTest, WhateverTheQuestionsWindowMessagesDoTheHighlightedMessageIsTheOneTaken) {
    showMainWindow();
    for (const Action action : {Action::Deliver, Action::Delete}) {
        SCOPED_TRACE(action == Action::Deliver ? "deliver" : "delete");
        const store::RecNo taken = addReceived("20260301", "09:00", QStringLiteral("ESTE"));
        const store::RecNo other = addReceived("20260302", "09:00", QStringLiteral("OUTRO"));
        messages::WN_RECADOS();
        QWidget* w = window("janelarecados");
        ASSERT_NE(w, nullptr);
        select(w, taken);
        AnsweringMeanwhile boxes(browseOf(w), area(Table::Recado), other);
        const forms::ScopedMessageBoxHandler installed(boxes);
        // The deliver pass leaves its copy behind for the delete pass, so the count is taken
        // afresh each time. A new copy becomes record delivered + 1.
        const store::RecNo delivered = recordCount(Table::RecadoEn);
        run(action);

        EXPECT_EQ(boxes.asked, 1);
        EXPECT_TRUE(storedDeleted(Table::Recado, taken));
        EXPECT_FALSE(storedDeleted(Table::Recado, other));
        if (action == Action::Deliver) {
            ASSERT_EQ(recordCount(Table::RecadoEn), delivered + 1);
            EXPECT_EQ(stored(Table::RecadoEn, delivered + 1, "recado"), padded("ESTE", 150));
        } else {
            EXPECT_EQ(recordCount(Table::RecadoEn), delivered);
        }
        EXPECT_TRUE(locksFree(Table::Recado));
        // An open window is brought back by WN_RECADOS() and not rebuilt, so it is released here
        // to give the next pass a window with a fresh list.
        forms::releaseWindow(w);
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace messages_test

// The messages and other workstations: records locked elsewhere, a question asked under the lock,
// and messages that another workstation delivered or deleted after our list was refreshed.
#include "forms/text_box.h"
#include "messages/message_actions.h"
#include "messages/received_window.h"
#include "messages_support.h"

namespace messages_test {
namespace {

using forms::MsgResult;

// The two texts differ in the table's word alone, so comparing the whole text shows which table
// refused the lock.
const QString kRecadoLock =
    QStringLiteral("Ocorreu um erro na rede. O \"REGISTRO\" de RECADO não pôde ser travado.");
const QString kEntreguesLock =
    QStringLiteral("Ocorreu um erro na rede. O \"REGISTRO\" de RECADOS ENTREGUES não pôde ser travado.");

// The two save steps go through the window's edit state and its save button, while the other two
// call their routines directly.
enum class Step { Deliver, Delete, SaveNew, SaveEdited };

struct RefusalCase {
    const char* name;
    Step step;
    Table heldTable;
    bool heldIsNext;  // the record an append would make, else the highlighted message
    bool entregues;   // the box names the delivered table
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class LockRefusalTest : public MessagesTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LockRefusalTest, ARecordHeldElsewhereIsRefusedWithItsTableWordAndNothingChanges) {
    const RefusalCase& c = GetParam();
    addReceived("20260301", "09:00", QStringLiteral("PRIMEIRO"));
    const store::RecNo r = addReceived("20260302", "10:00", QStringLiteral("SEGUNDO"));
    addMessage(Table::RecadoEn, {"20260101", "08:00", QStringLiteral("A"), QStringLiteral("B"),
                                 QStringLiteral("VELHO"), QStringLiteral("C")});
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    select(w, r);
    const bool saving = c.step == Step::SaveNew || c.step == Step::SaveEdited;
    // The edit state is entered and the text typed before the other workstation takes its lock, so
    // the refusal can come from nothing but the save.
    if (saving) {
        click(w, c.step == Step::SaveNew ? "botaonovo" : "botaoedita");
        retypeIn(child<forms::TextBox>(w, "txrecado"), QStringLiteral("digitado"));
    }
    // An append locks the record number it is about to create. With two received and one delivered
    // message, that is record 3 for SaveNew and record 2 for a delivery. The other cases hold the
    // highlighted message itself.
    const store::RecNo held = c.heldIsNext ? recordCount(c.heldTable) + 1 : r;
    forms::ScriptedMessageBoxes boxes;
    // Needed where the held record is in the delivered table: the message itself can be locked,
    // the question is asked and answered Yes, and the refusal comes at the append.
    boxes.answers = {MsgResult::Yes};
    {
        // Holds the lock until the end of this block, so the second save further down meets a free
        // record.
        OtherWorkstation other(path(c.heldTable), held);
        ASSERT_TRUE(other.locked());
        if (saving) {
            click(w, "botaogravarecado");
        } else {
            // The Delete case runs through the refused delivery as well. Clearing the boxes then
            // leaves just what the deletion shows.
            messages::WN_RENTREGUE();
            if (c.step == Step::Delete) {
                boxes.seen.clear();
                messages::WN_EXCLUIRECADO();
            }
        }
        ASSERT_FALSE(boxes.seen.empty());
        // The last box is the one that counts, since a delivery refused at the append has already
        // shown its question.
        EXPECT_EQ(boxes.seen.back().text, c.entregues ? kEntreguesLock : kRecadoLock);
        EXPECT_EQ(boxes.seen.back().icon, forms::MsgIcon::Stop);
    }
    // Every lock of both tables has been let go, and nothing was written.
    EXPECT_TRUE(locksFree(Table::Recado));
    EXPECT_TRUE(locksFree(Table::RecadoEn));
    EXPECT_EQ(recordCount(Table::Recado), 2u);
    EXPECT_EQ(recordCount(Table::RecadoEn), 1u);
    EXPECT_FALSE(storedDeleted(Table::Recado, r));
    EXPECT_EQ(stored(Table::Recado, r, "recado"), padded("SEGUNDO", 150));
    if (!saving) {
        EXPECT_EQ(browseOf(w)->value(), r);
        EXPECT_TRUE(noticeShown());
        return;
    }
    // A failed save keeps the edit state and what was typed; once the record is free, it saves.
    EXPECT_FALSE(browseOf(w)->isEnabled());
    EXPECT_TRUE(child(w, "botaogravarecado")->isEnabled());
    EXPECT_EQ(child<forms::TextBox>(w, "txrecado")->text(), QStringLiteral("DIGITADO"));
    // The same button again, with nothing retyped: the text kept from the failed save is what gets
    // stored.
    click(w, "botaogravarecado");
    EXPECT_TRUE(browseOf(w)->isEnabled());
    // The new message takes the number that was held before, 3, while an edited one keeps its own
    // record.
    const store::RecNo saved = c.step == Step::SaveNew ? 3 : r;
    EXPECT_EQ(stored(Table::Recado, saved, "recado"), padded("DIGITADO", 150));
    EXPECT_EQ(browseOf(w)->value(), saved);
    EXPECT_TRUE(locksFree(Table::Recado));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockRefusalTest,
    ::testing::Values(RefusalCase{"Deliver", Step::Deliver, Table::Recado, false, false},
                      RefusalCase{"DeliverIntoAHeldRecord", Step::Deliver, Table::RecadoEn, true, true},
                      RefusalCase{"Delete", Step::Delete, Table::Recado, false, false},
                      RefusalCase{"SaveNewIntoAHeldRecord", Step::SaveNew, Table::Recado, true, false},
                      RefusalCase{"SaveEdited", Step::SaveEdited, Table::Recado, false, false}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

using LocksTest = MessagesTest;

// The handler tries to lock the message from another process at the moment the question is on
// screen. Both routines must hold the lock by then, so both attempts have to fail.
TEST_F(LocksTest, TheQuestionIsAskedWithTheMessageLockedAndTheLockGoesAfterTheAnswer) {
    const store::RecNo r = addReceived("20260301", "09:00", QStringLiteral("PRIMEIRO"));
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    struct Probe : forms::MessageBoxHandler {
        std::string table;
        store::RecNo recno = 0;
        std::vector<bool> lockedElsewhere;
        MsgResult answer(const forms::MessageRequest&) override {
            // The temporary is destroyed at the end of this statement, so a lock it did manage to
            // get would not linger and spoil the second question.
            lockedElsewhere.push_back(OtherWorkstation(table, recno).locked());
            return MsgResult::No;
        }
    } probe;
    probe.table = path(Table::Recado);
    probe.recno = r;
    {
        forms::ScopedMessageBoxHandler answering(probe);
        messages::WN_RENTREGUE();
        messages::WN_EXCLUIRECADO();
    }
    EXPECT_EQ(probe.lockedElsewhere, (std::vector<bool>{false, false}));
    EXPECT_TRUE(locksFree(Table::Recado));
}

struct GoneCase {
    const char* name;
    Step step;
    QString text;
    forms::MsgIcon icon;
};

void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}

class GoneElsewhereTest : public MessagesTest, public ::testing::WithParamInterface<GoneCase> {};

// The list on screen is stale here: it still highlights a record that is already marked deleted.
// Each action must therefore look at the record again once it holds the lock, and not rely on what
// the browse shows.
TEST_P(GoneElsewhereTest, AMessageDeletedElsewhereIsRefusedAfterTheLock) {
    const GoneCase& c = GetParam();
    const store::RecNo first = addReceived("20260301", "09:00", QStringLiteral("PRIMEIRO"));
    const store::RecNo gone = addReceived("20260302", "10:00", QStringLiteral("SEGUNDO"));
    const store::RecNo third = addReceived("20260303", "11:00", QStringLiteral("TERCEIRO"));
    showMainWindow();
    messages::WN_RECADOS();
    QWidget* w = window("janelarecados");
    ASSERT_NE(w, nullptr);
    select(w, gone);
    if (c.step == Step::SaveEdited) {
        click(w, "botaoedita");
        retypeIn(child<forms::TextBox>(w, "txrecado"), QStringLiteral("por cima"));
    }
    // Another workstation delivers or deletes it (either marks it); our list has not been refreshed since.
    deleteElsewhere(Table::Recado, gone);
    // Checks the premise of the test. Had the browse already moved off the deleted message, the
    // actions below would be dealing with a different one.
    ASSERT_EQ(browseOf(w)->value(), gone);
    forms::ScriptedMessageBoxes boxes;
    // Not expected to be used. Exactly one box may appear, the information box, so the refusal has
    // to come before any question.
    boxes.answers = {MsgResult::Yes};
    switch (c.step) {
        case Step::Deliver:
            messages::WN_RENTREGUE();
            break;
        case Step::Delete:
            messages::WN_EXCLUIRECADO();
            break;
        // Stands for SaveEdited, the one other step among the cases.
        default:
            click(w, "botaogravarecado");
            break;
    }
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, c.text);
    EXPECT_EQ(boxes.seen[0].icon, c.icon);
    EXPECT_EQ(recordCount(Table::RecadoEn), 0u);
    // The text typed over the message, "por cima", must not have reached the record.
    EXPECT_EQ(stored(Table::Recado, gone, "recado"), padded("SEGUNDO", 150));
    EXPECT_TRUE(locksFree(Table::Recado));
    // The list has been refreshed: the message is gone from it, the highlight on one that is there.
    EXPECT_EQ(browseOf(w)->rowCount(), 2);
    EXPECT_EQ(inOrder(Table::Recado), (std::vector<store::RecNo>{first, third}));
    // The highlight moves on to the message after the missing one. This differs from the program's
    // own deletion, where removing the middle one of three messages highlights the one before it.
    EXPECT_EQ(browseOf(w)->value(), third);
    EXPECT_TRUE(noticeShown());
    // A save has nothing left to write over: the window is back in its browse state, the typed text
    // dropped, so that "Grava" cannot meet the same refusal again and again.
    EXPECT_TRUE(browseOf(w)->isEnabled());
    EXPECT_FALSE(child(w, "botaogravarecado")->isEnabled());
    EXPECT_TRUE(child<forms::TextBox>(w, "txrecado")->text().isEmpty());
}

// The verb at the end of the text is all that tells the three refusals apart; the icon is the
// same.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoneElsewhereTest,
    ::testing::Values(GoneCase{"Deliver", Step::Deliver, QStringLiteral("Não há Recado para Entregar."),
                               forms::MsgIcon::Information},
                      GoneCase{"Delete", Step::Delete, QStringLiteral("Não há Recado para Excluir."),
                               forms::MsgIcon::Information},
                      GoneCase{"SaveEdited", Step::SaveEdited, QStringLiteral("Não há Recado para Alterar."),
                               forms::MsgIcon::Information}),
    [](const ::testing::TestParamInfo<GoneCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace messages_test

// The delivered-messages window: its frame, the detail state, the cancel's highlight (also after a
// delivery moved the delivered table) and the close.
#include "messages/delivered_window.h"
#include "forms/text_box.h"
#include "messages/received_window.h"
#include "messages_support.h"

namespace messages_test {
namespace {

using forms::MsgResult;

// In the order of the values passed to addMessage, so each box name lines up with one stored
// field.
const char* const kInputs[] = {"txdata", "txhora", "txnomeorig", "txnomedest", "txrecado", "txrecebido"};

forms::TextBox* box(QWidget* w, const char* name) {
    return child<forms::TextBox>(w, name);
}

// The window is in one of two opposite states: either the list, the edit button and the exit
// button are live, or the six boxes and the cancel button are. Focus follows, to the list or to
// the date box, so the keyboard is not left on a disabled control.
void expectBrowseState(QWidget* w, bool browsing) {
    EXPECT_EQ(child(w, "botaoedita")->isEnabled(), browsing);
    EXPECT_EQ(child(w, "botaosaida")->isEnabled(), browsing);
    EXPECT_EQ(browseOf(w)->isEnabled(), browsing);
    for (const char* name : kInputs) {
        EXPECT_EQ(box(w, name)->isEnabled(), !browsing) << name;
    }
    EXPECT_EQ(child(w, "botaocancelarecado")->isEnabled(), !browsing);
    // The cast gives both arms a common type, since the list and the text box are different widget
    // classes.
    EXPECT_EQ(w->focusWidget(), browsing ? static_cast<QWidget*>(browseOf(w)) : box(w, "txdata"));
}

class DeliveredWindowTest : public MessagesTest {
  protected:
    store::RecNo addDelivered(const std::string& data, const QString& text) {
        return addMessage(Table::RecadoEn, {data, "10:00", QStringLiteral("DE"), QStringLiteral("PARA"), text,
                                            QStringLiteral("QUEM")});
    }
};

TEST_F(DeliveredWindowTest, OpensOnTheTablesCurrentMessageAndShowsOneInTheDetailState) {
    addDelivered("20260301", QStringLiteral("PRIMEIRO"));
    const store::RecNo second =
        addMessage(Table::RecadoEn, {"20260302", "11:30", QStringLiteral("ANA"), QStringLiteral("BRUNO"),
                                     QStringLiteral("LIGAR DE VOLTA"), QStringLiteral("CARLA")});
    showMainWindow();
    // The window takes its first highlight from the table's own position, so the record is set
    // before opening.
    area(Table::RecadoEn).goTo(second);
    messages::WN_RECADOSENT();
    QWidget* w = window("janelarecadosentregue");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Controle de Recados Entregues"));
    EXPECT_EQ(w->parentWidget(), m_main);
    // Not modal, so the received window can be worked in beside it, as a later test does.
    EXPECT_FALSE(w->isModal());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->size(), QSize(1024 - 50, 748 - 50));
    EXPECT_EQ(browseOf(w)->objectName(), QStringLiteral("browserecadosent"));
    EXPECT_NE(w->findChild<QWidget*>(QStringLiteral("barrareceadosentregue")), nullptr);
    // There is no save button: the detail state is for reading only, and cancel leads back to the
    // list.
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("botaogravarecado")), nullptr);
    EXPECT_EQ(child<QWidget>(w, "botaocancelarecado")->toolTip(), QStringLiteral("Cancela o Recado"));
    EXPECT_EQ(browseOf(w)->value(), second);
    expectBrowseState(w, true);
    expectControlsInside(w);

    // Alt+A enters the detail state, as a click on botaoedita does in the next test.
    altKey(w, 'a');
    expectBrowseState(w, false);
    EXPECT_EQ(box(w, "txdata")->text(), QStringLiteral("02/03/2026"));
    EXPECT_EQ(box(w, "txhora")->text(), QStringLiteral("11:30"));
    EXPECT_EQ(box(w, "txnomeorig")->text(), QStringLiteral("ANA"));
    EXPECT_EQ(box(w, "txnomedest")->text(), QStringLiteral("BRUNO"));
    EXPECT_EQ(box(w, "txrecado")->text(), QStringLiteral("LIGAR DE VOLTA"));
    EXPECT_EQ(box(w, "txrecebido")->text(), QStringLiteral("CARLA"));
    // The detail state's letters do nothing; what is typed is never stored.
    type(box(w, "txrecado"), QStringLiteral(" mudado"));
    altKey(w, 'r');
    altKey(w, 'a');
    ASSERT_EQ(window("janelarecadosentregue"), w);
    click(w, "botaocancelarecado");
    expectBrowseState(w, true);
    for (const char* name : kInputs) {
        // A cleared date or time box may keep its separators, so / and : are removed before the
        // test for empty.
        EXPECT_TRUE(box(w, name)->text().remove(QRegularExpression(QStringLiteral("[/:]"))).isEmpty())
            << name;
    }
    EXPECT_EQ(browseOf(w)->value(), second);
    // The stored text comes back blank-filled to its width of 150; the added word is not in it.
    EXPECT_EQ(stored(Table::RecadoEn, second, "recado"), padded("LIGAR DE VOLTA", 150));
}

TEST_F(DeliveredWindowTest, AnEmptyListEntersAndLeavesTheDetailStateEmpty) {
    showMainWindow();
    messages::WN_RECADOSENT();
    QWidget* w = window("janelarecadosentregue");
    ASSERT_NE(w, nullptr);
    click(w, "botaoedita");
    expectBrowseState(w, false);
    EXPECT_TRUE(box(w, "txrecado")->text().isEmpty());
    // Esc closes the window straight from the detail state, with no cancel first.
    key(w, Qt::Key_Escape);
    EXPECT_EQ(window("janelarecadosentregue"), nullptr);
}

TEST_F(DeliveredWindowTest, CancelReturnsToTheShownMessageAfterADeliveryMovedTheTable) {
    // Record 1 is the one shown, 2 is another, and the delivery will add 3.
    const store::RecNo shown = addDelivered("20260301", QStringLiteral("ENTREGUE"));
    addDelivered("20260302", QStringLiteral("OUTRO"));
    const store::RecNo pending = addReceived("20260303", "12:00", QStringLiteral("PENDENTE"));
    showMainWindow();
    messages::WN_RECADOSENT();
    QWidget* delivered = window("janelarecadosentregue");
    ASSERT_NE(delivered, nullptr);
    select(delivered, shown);
    click(delivered, "botaoedita");

    // Meanwhile a delivery from the received window appends to the delivered table.
    messages::WN_RECADOS();
    QWidget* received = window("janelarecados");
    ASSERT_NE(received, nullptr);
    select(received, pending);
    // Has to exist before the click: delivering asks a question, and the scripted Yes lets it go
    // through.
    forms::ScriptedMessageBoxes boxes;
    boxes.answers = {MsgResult::Yes};
    click(received, "botaoentregue");
    ASSERT_EQ(recordCount(Table::RecadoEn), 3u);
    // Both windows use the same table, which now stands on record 3 while the detail still shows
    // record 1. Cancel therefore has to go back to the message it was showing, not to the table's
    // current one.
    ASSERT_EQ(area(Table::RecadoEn).recNo(), 3u);

    click(delivered, "botaocancelarecado");
    EXPECT_EQ(browseOf(delivered)->value(), shown);
    // The refresh shows the new delivered message.
    EXPECT_EQ(browseOf(delivered)->rowCount(), 3);

    // Esc closes this window only; the received window stays as it was.
    key(delivered, Qt::Key_Escape);
    EXPECT_EQ(window("janelarecadosentregue"), nullptr);
    EXPECT_EQ(window("janelarecados"), received);
    // The table itself is back on the shown record too, not just the highlight.
    EXPECT_EQ(area(Table::RecadoEn).recNo(), shown);
}

TEST_F(DeliveredWindowTest, OpenedAfterADeliveryItHighlightsTheMessageJustDelivered) {
    addDelivered("20260301", QStringLiteral("ANTES"));
    // Dated after the pending message, so the delivered one will land between the two.
    const store::RecNo kept = addDelivered("20260305", QStringLiteral("DEPOIS"));
    addReceived("20260303", "12:00", QStringLiteral("PENDENTE"));
    showMainWindow();

    // Closed with a message highlighted, it opens again on it.
    messages::WN_RECADOSENT();
    QWidget* w = window("janelarecadosentregue");
    ASSERT_NE(w, nullptr);
    select(w, kept);
    click(w, "botaosaida");
    EXPECT_EQ(window("janelarecadosentregue"), nullptr);
    messages::WN_RECADOSENT();
    w = window("janelarecadosentregue");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(browseOf(w)->value(), kept);
    key(w, Qt::Key_Escape);

    messages::WN_RECADOS();
    forms::ScriptedMessageBoxes boxes;
    boxes.answers = {MsgResult::Yes};
    click(window("janelarecados"), "botaoentregue");
    messages::WN_RECADOSENT();
    w = window("janelarecadosentregue");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(browseOf(w)->value(), 3u);
    // Record 3 but row 1: the list runs by date, so 1, 3 and 5 March take rows 0, 1 and 2.
    EXPECT_EQ(browseOf(w)->highlightedRow(), 1);
    // Nothing shows the delivery stamp.
    for (int col = 0; col < 6; ++col) {
        // Only row 1 is checked; the message in row 2 is itself dated 5 March.
        EXPECT_NE(browseOf(w)->cellText(1, col), QStringLiteral("05/03/2026")) << col;
    }
}

TEST_F(DeliveredWindowTest, RoutinesDoNothingWithoutTheWindow) {
    showMainWindow();
    // With no window open there is no list or box to work on, so these calls must simply return,
    // and they must not open the window either.
    messages::WN_EDITARECADOEN(2);
    messages::WN_CANCELARECADOEN();
    messages::WN_FECHARECADOSEN();
    EXPECT_EQ(window("janelarecadosentregue"), nullptr);
}

}  // namespace
}  // namespace messages_test

// Contacts and other workstations: record locks held elsewhere, contacts deleted elsewhere, and
// a new record that cannot be appended.
#include <QToolButton>

#include "contacts/contact_delete.h"
#include "contacts/contact_editor.h"
#include "contacts/contact_view.h"
#include "contacts_support.h"
#include "forms/text_box.h"

namespace contacts_test {
namespace {

using forms::MsgResult;

const QString kNotEditable = QStringLiteral("O Contato não pode ser Alterado/Consultado.");
const QString kNotViewable = QStringLiteral("O Contato não pode ser Consultado.");
const QString kNetwork =
    QStringLiteral("Ocorreu um erro na rede. O \"REGISTRO\" de AGENDA não pôde ser travado.");

using LocksTest = ContactsTest;

TEST_F(LocksTest, AContactLockedByAnotherWorkstationIsRefusedByEveryAction) {
    addContact(QStringLiteral("ANA"));
    const store::RecNo bruno = addContact(QStringLiteral("BRUNO"));
    showMainWindow();
    select(bruno);
    forms::ScriptedMessageBoxes boxes;
    boxes.answers = {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes};
    {
        OtherWorkstation other(m_table, bruno);
        ASSERT_TRUE(other.locked());
        contacts::WN_EDITACONTATO(2);
        contacts::WN_CONSULTACONTATO();
        contacts::WN_EXCLUITEL();
        ASSERT_EQ(boxes.seen.size(), 3u);
        EXPECT_EQ(boxes.seen[0].text, kNotEditable);
        EXPECT_EQ(boxes.seen[0].icon, forms::MsgIcon::Information);
        EXPECT_EQ(boxes.seen[1].text, kNotViewable);
        EXPECT_EQ(boxes.seen[1].icon, forms::MsgIcon::Information);
        EXPECT_EQ(boxes.seen[2].text, kNetwork);
        EXPECT_EQ(boxes.seen[2].icon, forms::MsgIcon::Stop);
        EXPECT_FALSE(storedDeleted(bruno));
        EXPECT_EQ(browseValue(), bruno);
        EXPECT_EQ(forms::findWindow(QStringLiteral("janelaedcontato")), nullptr);
        EXPECT_EQ(forms::findWindow(QStringLiteral("janelaconscontato")), nullptr);
    }
    // Once the other workstation lets go, the same actions work.
    bool opened = false;
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        opened = true;
        key(w, Qt::Key_Escape);
    });
    contacts::WN_EDITACONTATO(2);
    EXPECT_TRUE(opened);
    EXPECT_EQ(boxes.seen.size(), 3u);
}

TEST_F(LocksTest, OurWindowsKeepTheOtherWorkstationOutUntilTheyClose) {
    const store::RecNo ana = addContact(QStringLiteral("ANA"));
    showMainWindow();
    select(ana);
    forms::ScriptedMessageBoxes boxes;
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        EXPECT_FALSE(OtherWorkstation(m_table, ana).locked());
        w->close();
    });
    contacts::WN_EDITACONTATO(2);
    EXPECT_TRUE(OtherWorkstation(m_table, ana).locked());

    whenWindow(QStringLiteral("janelaconscontato"), [&](QWidget* w) {
        EXPECT_FALSE(OtherWorkstation(m_table, ana).locked());
        w->close();
    });
    contacts::WN_CONSULTACONTATO();
    EXPECT_TRUE(OtherWorkstation(m_table, ana).locked());

    // While the delete question is asked the contact is locked; answered, it is free.
    struct Probe : forms::MessageBoxHandler {
        std::string table;
        store::RecNo recno = 0;
        bool lockedElsewhere = true;
        MsgResult answer(const forms::MessageRequest&) override {
            lockedElsewhere = OtherWorkstation(table, recno).locked();
            return MsgResult::No;
        }
    } probe;
    probe.table = m_table;
    probe.recno = ana;
    {
        const forms::ScopedMessageBoxHandler asking(probe);
        contacts::WN_EXCLUITEL();
    }
    EXPECT_FALSE(probe.lockedElsewhere);
    EXPECT_TRUE(OtherWorkstation(m_table, ana).locked());
    EXPECT_TRUE(boxes.seen.empty());
}

enum class Action { Edit, View, Delete };

struct GoneCase {
    const char* name;
    Action action;
    QString text;  // the action's own "no contact" text
};

void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}

class DeletedElsewhereTest : public ContactsTest, public ::testing::WithParamInterface<GoneCase> {};

// The other workstation's delete lets go of the lock before our browse is refreshed: ours gets the
// lock, reads the record again and finds no contact there.
TEST_P(DeletedElsewhereTest, AContactDeletedElsewhereIsNoContactAndTheBrowseMovesOntoOneThatIs) {
    const GoneCase& c = GetParam();
    const store::RecNo ana = addContact(QStringLiteral("ANA"));
    const store::RecNo bruno = addContact(QStringLiteral("BRUNO"));
    const store::RecNo carlos = addContact(QStringLiteral("CARLOS"));
    showMainWindow();
    select(bruno);
    deleteContact(bruno);
    // Our browse still shows it: it has not been refreshed since.
    ASSERT_EQ(browseValue(), bruno);
    forms::ScriptedMessageBoxes boxes;
    boxes.answers = {MsgResult::Yes};
    QPointer<QTimer> watch = whenWindow(
        c.action == Action::Edit ? QStringLiteral("janelaedcontato") : QStringLiteral("janelaconscontato"),
        [&](QWidget* w) {
            ADD_FAILURE() << "a window opened on a deleted contact";
            w->close();
        });
    switch (c.action) {
        case Action::Edit:
            contacts::WN_EDITACONTATO(2);
            break;
        case Action::View:
            contacts::WN_CONSULTACONTATO();
            break;
        case Action::Delete:
            contacts::WN_EXCLUITEL();
            break;
    }
    delete watch.data();
    // No question, and not the lock text, which would say that someone is using it.
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, c.text);
    EXPECT_EQ(boxes.seen[0].icon, forms::MsgIcon::Information);
    EXPECT_TRUE(lockFree(bruno));
    EXPECT_EQ(stored(bruno, "un_nometel"), padded("BRUNO", 50));
    EXPECT_TRUE(storedDeleted(bruno));
    EXPECT_FALSE(storedDeleted(ana));
    // The browse has been refreshed onto a contact that is there, and "agenda" stands on it.
    EXPECT_EQ(browseValue(), carlos);
    EXPECT_EQ(highlightedName(), QStringLiteral("CARLOS"));
    EXPECT_EQ(agenda().recNo(), carlos);
    EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"ANA", "CARLOS"}));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, DeletedElsewhereTest,
    ::testing::Values(
        GoneCase{"Edit", Action::Edit, QStringLiteral("Não há Contato para Alterar/Consultar.")},
        GoneCase{"View", Action::View, QStringLiteral("Não há Contato para Consultar.")},
        GoneCase{"Delete", Action::Delete,
                 QStringLiteral("Não há Contato para Excluir ou o Contato não foi selecionado.")}),
    [](const ::testing::TestParamInfo<GoneCase>& p) { return std::string(p.param.name); });

TEST_F(LocksTest, AFailedAppendStoresNothingAndLeavesNoLock) {
    const store::RecNo ana = addContact(QStringLiteral("ANA MARIA"));
    showMainWindow();
    // Another program holds the lock of the record that an append would make.
    RawRecordLock next(m_table, ana + 1);
    ASSERT_TRUE(next.locked());
    forms::ScriptedMessageBoxes boxes;
    boxes.answers = {MsgResult::Yes};
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        auto* nome = child<forms::TextBox>(w, "txnome");
        type(nome, QStringLiteral("ANA"));
        child<QToolButton>(w, "botaograva")->click();
        ASSERT_EQ(boxes.seen.size(), 2u);
        EXPECT_EQ(boxes.seen[1].text, kNetwork);
        EXPECT_EQ(recordCount(), 1u);
        // The contact that the name check found is not left locked.
        EXPECT_TRUE(lockFree(ana));
        EXPECT_EQ(nome->text(), QStringLiteral("ANA"));
        EXPECT_EQ(w->focusWidget(), nome);
        key(w, Qt::Key_Escape);
    });
    contacts::WN_EDITACONTATO(1);
    EXPECT_EQ(boxes.seen[0].text,
              QStringLiteral("O Nome do Contato digitado já existe. Deseja cadastrar novamente?"));
    EXPECT_TRUE(lockFree(ana));
}

}  // namespace
}  // namespace contacts_test

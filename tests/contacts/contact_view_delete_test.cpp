// The contact view window and the deletion of a contact.
#include <QLabel>
#include <QToolButton>

#include "contacts/contact_delete.h"
#include "contacts/contact_view.h"
#include "contacts_support.h"

namespace contacts_test {
namespace {

using forms::MsgResult;

using ViewTest = ContactsTest;

// The handler has to be registered before WN_CONSULTACONTATO is called, because the view is
// already closed when that call returns. The `checked` flag proves that the handler ran; without
// it, a window that did not open would leave the expectations unevaluated and the test would pass.
TEST_F(ViewTest, ShowsTheStoredTextsAndHoldsTheLockWhileOpen) {
    addContact(QStringLiteral("ANA"));
    const store::RecNo bruno =
        addContact(QStringLiteral("BRUNO"), {{"un_amaitel", QStringLiteral("bruno@x.com")},
                                             {"un_nasctel", QStringLiteral("12/03")},
                                             {"un_observ2", QStringLiteral("  recuo")}});
    showMainWindow();
    select(bruno);
    forms::ScriptedMessageBoxes boxes;
    bool checked = false;
    whenWindow(QStringLiteral("janelaconscontato"), [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Contato - Consulta"));
        EXPECT_EQ(w->width(), 1024 - 150);
        EXPECT_EQ(child<QLabel>(w, "txnome")->text(), QString::fromLatin1(padded("BRUNO", 50)));
        EXPECT_EQ(child<QLabel>(w, "txemail")->text(), QStringLiteral("bruno@x.com").leftJustified(35));
        EXPECT_EQ(child<QLabel>(w, "txnascimento")->text(), QStringLiteral("12/03"));
        // Trimming both ends leaves the two leading blanks of the stored text, as well as any
        // padding, out of the comparison.
        EXPECT_EQ(child<QLabel>(w, "txobserva2")->text().trimmed(), QStringLiteral("recuo"));
        // No city was stored for this contact; its label must still be there, blank and with the
        // same coloured background.
        EXPECT_EQ(child<QLabel>(w, "txcidade")->text().trimmed(), QString());
        EXPECT_EQ(child<QLabel>(w, "txcidade")->palette().color(QPalette::Window), QColor(255, 210, 210));
        EXPECT_EQ(child<QLabel>(w, "lbnascimento")->text(), QStringLiteral("Data de Nacimento"));
        // The lock has to be probed from inside the handler, through a separate handle, since
        // closing the view gives the record back.
        EXPECT_FALSE(lockFree(bruno));
        checked = true;
        // Escape comes last because it closes the window under test and lets WN_CONSULTACONTATO
        // return; `w` should not be used after it.
        key(w, Qt::Key_Escape);
    });
    contacts::WN_CONSULTACONTATO();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(boxes.seen.empty());
}

// A QLabel left on its automatic text format takes strings like these for rich text: "ANA
// <B>VIP</B>" would appear as a bold VIP with the tags gone. The three labels must therefore be
// set to draw their text literally.
TEST_F(ViewTest, TextsThatLookLikeMarkupAreShownAsStored) {
    const store::RecNo ana = addContact(QStringLiteral("ANA <B>VIP</B>"),
                                        {{"un_observ1", QStringLiteral("LIGAR <BR> SO DE MANHA")},
                                         {"un_endetel", QStringLiteral("<P> RUA A")}});
    showMainWindow();
    select(ana);
    forms::ScriptedMessageBoxes boxes;
    bool checked = false;
    whenWindow(QStringLiteral("janelaconscontato"), [&](QWidget* w) {
        for (const char* name : {"txnome", "txobserva1", "txendereco"}) {
            EXPECT_TRUE(drawnAsPlainText(child<QLabel>(w, name))) << name;
        }
        checked = true;
        key(w, Qt::Key_Escape);
    });
    contacts::WN_CONSULTACONTATO();
    EXPECT_TRUE(checked);
}

// A value added here needs a case in the test's switch, a place in the instantiation's list and a
// case in the name generator. The generator's default branch gives "CloseBox", and googletest
// requires the names within a suite to be unique.
enum class ViewWayOut { Esc, Enter, AltR, Button, CloseBox };

// ContactsTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class ViewCloseTest : public ContactsTest, public ::testing::WithParamInterface<ViewWayOut> {};

// BRUNO lies between two neighbours in name order, so a browse that fell back to the first or the
// last row would fail the highlight check.
TEST_P(ViewCloseTest, EveryWayOutFreesTheContactAndPutsTheBrowseOnIt) {
    addContact(QStringLiteral("ANA"));
    const store::RecNo bruno = addContact(QStringLiteral("BRUNO"));
    addContact(QStringLiteral("CARLOS"));
    showMainWindow();
    select(bruno);
    forms::ScriptedMessageBoxes boxes;
    whenWindow(QStringLiteral("janelaconscontato"), [&](QWidget* w) {
        switch (GetParam()) {
            case ViewWayOut::Esc:
                key(w, Qt::Key_Escape);
                break;
            case ViewWayOut::Enter:
                key(w, Qt::Key_Return);
                break;
            case ViewWayOut::AltR:
                altKey(w, 'r');
                break;
            case ViewWayOut::Button:
                child<QToolButton>(w, "botaoretorna")->click();
                break;
            case ViewWayOut::CloseBox:
                w->close();
                break;
        }
    });
    contacts::WN_CONSULTACONTATO();
    EXPECT_EQ(forms::findWindow(QStringLiteral("janelaconscontato")), nullptr);
    EXPECT_TRUE(lockFree(bruno));
    EXPECT_EQ(browseValue(), bruno);
    EXPECT_EQ(highlightedName(), QStringLiteral("BRUNO"));
    EXPECT_TRUE(boxes.seen.empty());
    // The view is already gone here, as the findWindow check showed, so this runs the closing
    // routine with no view open; it just has to return.
    contacts::FECHACONSULTA();
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewCloseTest,
                         ::testing::Values(ViewWayOut::Esc, ViewWayOut::Enter, ViewWayOut::AltR,
                                           ViewWayOut::Button, ViewWayOut::CloseBox),
                         [](const auto& p) {
                             switch (p.param) {
                                 case ViewWayOut::Esc:
                                     return std::string("Esc");
                                 case ViewWayOut::Enter:
                                     return std::string("Enter");
                                 case ViewWayOut::AltR:
                                     return std::string("AltR");
                                 case ViewWayOut::Button:
                                     return std::string("Button");
                                 default:
                                     return std::string("CloseBox");
                             }
                         });

using DeleteTest = ContactsTest;

TEST_F(DeleteTest, EmptyTableRefusesViewAndDelete) {
    showMainWindow();
    forms::ScriptedMessageBoxes boxes;
    contacts::WN_CONSULTACONTATO();
    contacts::WN_EXCLUITEL();
    // Fatal on purpose: the next lines index into `seen`, in the order of the two calls.
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Não há Contato para Consultar."));
    EXPECT_EQ(boxes.seen[1].text,
              QStringLiteral("Não há Contato para Excluir ou o Contato não foi selecionado."));
    EXPECT_EQ(browseValue(), 0u);
}

struct DeleteCase {
    const char* name;
    // Contacts are added in this order, which sets their record numbers; the index sorts them by
    // name. In "Middle", BRUNO is record 2 and ANA record 4, so landing on ANA shows that "before"
    // means name order, where record order would give CARLOS.
    std::vector<QString> names;
    // Written without surrounding blanks: it is matched against the trimmed names and is also the
    // text expected in the question.
    QString victim;
    QString landsOn;  // empty: no highlighted row
    // In index order, the order in which namesInOrder reads the table back.
    std::vector<std::string> left;
};

class DeleteWhereTest : public ContactsTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteWhereTest, AskesWithTheTrimmedNameAndLeavesTheBrowseOnTheContactBefore) {
    const DeleteCase& c = GetParam();
    // Stays 0 if no name matches, so a case's victim must equal one of its names once trimmed.
    store::RecNo victim = 0;
    for (const QString& name : c.names) {
        const store::RecNo r = addContact(name);
        if (name.trimmed() == c.victim) {
            victim = r;
        }
    }
    showMainWindow();
    select(victim);
    forms::ScriptedMessageBoxes boxes;
    // The answer must be in the script before the call, which asks the question and acts on the
    // reply before it returns.
    boxes.answers = {MsgResult::Yes};
    contacts::WN_EXCLUITEL();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Confirma a Exclusão do Contato\r\n") + c.victim);
    EXPECT_EQ(boxes.seen[0].buttons, forms::MsgButtons::YesNo);
    // Deletion marks the record and leaves it in the table, so its number can still be used to
    // read the mark and to try the lock.
    EXPECT_TRUE(storedDeleted(victim));
    EXPECT_TRUE(lockFree(victim));
    EXPECT_EQ(namesInOrder(), c.left);
    EXPECT_EQ(highlightedName(), c.landsOn);
    // highlightedName also gives an empty string for a row whose name is blank; the value 0
    // settles that no record is selected.
    if (c.landsOn.isEmpty()) {
        EXPECT_EQ(browseValue(), 0u);
    }
}

// With nobody before the victim, the browse lands on the new first contact: deleting ANA from ANA,
// BRUNO, CARLOS gives BRUNO. Otherwise it lands on the previous name, so deleting CARLOS also
// gives BRUNO. "  ZECA" sorts ahead of ANA and so counts as a first contact.
INSTANTIATE_TEST_SUITE_P(
    Places, DeleteWhereTest,
    ::testing::Values(DeleteCase{"First",
                                 {QStringLiteral("CARLOS"), QStringLiteral("ANA"), QStringLiteral("BRUNO")},
                                 QStringLiteral("ANA"),
                                 QStringLiteral("BRUNO"),
                                 {"BRUNO", "CARLOS"}},
                      DeleteCase{"Middle",
                                 {QStringLiteral("CARLOS"), QStringLiteral("BRUNO"), QStringLiteral("DANIEL"),
                                  QStringLiteral("ANA")},
                                 QStringLiteral("BRUNO"),
                                 QStringLiteral("ANA"),
                                 {"ANA", "CARLOS", "DANIEL"}},
                      // Leading blanks sort first and are not shown in the question.
                      DeleteCase{"LeadingBlanks",
                                 {QStringLiteral("ANA"), QStringLiteral("  ZECA")},
                                 QStringLiteral("ZECA"),
                                 QStringLiteral("ANA"),
                                 {"ANA"}},
                      DeleteCase{"Last",
                                 {QStringLiteral("CARLOS"), QStringLiteral("ANA"), QStringLiteral("BRUNO")},
                                 QStringLiteral("CARLOS"),
                                 QStringLiteral("BRUNO"),
                                 {"ANA", "BRUNO"}},
                      DeleteCase{"Only", {QStringLiteral("ANA")}, QStringLiteral("ANA"), QString(), {}}),
    [](const ::testing::TestParamInfo<DeleteCase>& p) { return std::string(p.param.name); });

// Refusing must undo the whole attempt: the record stays unmarked, any lock taken for the question
// is released, and the highlight does not move.
TEST_F(DeleteTest, NoKeepsTheContactHighlightedAndUnlocked) {
    addContact(QStringLiteral("ANA"));
    const store::RecNo bruno = addContact(QStringLiteral("BRUNO"));
    showMainWindow();
    select(bruno);
    forms::ScriptedMessageBoxes boxes;
    boxes.answers = {MsgResult::No};
    contacts::WN_EXCLUITEL();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_FALSE(storedDeleted(bruno));
    EXPECT_TRUE(lockFree(bruno));
    EXPECT_EQ(browseValue(), bruno);
    EXPECT_EQ(highlightedName(), QStringLiteral("BRUNO"));
}

}  // namespace
}  // namespace contacts_test

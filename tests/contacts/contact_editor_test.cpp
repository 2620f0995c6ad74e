// The contact editor and its save, driven through its boxes, keys and tool buttons.
#include <QPushButton>
#include <QToolButton>

#include "contacts/contact_editor.h"
#include "contacts_support.h"
#include "forms/text_box.h"

namespace contacts_test {
namespace {

using forms::MsgResult;
using forms::TextBox;

// Opens the editor in its two modes, 1 for a new contact and 2 for the selected one, and checks
// the texts shown, the records stored, the locks held and the position of the browse. Each session
// is scripted in a callback registered before the editor is opened, and the opening call returns
// after that callback has led to the window's closing. Saving a new contact clears the form and
// keeps it open, while saving an existing one closes it, so the callbacks differ in whether they
// end with Escape. Message boxes are answered from a list and recorded, which lets the tests check
// both the questions asked and their absence.
const QString kRequired = QStringLiteral("O Nome do Contato é obrigatório. Por favor digite-o.");
const QString kAgain = QStringLiteral("O Nome do Contato digitado já existe. Deseja cadastrar novamente?");
// Used to check that a new form is blank. The country box is in the list but starts as BRASIL, so
// the loops treat it apart.
const char* const kBoxes[] = {"txnome",     "txescritorio", "txramal",   "txcelular",     "txcelular2",
                              "txcelular3", "txwhatsapp",   "txfax",     "txresidencia",  "txoutros",
                              "txemail",    "txendereco",   "txnumero",  "txcomplemento", "txbairro",
                              "txcep",      "txcidade",     "txestado",  "txpais",        "txnascimento",
                              "txrefere",   "txobserva1",   "txobserva2"};

TextBox* box(QWidget* w, const char* name) {
    return child<TextBox>(w, name);
}

using EditorTest = ContactsTest;

TEST_F(EditorTest, NewContactIsStoredWithItsCasesAndWidthsAndTheFormStartsAgain) {
    addContact(QStringLiteral("BRUNO"));
    addContact(QStringLiteral("DANIEL"));
    showMainWindow();
    forms::ScriptedMessageBoxes boxes;
    // Set near the end of the callback. An ASSERT inside a lambda leaves only the lambda, so the
    // test needs this to know that the later checks ran.
    bool checked = false;
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Contato - Inclusão"));
        EXPECT_EQ(w->width(), 1024 - 150);
        EXPECT_EQ(w->focusWidget(), box(w, "txnome"));
        EXPECT_EQ(box(w, "txpais")->text(), QStringLiteral("BRASIL"));
        for (const char* name : kBoxes) {
            // Compares the characters; comparing the two char pointers would compare addresses.
            if (std::string_view(name) != "txpais") {
                EXPECT_TRUE(box(w, name)->text().isEmpty()) << name;
            }
        }
        type(box(w, "txnome"), QStringLiteral("carla çá"));
        EXPECT_EQ(box(w, "txnome")->text(), QStringLiteral("CARLA ÇÁ"));
        // 40 characters typed: the box takes the field's 35.
        type(box(w, "txemail"), QStringLiteral("Carla.Souza.Pereira@Exemplo-Grande.COM.BR"));
        // The e-mail box turns letters to lower case, while the name box turns them to capitals.
        // The 35 characters kept end exactly at the dot after "grande".
        EXPECT_EQ(box(w, "txemail")->text(), QStringLiteral("carla.souza.pereira@exemplo-grande."));
        type(box(w, "txoutros"), QStringLiteral("1111-1111 2222-2222 3333-3333 4444-4444"));
        // Each group of nine characters and its blank take ten, so the limit of 30 falls after the
        // third blank and drops the fourth number.
        EXPECT_EQ(box(w, "txoutros")->text().size(), 30);
        type(box(w, "txcelular"), QStringLiteral("(11) 99999-0000"));
        type(box(w, "txestado"), QStringLiteral("spx"));
        EXPECT_EQ(box(w, "txestado")->text(), QStringLiteral("SP"));
        // Text set by the program is not cut by the box but by the field on saving.
        box(w, "txendereco")->setText(QString(60, QLatin1Char('r')));
        type(box(w, "txobserva2"), QStringLiteral("fim"));
        altKey(w, 'g');
        // The emptied name box is the sign that the save has finished; the record checks below
        // depend on waiting for it.
        ASSERT_TRUE(waitFor([&] { return box(w, "txnome")->text().isEmpty(); }));

        EXPECT_EQ(recordCount(), 3u);
        // Records are numbered in the order they were added, so the new one is 3 even though its
        // name sorts between the other two.
        EXPECT_EQ(stored(3, "un_nometel"), padded(ansi(QStringLiteral("CARLA ÇÁ")), 50));
        EXPECT_EQ(stored(3, "un_amaitel"), "carla.souza.pereira@exemplo-grande.");
        // Here the box is narrower than the field: 30 characters were accepted, the last a blank,
        // and five more blanks fill the 35.
        EXPECT_EQ(stored(3, "un_homepag"), padded("1111-1111 2222-2222 3333-3333 ", 35));
        EXPECT_EQ(stored(3, "un_celutel"), padded("(11) 99999-0000", 17));
        EXPECT_EQ(stored(3, "un_estatel"), "SP");
        // Sixty letters were set and fifty are stored, in capitals: the field's width makes the
        // cut.
        EXPECT_EQ(stored(3, "un_endetel"), std::string(50, 'R'));
        EXPECT_EQ(stored(3, "un_paistel"), padded("BRASIL", 20));
        EXPECT_EQ(stored(3, "un_observ2"), padded("FIM", 50));
        EXPECT_EQ(stored(3, "operacel1"), "  ");
        EXPECT_TRUE(lockFree(3));
        EXPECT_EQ(browseValue(), 3u);
        EXPECT_EQ(highlightedName(), QStringLiteral("CARLA ÇÁ"));
        EXPECT_EQ(namesInOrder(),
                  (std::vector<std::string>{"BRUNO", ansi(QStringLiteral("CARLA ÇÁ")), "DANIEL"}));

        // The form is ready for the next contact.
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Contato - Inclusão"));
        EXPECT_EQ(w->focusWidget(), box(w, "txnome"));
        for (const char* name : kBoxes) {
            EXPECT_EQ(box(w, name)->text(),
                      std::string_view(name) == "txpais" ? QStringLiteral("BRASIL") : QString())
                << name;
        }
        // The same name again is now found by the name check.
        boxes.answers = {MsgResult::No};
        type(box(w, "txnome"), QStringLiteral("CARLA"));
        // The scripted answer lets the click return with the whole save attempt done, so the
        // checks below need no wait.
        child<QToolButton>(w, "botaograva")->click();
        EXPECT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(recordCount(), 3u);
        checked = true;
        key(w, Qt::Key_Escape);
    });
    contacts::WN_EDITACONTATO(1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(forms::findWindow(QStringLiteral("janelaedcontato")), nullptr);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, kAgain);
}

// The name becomes part of the generated test name, so it may hold only letters and digits. The
// flag says whether the typed name must raise the question.
struct NameCheckCase {
    const char* name;
    std::vector<QString> stored;
    QString typed;
    bool asks;
};

// The second element of the tuple is the answer given to the question: true for Yes.
class NameCheckTest : public ContactsTest,
                      public ::testing::WithParamInterface<std::tuple<NameCheckCase, bool>> {};

// The typed name is compared as a prefix, blanks included, with the start of the stored names.
TEST_P(NameCheckTest, AsksWhenAStoredNameBeginsWithTheTypedOne) {
    const auto& [c, yes] = GetParam();
    for (const QString& name : c.stored) {
        addContact(name);
    }
    const store::RecNo before = recordCount();
    showMainWindow();
    forms::ScriptedMessageBoxes boxes;
    // Loaded for every case; where no question is expected it stays unused, and the list of boxes
    // seen must be empty.
    boxes.answers = {yes ? MsgResult::Yes : MsgResult::No};
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        type(box(w, "txnome"), c.typed);
        // A second box with text shows whether the form was cleared after a save or kept after a
        // No.
        type(box(w, "txcidade"), QStringLiteral("recife"));
        // Enter in the last box saves as the tool button does.
        box(w, "txobserva2")->setFocus();
        key(w, Qt::Key_Return);
        // A contact is stored when there was nothing to ask or when the answer was Yes; only a
        // question answered No stops it.
        const bool stores = !c.asks || yes;
        if (stores) {
            EXPECT_TRUE(box(w, "txnome")->text().isEmpty());
            EXPECT_EQ(recordCount(), before + 1);
            // Padding hides a trailing blank: "ANA " and "ANA" fill the 50 characters in the same
            // way.
            EXPECT_EQ(stored(before + 1, "un_nometel"), padded(ansi(c.typed), 50));
            EXPECT_EQ(browseValue(), before + 1);
        } else {
            EXPECT_EQ(recordCount(), before);
            EXPECT_EQ(box(w, "txnome")->text(), c.typed);
            EXPECT_EQ(box(w, "txcidade")->text(), QStringLiteral("RECIFE"));
            EXPECT_EQ(w->focusWidget(), box(w, "txnome"));
            // The contacts table stands on the first contact whose name begins with the typed text.
            EXPECT_TRUE(agenda().getC("un_nometel").starts_with(ansi(c.typed)));
        }
        // Goes through every record, since the name check may have stopped on an existing contact
        // as well as on the new one.
        for (store::RecNo r = 1; r <= recordCount(); ++r) {
            EXPECT_TRUE(lockFree(r)) << r;
        }
        key(w, Qt::Key_Escape);
    });
    contacts::WN_EDITACONTATO(1);
    if (c.asks) {
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, kAgain);
        EXPECT_EQ(boxes.seen[0].buttons, forms::MsgButtons::YesNo);
    } else {
        EXPECT_TRUE(boxes.seen.empty());
    }
}

// Six cases with two answers each make twelve tests. "ANA " finds ANA MARIA, whose fourth
// character is a blank, but not ANABELA, whose fourth is B. "ANA MARIA SOUZA" goes on past the
// stored ANA MARIA, so it does not match either.
INSTANTIATE_TEST_SUITE_P(
    Names, NameCheckTest,
    ::testing::Combine(
        ::testing::Values(
            NameCheckCase{"FirstWord", {QStringLiteral("ANA MARIA")}, QStringLiteral("ANA"), true},
            NameCheckCase{"FirstWordAndBlank", {QStringLiteral("ANA MARIA")}, QStringLiteral("ANA "), true},
            NameCheckCase{
                "LongerThanStored", {QStringLiteral("ANA MARIA")}, QStringLiteral("ANA MARIA SOUZA"), false},
            NameCheckCase{"BlankAfterPrefix", {QStringLiteral("ANABELA")}, QStringLiteral("ANA "), false},
            NameCheckCase{"PrefixOfOneOfTwo",
                          {QStringLiteral("ANABELA"), QStringLiteral("BETO")},
                          QStringLiteral("ANA"),
                          true},
            NameCheckCase{"EmptyTable", {}, QStringLiteral("ANA"), false}),
        ::testing::Bool()),
    [](const auto& p) {
        // Both parts are needed to keep the names unique, for example FirstWordAnsweredYes and
        // FirstWordAnsweredNo.
        return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "AnsweredYes" : "AnsweredNo");
    });

TEST_F(EditorTest, ANameOfBlanksIsRefusedInBothModes) {
    const store::RecNo bruno = addContact(QStringLiteral("BRUNO"));
    showMainWindow();
    // Only the second half, in mode 2, works on the selected contact; the first half opens a blank
    // form.
    select(bruno);
    forms::ScriptedMessageBoxes boxes;
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        // Blanks alone count as no name, just as an empty box does in the second half.
        type(box(w, "txnome"), QStringLiteral("   "));
        box(w, "txobserva2")->setFocus();
        key(w, Qt::Key_Return);
        // The refused save puts the cursor back in the name box, away from the last box where
        // Enter was pressed.
        EXPECT_EQ(w->focusWidget(), box(w, "txnome"));
        EXPECT_TRUE(w->isVisible());
        key(w, Qt::Key_Escape);
    });
    contacts::WN_EDITACONTATO(1);
    EXPECT_EQ(recordCount(), 1u);

    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        retype(box(w, "txnome"), QString());
        altKey(w, 'g');
        // The recorder is shared by both sessions: the first left one message, so the second
        // refusal brings the count to two.
        EXPECT_TRUE(waitFor([&] { return boxes.seen.size() == 2; }));
        EXPECT_TRUE(w->isVisible());
        // The editor's lock on the contact is still held.
        EXPECT_FALSE(lockFree(bruno));
        key(w, Qt::Key_Escape);
    });
    contacts::WN_EDITACONTATO(2);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].text, kRequired);
    EXPECT_EQ(boxes.seen[1].text, kRequired);
    EXPECT_EQ(stored(bruno, "un_nometel"), padded("BRUNO", 50));
    EXPECT_TRUE(lockFree(bruno));
}

TEST_F(EditorTest, EditLoadsTheContactAndSavingWritesItBackAndCloses) {
    addContact(QStringLiteral("ANA"));
    // The country is stored empty on purpose, to tell a loaded value from the default that a new
    // form shows.
    const store::RecNo bruno =
        addContact(QStringLiteral("BRUNO"), {{"un_amaitel", QStringLiteral("bruno@x.com")},
                                             {"un_cidatel", QStringLiteral("OLINDA")},
                                             {"un_paistel", QString()}});
    addContact(QStringLiteral("CARLOS"));
    showMainWindow();
    select(bruno);
    forms::ScriptedMessageBoxes boxes;
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Contato - Alteração"));
        EXPECT_EQ(box(w, "txnome")->text(), QStringLiteral("BRUNO"));
        EXPECT_EQ(box(w, "txemail")->text(), QStringLiteral("bruno@x.com"));
        EXPECT_EQ(box(w, "txcidade")->text(), QStringLiteral("OLINDA"));
        // BRASIL is a default for new contacts only; an existing contact keeps its empty country.
        EXPECT_TRUE(box(w, "txpais")->text().isEmpty());
        EXPECT_FALSE(lockFree(bruno));
        // A name that is already stored is taken without a question in this mode.
        retype(box(w, "txnome"), QStringLiteral("carlos"));
        retype(box(w, "txcidade"), QStringLiteral("recife"));
        // No Escape follows, because a successful save in this mode closes the editor and lets the
        // opening call return.
        altKey(w, 'g');
    });
    contacts::WN_EDITACONTATO(2);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(forms::findWindow(QStringLiteral("janelaedcontato")), nullptr);
    EXPECT_EQ(recordCount(), 3u);
    EXPECT_EQ(stored(bruno, "un_nometel"), padded("CARLOS", 50));
    EXPECT_EQ(stored(bruno, "un_cidatel"), padded("RECIFE", 50));
    // A box that was not touched is written back with the value loaded from the record.
    EXPECT_EQ(stored(bruno, "un_amaitel"), padded("bruno@x.com", 35));
    EXPECT_TRUE(lockFree(bruno));
    EXPECT_EQ(browseValue(), bruno);
    // The renamed contact now sorts beside the other CARLOS; the save changed a record and added
    // none.
    EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"ANA", "CARLOS", "CARLOS"}));
}

enum class WayOut { Esc, AltC, CancelButton, CloseBox };

class EditCancelTest : public ContactsTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(EditCancelTest, EveryWayOutStoresNothingAndFreesTheContact) {
    addContact(QStringLiteral("ANA"));
    const store::RecNo bruno = addContact(QStringLiteral("BRUNO"));
    showMainWindow();
    select(bruno);
    forms::ScriptedMessageBoxes boxes;
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        // Makes a change first, so that leaving without storing has something to discard.
        retype(box(w, "txnome"), QStringLiteral("OUTRO NOME"));
        // Shows that the lock is held while the editor is open, which gives meaning to the check
        // that it is free afterwards.
        EXPECT_FALSE(lockFree(bruno));
        switch (GetParam()) {
            case WayOut::Esc:
                key(w, Qt::Key_Escape);
                break;
            case WayOut::AltC:
                altKey(w, 'c');
                break;
            case WayOut::CancelButton:
                child<QToolButton>(w, "botaocance")->click();
                break;
            case WayOut::CloseBox:
                w->close();
                break;
        }
    });
    contacts::WN_EDITACONTATO(2);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(stored(bruno, "un_nometel"), padded("BRUNO", 50));
    EXPECT_TRUE(lockFree(bruno));
    // Cancelling leaves the browse on the same contact, with its old name still highlighted.
    EXPECT_EQ(browseValue(), bruno);
    EXPECT_EQ(highlightedName(), QStringLiteral("BRUNO"));
    // A second close request after the release does nothing.
    contacts::FECHAALTERA();
}

INSTANTIATE_TEST_SUITE_P(Ways, EditCancelTest,
                         ::testing::Values(WayOut::Esc, WayOut::AltC, WayOut::CancelButton, WayOut::CloseBox),
                         [](const auto& p) {
                             switch (p.param) {
                                 case WayOut::Esc:
                                     return std::string("Esc");
                                 case WayOut::AltC:
                                     return std::string("AltC");
                                 case WayOut::CancelButton:
                                     return std::string("CancelButton");
                                 // Stands for CloseBox and gives every path a return value. A new
                                 // way out needs its own case above, or two tests would get the
                                 // same name.
                                 default:
                                     return std::string("CloseBox");
                             }
                         });

TEST_F(EditorTest, EnterMovesOnAndThePostalCodeButtonRunsOnlyWhenPressed) {
    showMainWindow();
    int lookups = 0;
    // Puts a counter in place of the lookup while this object lives, so the test needs no
    // postal-code service.
    const contacts::ScopedPostalCodeAction postalCode([&] { ++lookups; });
    forms::ScriptedMessageBoxes boxes;
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        // Creation order: the button first, then the boxes in the order of the form.
        EXPECT_EQ(child<QPushButton>(w, "btpesqcep")->nextInFocusChain(), box(w, "txnome"));
        box(w, "txnome")->setFocus();
        key(w, Qt::Key_Return);
        EXPECT_EQ(w->focusWidget(), box(w, "txescritorio"));
        box(w, "txcep")->setFocus();
        type(box(w, "txcep"), QStringLiteral("50000-000"));
        key(w, Qt::Key_Return);
        // From the postal code Enter goes straight to the city; the lookup button is not a stop on
        // the way.
        EXPECT_EQ(w->focusWidget(), box(w, "txcidade"));
        // Checked before the click, to show that neither typing a code nor leaving its box starts
        // a lookup.
        EXPECT_EQ(lookups, 0);
        QTest::mouseClick(child<QPushButton>(w, "btpesqcep"), Qt::LeftButton);
        EXPECT_EQ(lookups, 1);
        // The Whatsapp mark toggles and is not stored.
        auto* whats = child<QAbstractButton>(w, "lbwhatsapp");
        // The mark starts switched on in a new form, so one click switches it off.
        EXPECT_TRUE(whats->isChecked());
        QTest::mouseClick(whats, Qt::LeftButton);
        EXPECT_FALSE(whats->isChecked());
        key(w, Qt::Key_Escape);
    });
    contacts::WN_EDITACONTATO(1);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(recordCount(), 0u);
}

TEST_F(EditorTest, EmptyTableRefusesEditingButOpensANewForm) {
    showMainWindow();
    forms::ScriptedMessageBoxes boxes;
    // No callback is registered, because with an empty table the call shows its message and
    // returns without opening a window.
    contacts::WN_EDITACONTATO(2);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Não há Contato para Alterar/Consultar."));
    EXPECT_EQ(forms::findWindow(QStringLiteral("janelaedcontato")), nullptr);

    bool opened = false;
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* w) {
        opened = true;
        // Asking again while it is open opens no second editor.
        contacts::WN_EDITACONTATO(1);
        int editors = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Counts only visible windows, so that an editor already closed but not yet destroyed
            // would not be taken for a second one.
            editors += top->objectName() == QLatin1String("janelaedcontato") && top->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(editors, 1);
        key(w, Qt::Key_Escape);
    });
    contacts::WN_EDITACONTATO(1);
    // Without this flag the test would also pass if the editor had never opened, since the checks
    // inside the callback would not run.
    EXPECT_TRUE(opened);
    // Still the one message from the refused edit: neither the new form nor the repeated request
    // added another.
    EXPECT_EQ(boxes.seen.size(), 1u);
}

}  // namespace
}  // namespace contacts_test

// The appointment editor and its save, driven through its inputs, keys and tool buttons.
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "appointments/appointment_save.h"
#include "appointments_support.h"
#include "shell/notices.h"

namespace appointments_test {
namespace {

using EditorTest = AppointmentsTest;

// The three refusals are told apart by their whole text: the first when another workstation holds
// the record, the second when there is no record to change, the third when the save finds that the
// editor's lock is gone.
const QString kNotChangeable = QStringLiteral("O Agendamento não pode ser Alterado.");
const QString kNoAppointment = QStringLiteral("Não há Agendamento para para Alterar.");
const QString kNetwork =
    QStringLiteral("Ocorreu um erro na rede. O \"REGISTRO\" de AGENDAMENTO não pôde ser travado.");

// The order matters twice: the expected lists below are written in it, and it is also the order in
// which the keyboard walks through the inputs.
const char* const kInputs[] = {"txdata",   "txhorario",  "txcliente",  "txtipo",    "txassunto",
                               "txfuncio", "txsituacao", "txdataliga", "txhoraliga"};

// Reads the inputs through text(), which picks the way of reading by the kind of control. A masked
// box gives its blanks and separators too, so an empty date reads "  /  /    " and an empty time "
// :  ", not an empty string.
std::vector<QString> inputs(QWidget* editor) {
    std::vector<QString> values;
    for (const char* name : kInputs) {
        values.push_back(text(editor, name));
    }
    return values;
}

// The browse and one tool button stand for the whole list window. Neither pointer is checked, so
// call this while the list window exists.
bool listEnabled() {
    return appointments::listBrowse()->isEnabled() &&
           forms::findControl(kList, QStringLiteral("botaonovo"))->isEnabled();
}

TEST_F(EditorTest, NewStartsWithTodayAndTheHighlightedClientAndAttendant) {
    // Kind, situation, subject and call all differ from what a new appointment starts with. If the
    // editor copied more than the client and the attendant from this row, the comparison of the
    // inputs would show it.
    add({"20261201", "08:00", "ACME", 2, 2, "JOAO", "Assunto velho", "20261201", "09:00"});
    const store::RecNo b = add({"20261202", "10:00", "BETA", 1, 1, "MARIA"});
    openList();
    select(1);
    QWidget* e = openEditor("botaonovo");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Agendamento - Inclusão"));
    // That is 874 by 498 pixels: 1024 less 150, and 748 less 250.
    EXPECT_EQ(e->size(), QSize(1024 - 150, 748 - 250));
    EXPECT_EQ(e->parentWidget(), m_window.data());
    // Of the dialog kind, so that the desktop keeps it above the main window when that is clicked.
    EXPECT_EQ(e->windowType(), Qt::Dialog);
    EXPECT_EQ(inputs(e), (std::vector<QString>{"16/12/2026", "  :  ", "ACME", "Agendamento", "", "JOAO",
                                               "Aberto", "  /  /    ", "  :  "}));
    EXPECT_EQ(e->focusWidget(), in(e, "txdata"));
    EXPECT_FALSE(listEnabled());
    // Nothing is locked for a new appointment.
    EXPECT_TRUE(lockFree(1));
    // Esc must undo all that opening did: the window goes, the list is enabled again and the
    // highlight is still on record 1.
    key(e, Qt::Key_Escape);
    EXPECT_FALSE(forms::windowExists(kEditor));
    EXPECT_TRUE(listEnabled());
    EXPECT_EQ(browse()->value(), 1u);
    (void)b;
}

// With no highlighted row there is nothing to take a client or an attendant from, so both boxes
// must be empty instead of holding text from a blank record.
TEST_F(EditorTest, NewOnAnEmptyListStartsWithTodayOnly) {
    openList();
    QWidget* e = openEditor("botaonovo");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(text(e, "txdata"), QStringLiteral("16/12/2026"));
    EXPECT_EQ(text(e, "txcliente"), QString());
    EXPECT_EQ(text(e, "txfuncio"), QString());
    key(e, Qt::Key_Escape);
}

// The second record is the one edited, so an editor that read the first row instead of the
// highlighted one would fail on nearly all inputs.
TEST_F(EditorTest, ChangeShowsTheWholeRecordAndHoldsItsLock) {
    add({"20261201", "08:00", "ACME"});
    const store::RecNo b =
        add({"20261202", "10:15", "BETA LTDA", 2, 2, "MARIA", "Ligar de volta", "20261203", "11:20"});
    openList();
    select(b);
    QWidget* e = openEditor("botaoedita");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Agendamento - Alteração"));
    EXPECT_EQ(inputs(e),
              (std::vector<QString>{"02/12/2026", "10:15", "BETA LTDA", "Ligação", "Ligar de volta", "MARIA",
                                    "Concluído", "03/12/2026", "11:20"}));
    // The lock is probed through a second handle on the same table, as another workstation would
    // see it. It must be held from the opening of the editor until Esc.
    EXPECT_FALSE(lockFree(b));
    EXPECT_FALSE(listEnabled());
    key(e, Qt::Key_Escape);
    EXPECT_TRUE(lockFree(b));
    EXPECT_TRUE(listEnabled());
    EXPECT_EQ(browse()->value(), b);
}

// KindAndBack ends with the same item on the screen as None, but the person did pick it. The two
// must store different values, so the save cannot go by the item shown alone.
enum class Pick { None, Kind, KindAndBack, Situation };

// The expected values are text because stored() reads a numeric field as characters. The stored
// numbers come last with defaults, so that a row of the table names them only when it needs
// others; 7 and 5 lie beyond the two items that the fixture puts in each list.
struct UnlistedCase {
    const char* name;
    Pick pick;
    const char* tipo;  // as stored afterwards
    const char* situacao;
    int storedTipo = 7;  // before
    int storedSituacao = 5;
};

// Without this, GoogleTest would print a failing case as raw bytes instead of its name.
void PrintTo(const UnlistedCase& c, std::ostream* os) {
    *os << c.name;
}

class UnlistedTest : public AppointmentsTest, public ::testing::WithParamInterface<UnlistedCase> {};

// Other programs store kinds and situations that the lists have no item for. The editor shows the
// first item; what the person did not pick is written back as it was stored, but for a 0 (an empty
// field), which is item 1 on the screen and in the file.
TEST_P(UnlistedTest, AKindOrSituationOfAnotherProgramIsKeptUnlessThePersonPicksAnother) {
    const UnlistedCase& c = GetParam();
    const store::RecNo a =
        add({"20261201", "08:00", "ACME", c.storedTipo, c.storedSituacao, "JOAO", "Velho"});
    openList();
    select(a);
    QWidget* e = openEditor("botaoedita");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(text(e, "txtipo"), QStringLiteral("Agendamento"));
    EXPECT_EQ(text(e, "txsituacao"), QStringLiteral("Aberto"));
    auto* subject = in<forms::MemoBox>(e, "txassunto");
    // Selecting all first makes the typed text replace "Velho" instead of joining it. The changed
    // subject also proves that the record was really rewritten in the cases that expect kind and
    // situation to stay.
    subject->selectAll();
    type(subject, QStringLiteral("Novo"));
    switch (c.pick) {
        case Pick::None:
            break;
        case Pick::Kind:
            choose(e, "txtipo", 2);
            break;
        case Pick::KindAndBack:
            // choose() presses Home and then Down one time less than the item's number: one Down
            // for item 2, none for item 1. The kind therefore changes and comes back to the item
            // first shown.
            choose(e, "txtipo", 2);
            choose(e, "txtipo", 1);
            break;
        case Pick::Situation:
            choose(e, "txsituacao", 2);
            break;
    }
    altKey(e, 'g');
    EXPECT_TRUE(m_boxes.seen.empty());
    EXPECT_FALSE(forms::windowExists(kEditor));
    EXPECT_EQ(stored(a, "assunto"), "Novo");
    EXPECT_EQ(stored(a, "tipo"), c.tipo);
    EXPECT_EQ(stored(a, "situacao"), c.situacao);
}

// With 7 and 5 stored, SubjectOnly must leave both, while FirstKindPickedAgain must turn the 7
// into 1 although the box looks as it did at the opening. The last row replaces the defaults with
// 0 and 0, which come back as 1 and 1 with nothing picked.
INSTANTIATE_TEST_SUITE_P(
    Picks, UnlistedTest,
    ::testing::Values(UnlistedCase{"SubjectOnly", Pick::None, "7", "5"},
                      UnlistedCase{"KindPicked", Pick::Kind, "2", "5"},
                      UnlistedCase{"FirstKindPickedAgain", Pick::KindAndBack, "1", "5"},
                      UnlistedCase{"SituationPicked", Pick::Situation, "7", "2"},
                      UnlistedCase{"ZeroSavedAsTheFirstItem", Pick::None, "1", "1", 0, 0}),
    [](const ::testing::TestParamInfo<UnlistedCase>& p) { return std::string(p.param.name); });

// The drop-down lists are at least 100 pixels wide and show every item whole ("Agendamento" at Arial 10
// needs more than a 100-pixel box leaves beside its arrow).
TEST_F(EditorTest, TheDropDownListsShowTheirLongestItemWhole) {
    openList();
    QWidget* e = openEditor("botaonovo");
    ASSERT_NE(e, nullptr);
    for (const char* name : {"txtipo", "txsituacao"}) {
        auto* list = in<forms::ComboBox>(e, name);
        EXPECT_GE(list->width(), 100) << name;
        EXPECT_EQ(list->x(), 90) << name;
        // QComboBox keeps its own filling of the style option protected, so the option is filled
        // here from the widget and marked as not editable by hand.
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = false;
        // The style gives the rectangle left for the text once frame and arrow are taken off. That
        // width, not the width of the whole box, has to hold the longest item.
        const QRect field =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i) {
            EXPECT_GE(field.width(), list->fontMetrics().horizontalAdvance(list->itemText(i)))
                << name << " " << list->itemText(i).toStdString();
        }
    }
    key(e, Qt::Key_Escape);
}

TEST_F(EditorTest, DigitsTypedRightAwayReplaceTheDateShown) {
    const store::RecNo a = add({"20261201", "08:00", "ACME", 1, 1, "JOAO"});
    openList();
    // Both ways in are tried because the date box starts differently: with today for a new
    // appointment, with the stored 01/12/2026 for a change.
    for (const char* button : {"botaonovo", "botaoedita"}) {
        select(a);
        QWidget* e = openEditor(button);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->focusWidget(), in(e, "txdata")) << button;
        QTest::keyClicks(e->focusWidget(), QStringLiteral("02042026"));
        EXPECT_EQ(text(e, "txdata"), QStringLiteral("02/04/2026")) << button;
        // The editor has to be gone before the next round, since asking for it while it is open
        // just brings the existing window to the front.
        key(e, Qt::Key_Escape);
    }
}

TEST_F(EditorTest, ChangeOnAnEmptyListIsRefused) {
    openList();
    listButton("botaoedita")->click();
    EXPECT_FALSE(forms::windowExists(kEditor));
    ASSERT_EQ(m_boxes.seen.size(), 1u);
    EXPECT_EQ(m_boxes.seen[0].text, kNoAppointment);
    EXPECT_TRUE(listEnabled());
}

// The first three texts are what is typed into the new appointment. The focus is the control that
// must have the keyboard after the refusal, and it goes unused when the save succeeds.
struct RequiredCase {
    const char* name;
    const char* date;
    const char* client;
    const char* attendant;
    const char* message;  // nullptr: saved
    const char* focus;
};

class RequiredTest : public AppointmentsTest, public ::testing::WithParamInterface<RequiredCase> {};

TEST_P(RequiredTest, EmptyRequiredInputsStopTheSaveWithTheirMessage) {
    const RequiredCase& c = GetParam();
    openList();
    QWidget* e = openEditor("botaonovo");
    ASSERT_NE(e, nullptr);
    retype(in(e, "txdata"), QString::fromLatin1(c.date));
    retype(in(e, "txcliente"), QString::fromLatin1(c.client));
    retype(in(e, "txfuncio"), QString::fromLatin1(c.attendant));
    altKey(e, 'g');
    // A saved case ends here: the editor is gone, so the checks below, which read its controls,
    // would use a window that no longer exists.
    if (c.message == nullptr) {
        EXPECT_TRUE(m_boxes.seen.empty());
        EXPECT_FALSE(forms::windowExists(kEditor));
        EXPECT_EQ(recordCount(), 1u);
        return;
    }
    ASSERT_EQ(m_boxes.seen.size(), 1u);
    EXPECT_EQ(m_boxes.seen[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(m_boxes.seen[0].icon, forms::MsgIcon::Information);
    EXPECT_TRUE(forms::windowExists(kEditor));
    EXPECT_EQ(e->focusWidget(), in(e, c.focus));
    // A refused save must leave the typed text in the editor; the client box shows capitals, so
    // "acme" is expected as "ACME".
    EXPECT_EQ(text(e, "txcliente"), QString::fromLatin1(c.client).toUpper());
    EXPECT_EQ(recordCount(), 0u);
}

// BlankClientFirst leaves out two inputs at once, which fixes the order of the tests: the client
// is reported before the attendant. It also shows that blanks alone count as empty. NoSuchDate
// uses 31 February.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequiredTest,
    ::testing::Values(RequiredCase{"NoDate", "", "ACME", "JOAO",
                                   "Data do Agendamento é obrigatória. Por favor digite-o.", "txdata"},
                      // What cannot be read as a date counts as empty.
                      RequiredCase{"NoSuchDate", "31022026", "ACME", "JOAO",
                                   "Data do Agendamento é obrigatória. Por favor digite-o.", "txdata"},
                      RequiredCase{"NoClient", "16122026", "", "JOAO",
                                   "O Cliente é obrigatório. Por favor digite-o.", "txcliente"},
                      RequiredCase{"BlankClientFirst", "16122026", "   ", "",
                                   "O Cliente é obrigatório. Por favor digite-o.", "txcliente"},
                      RequiredCase{"NoAttendant", "16122026", "acme", "",
                                   "O Atendente é obrigatório. Por favor digite-o.", "txfuncio"},
                      RequiredCase{"AllThere", "16122026", "acme", "joao", nullptr, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EditorTest, ConcludedFillsTheCallWithNowAndAnyOtherSituationEmptiesIt) {
    openList();
    QWidget* e = openEditor("botaonovo");
    ASSERT_NE(e, nullptr);
    // The 59 seconds show that the time is cut to the minute and not rounded: 15:07:59 must give
    // 15:07. The clock is moved after the editor opens, so the time must be taken when the
    // situation box is left.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(15, 7, 59)));
    choose(e, "txsituacao", 2);
    // Picking the item is not enough here: the call is filled in when the keyboard leaves the
    // situation box, hence the Tab.
    QTest::keyClick(in(e, "txsituacao"), Qt::Key_Tab);
    EXPECT_EQ(text(e, "txdataliga"), QStringLiteral("16/12/2026"));
    EXPECT_EQ(text(e, "txhoraliga"), QStringLiteral("15:07"));
    // Typed after leaving the situation box, the call stays as typed.
    retype(in(e, "txdataliga"), QStringLiteral("01122026"));
    retype(in(e, "txhoraliga"), QStringLiteral("0930"));
    EXPECT_EQ(text(e, "txdataliga"), QStringLiteral("01/12/2026"));
    EXPECT_EQ(text(e, "txhoraliga"), QStringLiteral("09:30"));
    // Back to "Aberto": both emptied.
    choose(e, "txsituacao", 1);
    QTest::keyClick(in(e, "txsituacao"), Qt::Key_Tab);
    EXPECT_EQ(text(e, "txdataliga"), QStringLiteral("  /  /    "));
    EXPECT_EQ(text(e, "txhoraliga"), QStringLiteral("  :  "));
    key(e, Qt::Key_Escape);
}

TEST_F(EditorTest, NewAppointmentIsStoredAndTheListReturnsToTheRowHighlightedBefore) {
    // This is record 1 and the next is record 2, so the appointment saved below must be record 3.
    const store::RecNo a = add({"20261201", "08:00", "ACME", 1, 1, "JOAO"});
    add({"20261220", "08:00", "ZETA", 1, 1, "ANA"});
    openList();
    select(a);
    QWidget* e = openEditor("botaonovo");
    ASSERT_NE(e, nullptr);
    retype(in(e, "txdata"), QStringLiteral("05122026"));
    // The time box is still empty, so there is nothing to replace and plain typing will do.
    type(in(e, "txhorario"), QStringLiteral("9999"));  // no range test
    retype(in(e, "txcliente"), QStringLiteral("beta comércio e serviços de informática ltda"));
    // At most 40 characters typed, although the field holds 50.
    EXPECT_EQ(text(e, "txcliente"), QStringLiteral("BETA COMÉRCIO E SERVIÇOS DE INFORMÁTICA "));
    choose(e, "txtipo", 2);
    in(e, "txassunto")->setFocus();
    type(in(e, "txassunto"), QStringLiteral("Ligar"));
    retype(in(e, "txfuncio"), QStringLiteral("maria"));
    altKey(e, 'g');
    EXPECT_TRUE(m_boxes.seen.empty());
    EXPECT_FALSE(forms::windowExists(kEditor));
    ASSERT_EQ(recordCount(), 3u);
    EXPECT_EQ(stored(3, "data"), "20261205");
    EXPECT_EQ(stored(3, "hora"), "99:99");
    // The fortieth character typed is the blank after "INFORMÁTICA", and stored() strips trailing
    // blanks, so 39 characters are compared. The expected text is converted with ansi() because
    // the table holds it in that form.
    EXPECT_EQ(stored(3, "cliente"), ansi(QStringLiteral("BETA COMÉRCIO E SERVIÇOS DE INFORMÁTICA")));
    EXPECT_EQ(stored(3, "tipo"), "2");
    EXPECT_EQ(stored(3, "assunto"), "Ligar");
    EXPECT_EQ(stored(3, "nomefunc"), "MARIA");
    EXPECT_EQ(stored(3, "situacao"), "1");
    EXPECT_EQ(stored(3, "dataliga"), "");
    // The editor has no input for these two fields, and a new record must leave them blank.
    EXPECT_EQ(stored(3, "codigo"), "");
    EXPECT_EQ(stored(3, "codifunc"), "");
    EXPECT_TRUE(lockFree(3));
    EXPECT_TRUE(listEnabled());
    EXPECT_EQ(browse()->value(), a);
    // The new row is in date order in the list.
    select(a);
    // Rows count from 0. By date the records run 01/12, 05/12 and 20/12, so the new one is in the
    // middle, at row 1, although it was appended last.
    EXPECT_EQ(browse()->rowRecNo(1), 3u);
}

TEST_F(EditorTest, EnterWalksTheInputsInTheirOrderAndTheSubjectKeepsItsLinesWithinFourHundred) {
    openList();
    QWidget* e = openEditor("botaonovo");
    ASSERT_NE(e, nullptr);
    const char* const walk[] = {"txhorario", "txcliente", "txtipo", "txassunto"};
    // The keys go to whatever control has the focus, so one wrong stop makes the following ones
    // fail as well.
    for (const char* next : walk) {
        QTest::keyClick(e->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(e->focusWidget(), in(e, next)) << next;
    }
    // In the subject Enter starts a line (stored as CR LF, two characters); Tab moves on.
    type(in(e, "txassunto"), QStringLiteral("Primeira linha"));
    QTest::keyClick(in(e, "txassunto"), Qt::Key_Return);
    // The first line has 14 characters and the line break counts as two, so of the 400 typed here
    // 384 fit and the rest are dropped.
    type(in(e, "txassunto"), QString(400, QLatin1Char('x')));
    EXPECT_EQ(in<forms::MemoBox>(e, "txassunto")->value().size(), 400);
    QTest::keyClick(in(e, "txassunto"), Qt::Key_Tab);
    EXPECT_EQ(e->focusWidget(), in(e, "txfuncio"));
    for (const char* next : {"txsituacao", "txdataliga", "txhoraliga"}) {
        QTest::keyClick(e->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(e->focusWidget(), in(e, next)) << next;
    }
    // The subject box wraps: no horizontal scroll bar.
    EXPECT_EQ(in<forms::MemoBox>(e, "txassunto")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The date already shows today, so client and attendant are what is missing for the save to be
    // accepted.
    retype(in(e, "txcliente"), QStringLiteral("ACME"));
    retype(in(e, "txfuncio"), QStringLiteral("JOAO"));
    altKey(e, 'g');
    ASSERT_EQ(recordCount(), 1u);
    // The 16 is "Primeira linha" with its CR LF. The file keeps both characters of the break,
    // while the box gives a single newline when its plain text is read back below.
    EXPECT_EQ(stored(1, "assunto"), "Primeira linha\r\n" + std::string(400 - 16, 'x'));
    // Shown again with its line break.
    select(1);
    e = openEditor("botaoedita");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(in<forms::MemoBox>(e, "txassunto")->toPlainText(),
              QStringLiteral("Primeira linha\n") + QString(400 - 16, QLatin1Char('x')));
    key(e, Qt::Key_Escape);
}

TEST_F(EditorTest, ChangeRewritesTheEditedRecordAndKeepsTheFieldsItDoesNotEdit) {
    const store::RecNo a = add({"20261201", "08:00", "ACME", 1, 1, "JOAO", "Velho"});
    add({"20261220", "08:00", "ZETA"});
    {
        // These two fields have no input in the editor and add() does not fill them, so they are
        // written here through the open area, under a record lock, to see whether the save keeps
        // them.
        store::WorkArea& area = store::workspace().get("agendar");
        area.goTo(a);
        ASSERT_TRUE(area.lockRecord());
        area.putN("codifunc", 42);
        area.putC("usuinclui", "FULANO");
        area.commit();
        area.unlock();
    }
    openList();
    select(a);
    QWidget* e = openEditor("botaoedita");
    ASSERT_NE(e, nullptr);
    auto* subject = in<forms::MemoBox>(e, "txassunto");
    subject->selectAll();
    type(subject, QStringLiteral("Novo"));
    choose(e, "txsituacao", 2);
    QTest::keyClick(in(e, "txsituacao"), Qt::Key_Tab);
    // The list's value moves meanwhile (another refresh): the save still writes the edited record.
    store::workspace().get("agendar").goTo(2);
    // The area now stands on record 2. The save has to go back to the record it was opened for, or
    // ZETA would be overwritten.
    altKey(e, 'g');
    EXPECT_TRUE(m_boxes.seen.empty());
    EXPECT_EQ(recordCount(), 2u);
    EXPECT_EQ(stored(a, "assunto"), "Novo");
    EXPECT_EQ(stored(a, "situacao"), "2");
    EXPECT_EQ(stored(a, "dataliga"), "20261216");
    EXPECT_EQ(stored(a, "horaliga"), "14:30");
    // A number is stored right-aligned in its field, and stored() strips blanks at the end of the
    // text but not at its start.
    EXPECT_EQ(stored(a, "codifunc"), "    42");
    EXPECT_EQ(stored(a, "usuinclui"), "FULANO");
    EXPECT_EQ(stored(2, "assunto"), "");
    EXPECT_TRUE(lockFree(a));
    EXPECT_EQ(browse()->value(), a);
}

TEST_F(EditorTest, CancelAfterChangingLeavesTheRecordAsItWasAndUnlocked) {
    add({"20261201", "08:00", "ACME", 1, 1, "JOAO"});
    const store::RecNo b = add({"20261202", "08:00", "BETA", 1, 1, "MARIA"});
    openList();
    select(b);
    QWidget* e = openEditor("botaoedita");
    ASSERT_NE(e, nullptr);
    retype(in(e, "txcliente"), QStringLiteral("OUTRO"));
    // The cancel button is used here where other tests press Esc; both must drop the typed text
    // and let go of the lock.
    in<QToolButton>(e, "botaocance")->click();
    EXPECT_FALSE(forms::windowExists(kEditor));
    EXPECT_EQ(stored(b, "cliente"), "BETA");
    EXPECT_TRUE(lockFree(b));
    EXPECT_EQ(browse()->value(), b);
    EXPECT_TRUE(listEnabled());
}

TEST_F(EditorTest, SavingAnOpenAppointmentForTodayShowsTheNotice) {
    openList();
    QLabel* notice = m_window->findChild<QLabel*>(QStringLiteral("lbtemagenda"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    for (int i = 0; i < 2; ++i) {
        QWidget* e = openEditor("botaonovo");
        ASSERT_NE(e, nullptr);
        // A new appointment starts with the fixed clock's day and "Aberto", which is just what the
        // notice counts, so neither needs to be typed. The two rounds cover the singular and the
        // plural wording.
        retype(in(e, "txcliente"), QStringLiteral("ACME"));
        retype(in(e, "txfuncio"), QStringLiteral("JOAO"));
        altKey(e, 'g');
        ASSERT_FALSE(forms::windowExists(kEditor));
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(),
                  i == 0 ? QStringLiteral("Existe 1 Agendamento") : QStringLiteral("Existem 2 Agendamentos"));
    }
    // One concluded: the notice counts the open one only.
    select(1);
    QWidget* e = openEditor("botaoedita");
    ASSERT_NE(e, nullptr);
    choose(e, "txsituacao", 2);
    // The save itself must bring the notice up to date: two open appointments for today less the
    // one concluded leaves one.
    altKey(e, 'g');
    EXPECT_EQ(notice->text(), QStringLiteral("Existe 1 Agendamento"));
}

TEST_F(EditorTest, AnAppointmentHeldByAnotherWorkstationCannotBeChanged) {
    const store::RecNo a = add({"20261201", "08:00", "ACME", 1, 1, "JOAO"});
    openList();
    select(a);
    {
        // The other workstation holds the record until the end of this block. The editor opened
        // after it succeeds because the lock has gone with the object.
        OtherWorkstation other(m_table, a);
        ASSERT_TRUE(other.locked());
        listButton("botaoedita")->click();
        EXPECT_FALSE(forms::windowExists(kEditor));
        ASSERT_EQ(m_boxes.seen.size(), 1u);
        EXPECT_EQ(m_boxes.seen[0].text, kNotChangeable);
        EXPECT_TRUE(listEnabled());
    }
    // While our editor is open, the other workstation cannot have it.
    QWidget* e = openEditor("botaoedita");
    ASSERT_NE(e, nullptr);
    // The temporary object tries the lock and is gone at the end of the statement, so a successful
    // try, as after Esc below, leaves nothing locked behind.
    EXPECT_FALSE(OtherWorkstation(m_table, a).locked());
    key(e, Qt::Key_Escape);
    EXPECT_TRUE(OtherWorkstation(m_table, a).locked());
}

TEST_F(EditorTest, AnAppointmentDeletedElsewhereIsNoAppointmentWhenTheEditorOpens) {
    add({"20261201", "08:00", "ACME", 1, 1, "JOAO"});
    const store::RecNo b = add({"20261202", "08:00", "BETA", 1, 1, "MARIA"});
    openList();
    select(b);
    deleteElsewhere(b);
    // Guards the point of the test: if the list had already noticed the deletion, the button would
    // act on another row and the refusal would not be reached.
    ASSERT_EQ(browse()->value(), b);  // not refreshed yet
    listButton("botaoedita")->click();
    EXPECT_FALSE(forms::windowExists(kEditor));
    // Not the lock text, which would say that someone is changing it.
    ASSERT_EQ(m_boxes.seen.size(), 1u);
    EXPECT_EQ(m_boxes.seen[0].text, kNoAppointment);
    EXPECT_TRUE(lockFree(b));
    EXPECT_TRUE(listEnabled());
    // The refusal also refreshes the list: the deleted row goes, the highlight moves off it and
    // one row is left.
    EXPECT_NE(browse()->value(), b);
    EXPECT_EQ(browse()->rowCount(), 1);
}

TEST_F(EditorTest, AChangeWhoseLockWasLostWritesNothing) {
    const store::RecNo a = add({"20261201", "08:00", "ACME", 1, 1, "JOAO"});
    const store::RecNo b = add({"20261202", "08:00", "BETA", 1, 1, "MARIA"});
    openList();
    select(a);
    QWidget* e = openEditor("botaoedita");
    ASSERT_NE(e, nullptr);
    retype(in(e, "txcliente"), QStringLiteral("OUTRO"));
    // Something else in this program locked another record of the area, dropping the editor's lock.
    store::WorkArea& area = store::workspace().get("agendar");
    // The area keeps one record lock at a time, so taking record b lets go of record a without the
    // editor knowing. The unlock that follows leaves b free as well.
    area.goTo(b);
    ASSERT_TRUE(area.lockRecord());
    area.unlock();
    {
        // Getting this lock proves that the editor's own is gone, and holding it during the save
        // keeps the editor from simply taking the record again.
        OtherWorkstation other(m_table, a);
        ASSERT_TRUE(other.locked());
        altKey(e, 'g');
    }
    ASSERT_EQ(m_boxes.seen.size(), 1u);
    EXPECT_EQ(m_boxes.seen[0].text, kNetwork);
    EXPECT_EQ(stored(a, "cliente"), "ACME");
    EXPECT_EQ(stored(b, "cliente"), "BETA");
    // The editor stays open after the failed save, with the keyboard back on the first input.
    EXPECT_TRUE(forms::windowExists(kEditor));
    EXPECT_EQ(e->focusWidget(), in(e, "txdata"));
    key(e, Qt::Key_Escape);
}

// The list is larger than the editor and centred like it: brought to the front by a click or by the
// main window's button, it would hide the editor whole behind its disabled controls.
TEST_F(EditorTest, TheListComingToTheFrontWhileTheEditorIsOpenBringsTheEditorOverIt) {
    QWidget* list = openList();
    QWidget* e = openEditor("botaonovo");
    ASSERT_NE(e, nullptr);
    // The result of the wait is dropped on purpose, since the list may be in front too briefly to
    // be seen. Without the wait, the check that follows could pass at once because the editor had
    // not yet lost the front.
    const auto comesToTheFront = [list] {
        waitFor([list] { return QApplication::activeWindow() == list; }, 500);
    };
    list->activateWindow();
    list->raise();
    comesToTheFront();
    EXPECT_TRUE(waitFor([e] { return QApplication::activeWindow() == e; }, 2000));
    // The second way to the front: opening the list while it is already open activates the
    // existing window, and the editor has to come over it again.
    appointments::WN_AGENDAMENTO();
    comesToTheFront();
    EXPECT_TRUE(waitFor([e] { return QApplication::activeWindow() == e; }, 2000));
    // Esc now reaches the editor, which leaves; the list then stays in front.
    key(e, Qt::Key_Escape);
    EXPECT_FALSE(forms::windowExists(kEditor));
    activate(list);
    EXPECT_EQ(QApplication::activeWindow(), list);
}

TEST_F(EditorTest, WhileTheEditorIsOpenTheListCannotBeLeftAndOpensAgainDisabled) {
    const store::RecNo a = add({"20261201", "08:00", "ACME", 1, 1, "JOAO"});
    QWidget* list = openList();
    select(a);
    QWidget* e = openEditor("botaoedita");
    ASSERT_NE(e, nullptr);
    // Both ways out of the list are tried, its own closing routine and the window's close. Neither
    // may remove the list or free the record that the editor holds.
    appointments::WN_FECHAAGENDAMENTO();
    list->close();
    EXPECT_TRUE(forms::windowExists(kList));
    EXPECT_FALSE(lockFree(a));
    // A second copy of the list is never built while one exists; if it is gone, it comes back disabled.
    forms::releaseWindow(list);
    QCoreApplication::processEvents();
    appointments::WN_AGENDAMENTO();
    ASSERT_TRUE(forms::windowExists(kList));
    EXPECT_FALSE(listEnabled());
    // Opening the editor again only brings it to the front.
    appointments::WN_EDAGENDAMENTO(1);
    // The editor must be the same window with the same title: asking for it again may not start a
    // second one or turn the running change into something else.
    EXPECT_EQ(forms::findWindow(kEditor), e);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Agendamento - Alteração"));
    // Leaving the editor must work on the rebuilt list, not on the one it was opened from: the new
    // list is enabled and highlights the edited record.
    key(e, Qt::Key_Escape);
    EXPECT_TRUE(listEnabled());
    EXPECT_TRUE(lockFree(a));
    EXPECT_EQ(browse()->value(), a);
}

}  // namespace
}  // namespace appointments_test

// The appointments list: its columns and colours, opening and leaving it, and deleting from it.
#include "appointments/appointment_delete.h"
#include "appointments_support.h"

namespace appointments_test {
namespace {

using ListTest = AppointmentsTest;

// Two different refusals end in this one text: a record locked by another workstation and a record
// already deleted elsewhere. The tests tell them apart by the state of the records and of the
// list, not by the message.
const QString kNetwork =
    QStringLiteral("Ocorreu um erro na rede. O \"REGISTRO\" de AGENDAMENTO não pôde ser travado.");

// The first record fills in the subject and the call date; the second leaves out the time, subject
// and call date and has kind 0 and situation 0, which the list must show by the names
// "Agendamento" and "Aberto" and not as numbers.
TEST_F(ListTest, ShowsTheTenColumnsWithKindAndSituationByNameAndTheCodeRightAligned) {
    add({"20261216", "09:30", "ACME LTDA", 2, 2, "JOAO", "Renovar contrato", "20261216", "10:05"});
    add({"20261217", "", "BETA", 0, 0, "MARIA"});
    QWidget* w = openList();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Controle de Agendamento e Ligações"));
    // The window is the desktop area less a margin, here 974 by 598. The 748 is a screen height of
    // 768 less 20, the same sum that ScreenSizeTest makes below.
    EXPECT_EQ(w->size(), QSize(1024 - 50, 748 - 150));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->parentWidget(), m_window.data());
    EXPECT_EQ(w->windowType(), Qt::Dialog);  // kept above the main window by the desktop
    // This works out at 967 by 453; starting at 66 it ends at 519 of the window's 598 pixels.
    EXPECT_EQ(browse()->geometry(), QRect(0, 66, 1024 - 50 - 7, 748 - 150 - 145));

    const std::vector<std::pair<const char*, int>> headers{
        {"Data", 80},     {"Horário", 60},    {"Cliente", 250},   {"Tipo", 100},     {"Situação", 80},
        {"Assunto", 400}, {"Cód.Atend.", 80}, {"Atendente", 250}, {"D.Ligação", 80}, {"H.Ligação", 60}};
    ASSERT_EQ(browse()->columns().size(), headers.size());
    for (std::size_t i = 0; i < headers.size(); ++i) {
        EXPECT_EQ(browse()->columns()[i].header, QString::fromUtf8(headers[i].first));
        EXPECT_EQ(browse()->columns()[i].width, headers[i].second);
        EXPECT_EQ(browse()->columns()[i].alignment, i == 6 ? Qt::AlignRight : Qt::AlignLeft) << i;
    }
    browse()->setValue(1);
    ASSERT_EQ(browse()->rowCount(), 2);
    const QStringList first{"16/12/2026",       "09:30", "ACME LTDA", "Ligação",    "Concluído",
                            "Renovar contrato", "0",     "JOAO",      "16/12/2026", "10:05"};
    const QStringList second{"17/12/2026", "", "BETA", "Agendamento", "Aberto", "", "0", "MARIA", "", ""};
    for (int c = 0; c < 10; ++c) {
        // Compared without the blanks around the text. Empty dates must come out as empty cells,
        // while the attendant code, which neither record is given, shows as "0".
        EXPECT_EQ(browse()->cellText(0, c).trimmed(), first[c]) << c;
        EXPECT_EQ(browse()->cellText(1, c).trimmed(), second[c]) << c;
    }
}

TEST_F(ListTest, OpenRowsAreLightYellowAndConcludedOnesWhite) {
    // Situation 0 and a damaged 7 count as open.
    const int situations[] = {1, 2, 0, 7, 2};
    for (int s : situations) {
        add({"20261216", "08:00", "CLIENTE", 1, s});
    }
    // The highlight sits on a row of its own, away from the rows sampled.
    const store::RecNo extra = add({"20261220", "08:00", "OUTRO"});
    openList();
    select(extra);
    const QImage image = browse()->viewport()->grab().toImage();
    for (int row = 0; row < 5; ++row) {
        // The five records share one date and time, so they are expected in the order they were
        // added. This ties each sampled row to its entry in situations.
        ASSERT_EQ(browse()->rowRecNo(row), static_cast<store::RecNo>(row + 1));
        const int y = row * browse()->rowHeight() + browse()->rowHeight() / 2;
        // Inside the empty "Assunto" cell.
        const QColor expected = situations[row] == 2 ? QColor(255, 255, 255) : QColor(255, 255, 128);
        // The first five columns take 80 + 60 + 250 + 100 + 80 = 570 pixels and "Assunto" the next
        // 400, so x = 700 is inside it and meets only the background.
        EXPECT_EQ(image.pixelColor(700, y), expected) << "row " << row;
    }
    // A situation without a name is shown as its number, although the row keeps the colour of an
    // open one.
    EXPECT_EQ(browse()->cellText(3, 4).trimmed(), QStringLiteral("7"));
}

TEST_F(ListTest, OpeningAgainBringsTheSameWindowBackOnTheSameRow) {
    const store::RecNo a = add({"20261216", "08:00", "A"});
    const store::RecNo b = add({"20261216", "09:00", "B"});
    add({"20261216", "10:00", "C"});
    QWidget* w = openList();
    select(b);
    // A second opening must neither build another window nor move the highlight away from b.
    appointments::WN_AGENDAMENTO();
    EXPECT_EQ(forms::findWindow(kList), w);
    EXPECT_EQ(browse()->value(), b);

    // Leaving keeps "agendar" on the highlighted row; the next opening starts there.
    select(a);
    key(w, Qt::Key_Escape);
    EXPECT_EQ(forms::findWindow(kList), nullptr);
    EXPECT_EQ(store::workspace().get("agendar").recNo(), a);
    openList();
    EXPECT_EQ(browse()->value(), a);
    listButton("botaosaida")->click();
    EXPECT_EQ(forms::findWindow(kList), nullptr);
    // A close request from the desktop leaves it the same way.
    openList()->close();
    EXPECT_EQ(forms::findWindow(kList), nullptr);
}

TEST_F(ListTest, StartsOnTheFirstAppointmentFromTodayOn) {
    add({"20261210", "08:00", "PASSADO"});
    const store::RecNo today = add({"20261216", "07:00", "HOJE"});
    add({"20261220", "08:00", "FUTURO"});
    // The list starts on the record "agendar" stands on. The seek for the 16th passes the
    // appointment of the 10th, and the opening has to keep that place.
    store::workspace().get("agendar").seek("20261216", true);
    openList();
    EXPECT_EQ(browse()->value(), today);
}

TEST_F(ListTest, DeletingAsksWithTheQuotedDateAndLandsOnThePreviousRow) {
    const store::RecNo a = add({"20261215", "08:00", "A"});
    const store::RecNo b = add({"20261216", "09:00", "B"});
    const store::RecNo c = add({"20261217", "10:00", "C"});
    QWidget* w = openList();
    select(c);
    m_boxes.answers = {MsgResult::No};
    // Alt+E must lead to the same question as the button pressed further down.
    altKey(w, 'e');
    ASSERT_EQ(m_boxes.seen.size(), 1u);
    EXPECT_EQ(m_boxes.seen[0].text, QStringLiteral("Confirme a Exclusão do Agendamento\r\n\"17/12/2026\""));
    EXPECT_EQ(m_boxes.seen[0].buttons, forms::MsgButtons::YesNo);
    EXPECT_FALSE(storedDeleted(c));
    // The lock is taken before the question is asked, so a No has to give it back besides leaving
    // the record alone.
    EXPECT_TRUE(lockFree(c));
    EXPECT_EQ(browse()->value(), c);

    m_boxes.answers = {MsgResult::Yes};
    listButton("botaoexclui")->click();
    EXPECT_TRUE(storedDeleted(c));
    EXPECT_TRUE(lockFree(c));
    EXPECT_EQ(browse()->value(), b);
    EXPECT_EQ(browse()->rowCount(), 2);

    // The first row deleted: the new first row is highlighted.
    select(a);
    m_boxes.answers = {MsgResult::Yes};
    listButton("botaoexclui")->click();
    EXPECT_TRUE(storedDeleted(a));
    EXPECT_EQ(browse()->value(), b);
    // The only one left: the list is empty.
    m_boxes.answers = {MsgResult::Yes};
    listButton("botaoexclui")->click();
    EXPECT_TRUE(storedDeleted(b));
    EXPECT_EQ(browse()->rowCount(), 0);
    EXPECT_EQ(browse()->value(), 0u);
    // One question for each of the four attempts, the one answered No included; the boxes seen add
    // up over the whole test.
    EXPECT_EQ(m_boxes.seen.size(), 4u);
    // The notice is left alone by deletions.
}

TEST_F(ListTest, DeletingOnAnEmptyListLocksNothingAndAsksNothing) {
    openList();
    ASSERT_EQ(browse()->value(), 0u);
    // Another program holds the lock of the record an empty table would start with.
    RawRecordLock first(m_table, 1);
    ASSERT_TRUE(first.locked());
    listButton("botaoexclui")->click();
    // An attempt to lock record 1 would have met the lock held above and brought up the network
    // message. No box at all shows that the deletion stopped before locking.
    EXPECT_TRUE(m_boxes.seen.empty());
    EXPECT_EQ(recordCount(), 0u);
    EXPECT_TRUE(forms::windowExists(kList));
}

TEST_F(ListTest, AnAppointmentHeldByAnotherWorkstationIsNotDeleted) {
    add({"20261215", "08:00", "A"});
    const store::RecNo b = add({"20261216", "09:00", "B"});
    openList();
    select(b);
    {
        // Held to the end of this block, so that the second half of the test finds the record free
        // again.
        OtherWorkstation other(m_table, b);
        ASSERT_TRUE(other.locked());
        // If the question were put in spite of the lock, this Yes would delete the record and the
        // checks below would fail.
        m_boxes.answers = {MsgResult::Yes};
        listButton("botaoexclui")->click();
        ASSERT_EQ(m_boxes.seen.size(), 1u);
        EXPECT_EQ(m_boxes.seen[0].text, kNetwork);
        EXPECT_EQ(m_boxes.seen[0].icon, forms::MsgIcon::Stop);
        EXPECT_FALSE(storedDeleted(b));
        EXPECT_EQ(browse()->value(), b);
    }
    // While our question is asked the record is ours; answered No, it is free at once.
    struct Probe : forms::MessageBoxHandler {
        std::string table;
        store::RecNo recno = 0;
        bool heldByUs = false;
        MsgResult answer(const forms::MessageRequest&) override {
            // The temporary tries to lock the record and is gone at the end of the statement. Its
            // failure means that the list holds the lock at this moment.
            heldByUs = !OtherWorkstation(table, recno).locked();
            return MsgResult::No;
        }
    } probe;
    probe.table = m_table;
    probe.recno = b;
    {
        const forms::ScopedMessageBoxHandler asking(probe);
        listButton("botaoexclui")->click();
    }
    EXPECT_TRUE(probe.heldByUs);
    EXPECT_TRUE(OtherWorkstation(m_table, b).locked());
}

TEST_F(ListTest, AnAppointmentDeletedElsewhereIsRefusedAfterTheLockWithoutAQuestion) {
    const store::RecNo a = add({"20261215", "08:00", "A"});
    const store::RecNo b = add({"20261216", "09:00", "B"});
    const store::RecNo c = add({"20261217", "10:00", "C"});
    openList();
    select(b);
    deleteElsewhere(b);
    ASSERT_EQ(browse()->value(), b);  // not refreshed yet
    m_boxes.answers = {MsgResult::Yes};
    listButton("botaoexclui")->click();
    ASSERT_EQ(m_boxes.seen.size(), 1u);
    EXPECT_EQ(m_boxes.seen[0].text, kNetwork);
    EXPECT_EQ(m_boxes.seen[0].icon, forms::MsgIcon::Stop);
    // The refusal comes after the lock was taken, so this way out has to release it too.
    EXPECT_TRUE(lockFree(b));
    // The highlight moves on to c with the refresh. The neighbours are checked because a deletion
    // carried out by position, after that move, would hit one of them.
    EXPECT_FALSE(storedDeleted(a));
    EXPECT_FALSE(storedDeleted(c));
    // The list has been refreshed: the appointment is gone from it, the highlight on the next one.
    EXPECT_EQ(browse()->rowCount(), 2);
    EXPECT_EQ(browse()->value(), c);
}

TEST_F(ListTest, BotaoprincSwitchesTheFiveButtonsAndTheBrowse) {
    EXPECT_TRUE(appointments::BOTAOPRINC(2));  // no list: nothing happens
    openList();
    const char* controls[] = {"botaonovo",    "botaoedita", "botaoexclui",
                              "botaoimprime", "botaosaida", "browseagendamento"};
    // Mode 1 enables and both other values disable. The order makes each step change the state, so
    // a call that did nothing would be noticed.
    for (int mode : {2, 1, 0, 1}) {
        EXPECT_TRUE(appointments::BOTAOPRINC(mode));
        for (const char* name : controls) {
            EXPECT_EQ(forms::findControl(kList, QString::fromLatin1(name))->isEnabled(), mode == 1) << name;
        }
    }
}

TEST_F(ListTest, PrintRunsTheReportHook) {
    openList();
    int runs = 0;
    appointments::setPrintAction([&] { ++runs; });
    altKey(forms::findWindow(kList), 'i');
    listButton("botaoimprime")->click();
    // The hook refers to the local counter, so it is emptied before the counter goes out of scope.
    appointments::setPrintAction({});
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace appointments_test

namespace appointments_test {
namespace {

class ScreenSizeTest : public AppointmentsTest, public ::testing::WithParamInterface<QSize> {};

// Every visible control of both windows lies inside its window at the usual screen sizes.
TEST_P(ScreenSizeTest, EveryControlLiesInsideItsWindow) {
    // Set before the windows are opened, so that their sizes follow this screen: 1024 by 748 in
    // the first case, 1280 by 1004 in the second.
    environment::LJANELA = GetParam().width();
    environment::AJANELA = GetParam().height() - 20;
    add({"20261216", "08:00", "ACME", 1, 1, "JOAO"});
    QWidget* list = openList();
    ASSERT_NE(list, nullptr);
    QWidget* editor = openEditor("botaoedita");
    ASSERT_NE(editor, nullptr);
    for (QWidget* w : {list, editor}) {
        const QRect inside(QPoint(0, 0), w->size());
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // A geometry is relative to the direct parent, so deeper children cannot be compared
            // with the window's own rectangle and are passed over.
            if (c->isVisibleTo(w) && c->parentWidget() == w) {
                EXPECT_TRUE(inside.contains(c->geometry()))
                    << w->objectName().toStdString() << " " << c->objectName().toStdString();
            }
        }
    }
    key(editor, Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSizeTest, ::testing::Values(QSize(1024, 768), QSize(1280, 1024)),
                         [](const auto& p) { return std::string(p.param.width() == 1024 ? "Xga" : "Sxga"); });

}  // namespace
}  // namespace appointments_test

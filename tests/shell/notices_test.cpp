// The pending-work notices below the contacts browse.
#include <QLabel>

#include "shell/notices.h"
#include "support/open_tables.h"

namespace {

using testing_support::OpenTables;

// The labels are looked up by object name inside the window, so buildWindow() has to run before
// either accessor is used.
class Notices : public OpenTables {
  protected:
    QLabel* recado() const { return child<QLabel>("lbtemrecado"); }
    QLabel* agenda() const { return child<QLabel>("lbtemagenda"); }
};

TEST_F(Notices, MessagesNoticeFollowsTheReceivedMessages) {
    buildWindow();
    shell::WN_BUSCARECADO();
    EXPECT_FALSE(recado()->isVisible());

    addMessage("20010105", "10:00");  // one message, however old
    shell::WN_BUSCARECADO();
    EXPECT_TRUE(recado()->isVisible());
    EXPECT_EQ(recado()->text(), "Existem Recados");
    // The search leaves the table on a record when it finds a message; after the deletion below it
    // is left at the end.
    EXPECT_FALSE(store::workspace().get("recado").eof());

    store::WorkArea& r = store::workspace().get("recado");
    r.goTop();
    // An existing record is locked before it is changed. The fixture hides deleted records, so
    // marking this single message makes the table look empty.
    ASSERT_TRUE(r.lockRecord());
    r.markDeleted();
    r.commit();
    r.unlock();
    shell::WN_BUSCARECADO();
    EXPECT_FALSE(recado()->isVisible());
    EXPECT_TRUE(r.eof());
}

// One table content and the notice it must produce. The rows are added in the order given.
struct AppointmentsCase {
    const char* name;
    std::vector<std::tuple<const char*, const char*, int, bool>> rows;  // date, time, situation, deleted
    const char* text;                                                   // nullptr: hidden
};

// With the clock fixed at 2026-12-16 14:30:05, a row counts when its date is 20261216, its
// situation is 1 and it is not deleted. The hour plays no part: in "three today, two open" the
// 09:00 row is already past and the 18:00 row is still to come, and both count, while the 10:00
// row with situation 2 does not. The wording changes between one and several, and zero hides the
// label.
TEST_F(Notices, TodaysOpenAppointmentsAreCounted) {
    const std::vector<AppointmentsCase> cases{
        {"none", {}, nullptr},
        {"three today, two open",
         {{"20261216", "09:00", 1, false}, {"20261216", "10:00", 2, false}, {"20261216", "18:00", 1, false}},
         "Existem 2 Agendamentos"},
        {"exactly one open",
         {{"20261216", "08:00", 1, false}, {"20261217", "08:00", 1, false}},
         "Existe 1 Agendamento"},
        {"today's all concluded",
         {{"20261216", "08:00", 2, false}, {"20261216", "09:00", 2, false}},
         nullptr},
        {"open only yesterday and tomorrow",
         {{"20261215", "08:00", 1, false}, {"20261217", "08:00", 1, false}},
         nullptr},
        {"a deleted one is not counted",
         {{"20261216", "07:00", 1, true}, {"20261216", "11:00", 1, false}, {"20261216", "12:00", 3, false}},
         "Existe 1 Agendamento"},
        {"twelve open today",
         {{"20261216", "08:00", 1, false},
          {"20261216", "08:10", 1, false},
          {"20261216", "08:20", 1, false},
          {"20261216", "08:30", 1, false},
          {"20261216", "08:40", 1, false},
          {"20261216", "08:50", 1, false},
          {"20261216", "09:00", 1, false},
          {"20261216", "09:10", 1, false},
          {"20261216", "09:20", 1, false},
          {"20261216", "09:30", 1, false},
          {"20261216", "09:40", 1, false},
          {"20261216", "09:50", 1, false}},
         "Existem 12 Agendamentos"},
    };
    buildWindow();
    for (const AppointmentsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from a shown count, so that hiding is seen too.
        agenda()->setText("Existem 9 Agendamentos");
        agenda()->show();
        store::WorkArea& a = store::workspace().get("agendar");
        // The window and the tables are shared by the cases, so old rows must go or they would add
        // to the next count. For the first case the table is empty and the loop does not run.
        for (a.goTop(); !a.eof(); a.skip(1)) {  // the previous case's appointments go
            ASSERT_TRUE(a.lockRecord());
            a.markDeleted();
            a.commit();
            a.unlock();
        }
        for (const auto& [date, time, situation, deleted] : c.rows) {
            addAppointment(date, time, situation, deleted);
        }
        // Adding rows leaves the table on the last one; each count starts from the top instead.
        a.goTop();
        shell::WN_BUSCAAGENDA();
        if (c.text == nullptr) {
            EXPECT_FALSE(agenda()->isVisible());
        } else {
            EXPECT_TRUE(agenda()->isVisible());
            EXPECT_EQ(agenda()->text(), QString::fromUtf8(c.text));
        }
    }
}

TEST_F(Notices, AppointmentsCurrentRecordIsKept) {
    const store::RecNo tomorrow = addAppointment("20261217", "08:00", 1);
    addAppointment("20261216", "08:00", 1);
    addAppointment("20261216", "09:00", 1);
    buildWindow();
    store::WorkArea& a = store::workspace().get("agendar");

    // Placed on a record that is not itself counted, so a search that forgot to restore the
    // position would be noticed.
    a.goTo(tomorrow);
    shell::WN_BUSCAAGENDA();
    EXPECT_EQ(agenda()->text(), "Existem 2 Agendamentos");
    EXPECT_EQ(a.recNo(), tomorrow);
    // The table must also come back with its first index in control, not just on the same record.
    EXPECT_EQ(a.order(), 1);

    // At the end of the table it stays there.
    a.goBottom();
    // One step past the last record is what sets eof; goBottom() alone stays on a record.
    a.skip(1);
    ASSERT_TRUE(a.eof());
    shell::WN_BUSCAAGENDA();
    EXPECT_TRUE(a.eof());
}

TEST_F(Notices, TheClockDecidesWhatTodayIs) {
    addAppointment("20261216", "08:00", 1);
    addAppointment("20261217", "08:00", 1);
    addAppointment("20261217", "09:00", 1);
    buildWindow();
    shell::WN_BUSCAAGENDA();
    EXPECT_EQ(agenda()->text(), "Existe 1 Agendamento");
    // One second past midnight is enough to change the day: the single row of the 16th drops out
    // and the two of the 17th count. On the 18th nothing matches and the label is hidden.
    m_clock.set(QDateTime(QDate(2026, 12, 17), QTime(0, 0, 1)));
    shell::WN_BUSCAAGENDA();
    EXPECT_EQ(agenda()->text(), "Existem 2 Agendamentos");
    m_clock.set(QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
    shell::WN_BUSCAAGENDA();
    EXPECT_FALSE(agenda()->isVisible());
}

// buildWindow() is left out on purpose, so there are no labels to update and both searches must
// return without an effect.
TEST_F(Notices, NothingHappensWithoutTheMainWindow) {
    addMessage("20261216", "10:00");
    addAppointment("20261216", "08:00", 1);
    store::WorkArea& r = store::workspace().get("recado");
    r.goBottom();
    // Moved to the end while the table holds a message: a search that went to the top would land
    // on that record and clear eof.
    r.skip(1);
    shell::WN_BUSCARECADO();
    shell::WN_BUSCAAGENDA();
    EXPECT_TRUE(r.eof());  // not even moved to the top
}

}  // namespace

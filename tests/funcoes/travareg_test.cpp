/*
 * Checks how WN_TRAVAREG locks the current record of a table opened under an alias, and what it
 * tells the user while another station holds that record. The fixture opens a two-record table and
 * stands on record 1; LockHolder plays the other station, and ScriptedMessageBoxes takes the boxes
 * the routine shows. One test swaps the lock attempt for a counted one to pin the exact rhythm: up
 * to four series of 1,001 tries, a box after each failed series, then false.
 */
#include "funcoes/rede.h"

#include "forms/message_box.h"
#include "funcoes_support.h"
#include "store/work_area.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

using funcoes_test::InTempFolder;
using funcoes_test::LockHolder;

// Answers boxes as ScriptedMessageBoxes does and runs an action after the box with a given number.
class BoxesWithAction : public forms::ScriptedMessageBoxes {
  public:
    BoxesWithAction(std::size_t afterBox, std::function<void()> action)
        : m_afterBox(afterBox), m_action(std::move(action)) {}
    forms::MsgResult answer(const forms::MessageRequest& request) override {
        const forms::MsgResult result = ScriptedMessageBoxes::answer(request);
        // The base class has already added this box to seen, so with m_afterBox at 1 the action
        // runs during the first box, before the routine gets its answer. The equality also keeps
        // it from running again on later boxes.
        if (seen.size() == m_afterBox && m_action) {
            m_action();
        }
        return result;
    }

  private:
    std::size_t m_afterBox;
    std::function<void()> m_action;
};

class WnTravareg : public InTempFolder {
  protected:
    void SetUp() override {
        InTempFolder::SetUp();
        m_table = bytes(path(QStringLiteral("agenda.dbf")));
        ASSERT_TRUE(store::createTable(m_table, {{"nome", store::FieldType::Character, 20, 0}}));
        store::WorkArea* area = store::workspace().use("agenda", m_table, store::OpenMode::Shared);
        ASSERT_NE(area, nullptr);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(area->append());
            area->putC("nome", "ANA");
            area->commit();
        }
        // No lock of the fixture's own may remain, since the tests read recordLocked() as the
        // outcome of the routine.
        area->unlock();
        // Record 1 is the one LockHolder takes. The routine locks whatever record is current, so
        // this position makes the two collide.
        area->goTo(1);
    }
    static QString message(const QString& name) {
        return QStringLiteral("Não foi possível travar o registro do arquivo \"") + name +
               QStringLiteral(
                   "\". Ele está em uso em outra estação. Termine o processo que exige o uso em outra "
                   "estação e "
                   "tente novamente.");
    }
    std::string m_table;
};

TEST_F(WnTravareg, AFreeRecordIsLockedAtOnceWithoutABox) {
    forms::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(funcoes::WN_TRAVAREG(QStringLiteral("agenda"), QStringLiteral("Contatos")));
    EXPECT_TRUE(store::workspace().get("agenda").recordLocked());
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(WnTravareg, ARecordHeldElsewhereGivesFourNumberedBoxesThenFalse) {
    LockHolder other(m_table);
    ASSERT_TRUE(other.holding());
    const struct {
        QString name;
        QString shown;
    } cases[] = {{QStringLiteral("Contatos"), QStringLiteral("Contatos")},
                 {QString(), QStringLiteral("agenda")}};  // no name: the alias
    for (const auto& c : cases) {
        forms::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(funcoes::WN_TRAVAREG(QStringLiteral("agenda"), c.name));
        ASSERT_EQ(boxes.seen.size(), 4u);
        for (std::size_t i = 0; i < boxes.seen.size(); ++i) {
            const forms::MessageRequest& box = boxes.seen[i];
            EXPECT_EQ(box.title, QStringLiteral("Agenda (%1)").arg(i + 1));
            EXPECT_EQ(box.text, message(c.shown));
            EXPECT_EQ(box.icon, forms::MsgIcon::Stop);
            EXPECT_EQ(box.buttons, forms::MsgButtons::Ok);
            EXPECT_TRUE(box.onTop);
        }
        EXPECT_FALSE(store::workspace().get("agenda").recordLocked());
    }
}

TEST_F(WnTravareg, EachSeriesEndsWithIts1001stFailureInARow) {
    // With 4,003 failures the boxes come at attempts 1001, 2002 and 3003; the fourth series then
    // fails 1,000 times and attempt 4004 takes the lock. One failure more would have ended it with
    // a fourth box and false.
    const struct {
        const char* name;
        int failures;  // before the record is free
        bool locked;
        std::vector<int> boxesAtAttempt;
    } cases[] = {
        {"freed after 1,000 failures", 1000, true, {}},
        {"freed after 1,001 failures", 1001, true, {1001}},
        {"freed after 1,002 failures", 1002, true, {1001}},
        {"freed after 4,003 failures", 4003, true, {1001, 2002, 3003}},
        {"never freed", 1000000, false, {1001, 2002, 3003, 4004}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int attempts = 0;
        // The count goes up on each try, and the && reaches the real lockRecord() only once the
        // set number of failures is used up. With 1,000 failures, try 1001 is the first real one.
        const funcoes::ScopedRecordLockAttempt otherStation(
            [&](store::WorkArea& area) { return ++attempts > c.failures && area.lockRecord(); });
        std::vector<int> boxesAtAttempt;
        struct CountingBoxes : forms::ScriptedMessageBoxes {
            CountingBoxes(const int& a, std::vector<int>& at) : attempts(a), boxesAt(at) {}
            forms::MsgResult answer(const forms::MessageRequest& request) override {
                // Read before the box is answered, so it holds the number of the failed attempt
                // that brought the box up.
                boxesAt.push_back(attempts);
                return ScriptedMessageBoxes::answer(request);
            }
            const int& attempts;
            std::vector<int>& boxesAt;
        } boxes(attempts, boxesAtAttempt);
        EXPECT_EQ(funcoes::WN_TRAVAREG(QStringLiteral("agenda")), c.locked);
        EXPECT_EQ(boxesAtAttempt, c.boxesAtAttempt);
        // Success costs one attempt beyond the failures; giving up costs 4 x 1,001 = 4,004.
        EXPECT_EQ(attempts, c.locked ? c.failures + 1 : 4004);
        EXPECT_EQ(store::workspace().get("agenda").recordLocked(), c.locked);
        // The cases share one work area and the last one expects no lock, so each must give back
        // what it took.
        store::workspace().get("agenda").unlock();
    }
}

TEST_F(WnTravareg, TheBoxTitleIsTheTrimmedProgramTitle) {
    LockHolder other(m_table);
    ASSERT_TRUE(other.holding());
    environment::C_ABREVPROG = QStringLiteral("  Agenda  ");
    forms::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(funcoes::WN_TRAVAREG(QStringLiteral("agenda")));
    ASSERT_FALSE(boxes.seen.empty());
    EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Agenda (1)"));
}

TEST_F(WnTravareg, ARecordLetGoDuringTheSecondSeriesIsLockedWithNoFurtherBox) {
    LockHolder other(m_table);
    ASSERT_TRUE(other.holding());
    bool released = false;
    // The record is freed while the first box is up, so the second series succeeds and no box
    // numbered 2 appears.
    BoxesWithAction boxes(1, [&] { released = other.release(); });
    EXPECT_TRUE(funcoes::WN_TRAVAREG(QStringLiteral("agenda"), QStringLiteral("Agenda")));
    EXPECT_TRUE(released);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Agenda (1)"));
    EXPECT_TRUE(store::workspace().get("agenda").recordLocked());
    EXPECT_EQ(store::workspace().get("agenda").recNo(), 1u);
}

TEST_F(WnTravareg, AnotherRecordHeldElsewhereDoesNotStandInTheWay) {
    LockHolder other(m_table);
    ASSERT_TRUE(other.holding());
    store::workspace().get("agenda").goTo(2);
    forms::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(funcoes::WN_TRAVAREG(QStringLiteral("agenda")));
    EXPECT_TRUE(boxes.seen.empty());
}

}  // namespace

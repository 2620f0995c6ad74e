#include "forms/message_pump.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <string>

#include "store/work_area.h"
#include "store/workspace.h"

namespace {

using namespace std::chrono_literals;

// A loop that never yields on its own still lets a timer fire, about once per budget.
TEST(MessagePump, ALongLoopLetsWindowMessagesRunOnItsBudgetOnly) {
    QTimer timer;
    int fired = 0;
    QObject::connect(&timer, &QTimer::timeout, [&fired] { ++fired; });
    timer.start(5);
    forms::MessagePump pump(50ms);
    int ran = 0;
    long turns = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 400) {
        ++turns;
        if (pump.tick()) {
            ++ran;
        }
    }
    EXPECT_GT(fired, 0);
    EXPECT_GE(ran, 4);  // about eight budgets of 50 ms in 400 ms
    EXPECT_LE(ran, 9);
    EXPECT_GT(turns, ran * 10L);  // most turns did not run them
}

TEST(MessagePump, RunNowRunsThemAtOnceAndStartsTheBudgetAgain) {
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    forms::MessagePump pump(1h);
    EXPECT_FALSE(pump.tick());
    EXPECT_FALSE(fired);
    pump.run();
    EXPECT_TRUE(fired);
}

// Whatever the window messages that a long loop lets run do to the open tables (a browse resized
// onto its highlighted record), each table is back on the record the loop had it on afterwards, also
// at the end of the table, where another program's append does not move it.
TEST(MessagePump, TheOpenTablesAreBackOnTheRecordsTheLoopHadThemOn) {
    QTemporaryDir dir;
    const std::string table = dir.filePath(QStringLiteral("agenda.DBF")).toStdString();
    ASSERT_TRUE(store::createTable(table, {{"NOME", store::FieldType::Character, 10, 0}}));
    store::WorkArea* area = store::workspace().use("agenda", table, store::OpenMode::Shared);
    ASSERT_NE(area, nullptr);
    for (const char* name : {"ANA", "BRUNO", "CARLA"}) {
        ASSERT_TRUE(area->append());
        area->putC("NOME", name);
        area->commit();
    }
    area->unlock();
    const auto appendElsewhere = [&table] {
        store::WorkArea other;
        ASSERT_TRUE(other.open(table, store::OpenMode::Shared));
        ASSERT_TRUE(other.append());
        other.commit();
        other.unlock();
    };
    struct Case {
        const char* name;
        store::RecNo at;  // 0: the end of the table
        std::function<void()> meanwhile;
    } cases[] = {
        {"moved", 2, [area] { area->goTo(3); }},
        {"moved to the end", 2, [area] { area->goTo(0); }},
        {"moved from the end", 0, [area] { area->goTo(1); }},
        {"appended to elsewhere at the end", 0, appendElsewhere},
    };
    forms::MessagePump pump;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool waiting : {false, true}) {
            area->goTo(c.at);
            const store::RecNo recno = area->recNo();
            QTimer::singleShot(0, c.meanwhile);
            if (waiting) {
                pump.runFor(10ms);
            } else {
                pump.run();
            }
            EXPECT_EQ(area->eof(), c.at == 0);
            if (c.at != 0) {
                EXPECT_EQ(area->recNo(), recno);
            }
        }
    }
    store::workspace().close("agenda");
}

}  // namespace

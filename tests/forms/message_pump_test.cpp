#include "forms/message_pump.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTimer>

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

}  // namespace

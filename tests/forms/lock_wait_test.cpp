// A lock of the store that another program holds is waited for as a wait of the program: the lock is
// tried again while the windows paint under a wait cursor and every action of the person is dropped,
// until it is granted; an end of the program asked from outside meanwhile gives the wait up before
// anything is written.
#include "forms/lock_wait.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "forms/actions.h"
#include "forms/busy.h"
#include "forms/data_browse.h"
#include "forms/guarded.h"
#include "forms/release_all.h"
#include "forms/work_area_source.h"
#include "store/os_file.h"
#include "store/work_area.h"
#include "store/workspace.h"
#include "support/gui_driving.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kLockByte = 1000000000ULL;

// A table "agenda" with a name index and one contact.
class LockWaits : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_table = m_dir.filePath(QStringLiteral("agenda.DBF")).toStdString();
        m_index = m_dir.filePath(QStringLiteral("agenda1.NTX")).toStdString();
        ASSERT_TRUE(store::createTable(m_table, {{"NOME", store::FieldType::Character, 20, 0}}));
        ASSERT_TRUE(m_area.open(m_table, store::OpenMode::Shared));
        m_area.createIndex(m_index, "NOME");
        ASSERT_TRUE(m_area.append());
        m_area.putC("NOME", "ANA");
        m_area.commit();
        m_area.unlock();
    }

    // Another program's handle on file, holding its lock byte (exclusive) until letGo().
    void holdLockOf(const std::string& file) {
        m_other.open(file);
        ASSERT_TRUE(m_other.lockRange(kLockByte, 1, store::OsFile::Lock::Exclusive, false));
    }
    void letGo() { m_other.unlockRange(kLockByte, 1); }

    // A third handle finds the byte free at once: nothing of ours holds it.
    bool lockFree(const std::string& file) {
        store::OsFile probe;
        probe.open(file);
        return probe.lockRange(kLockByte, 1, store::OsFile::Lock::Exclusive, false);
    }

    QTemporaryDir m_dir;
    std::string m_table;
    std::string m_index;
    store::WorkArea m_area;
    store::OsFile m_other;
    const forms::ScopedLockWaits m_waits{10ms};
};

// What a person and the desktop do while the program waits: typing, Esc, Enter, a click, the close
// request; and what the program must go on doing: a timer posted before the wait fires during it.
struct Knocking {
    QStringList ran;
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    QPushButton* button = new QPushButton(QStringLiteral("Grava"), &window);
    int timerFired = 0;
    bool waitCursor = false;
    bool knocked = false;

    Knocking() {
        window.resize(300, 100);
        button->move(0, 40);
        forms::onClick(button, [this] { ran << QStringLiteral("click"); });
        forms::addShortcut(&window, QKeySequence(Qt::Key_Escape), [this] { ran << QStringLiteral("Esc"); });
        window.show();
        testing_support::activate(&window);
        box->setFocus();
        QTimer::singleShot(0, &window, [this] { ++timerFired; });
    }
    // Knocks once, as soon as the wait is on.
    void knockDuringTheWait(const std::function<void()>& then = {}) {
        auto* timer = new QTimer(&window);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, then] {
            if (!forms::BusyWindows::active()) {
                return;
            }
            timer->stop();
            waitCursor = QApplication::overrideCursor() != nullptr;
            QTest::keyClicks(box, QStringLiteral("abc"));
            QTest::keyClick(box, Qt::Key_Escape);
            QTest::keyClick(box, Qt::Key_Return);
            QTest::mouseClick(button, Qt::LeftButton);
            testing_support::desktopCloseRequest(&window);
            knocked = true;
            if (then) {
                then();
            }
        });
        timer->start(5);
    }
};

TEST_F(LockWaits, AnAppendWaitsForTheAppendLockWithTheWindowsAliveAndTheInputDropped) {
    holdLockOf(m_table);
    Knocking k;
    bool letGoFirst = false;
    k.knockDuringTheWait([&] {
        QTimer::singleShot(100, [&] {
            letGoFirst = true;
            letGo();
        });
    });
    ASSERT_TRUE(m_area.append());
    EXPECT_TRUE(letGoFirst) << "the append went on before the lock was let go";
    m_area.putC("NOME", "BRUNO");
    m_area.commit();
    m_area.unlock();

    EXPECT_TRUE(k.knocked);
    EXPECT_GE(k.timerFired, 1) << "no window message ran during the wait";
    EXPECT_TRUE(k.waitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is gone";
    QTest::qWait(30);
    EXPECT_TRUE(k.ran.isEmpty()) << k.ran.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(k.box->text().isEmpty()) << "the keys typed meanwhile were dropped";
    EXPECT_TRUE(k.window.isVisible());
    EXPECT_EQ(m_area.recCount(), 2U);
}

TEST_F(LockWaits, AReadOfTheIndexWaitsForAnotherProgramsWriteLockAndThenFinds) {
    m_area.setIndex({m_index});
    holdLockOf(m_index);
    Knocking k;
    k.knockDuringTheWait([&] { QTimer::singleShot(50, [&] { letGo(); }); });
    EXPECT_TRUE(m_area.seek("ANA"));
    EXPECT_TRUE(k.knocked);
    EXPECT_TRUE(k.ran.isEmpty());
    EXPECT_FALSE(forms::BusyWindows::active());
}

// The end asked from outside (a termination signal) during the wait: the append is given up with
// nothing written and no lock kept, the action unwinds without an error, and the end runs after.
TEST_F(LockWaits, AnEndAskedDuringTheWaitGivesItUpWithNothingWrittenAndThenEnds) {
    for (const std::string* held : {&m_table, &m_index}) {
        SCOPED_TRACE(*held);
        m_area.setIndex({m_index});
        holdLockOf(*held);
        int ended = 0;
        std::vector<QString> errors;
        const forms::ScopedErrorHandler handler([&](const QString& e) { errors.push_back(e); });
        QTimer::singleShot(50, [&] { forms::BusyWindows::endWhenIdle([&ended] { ++ended; }); });
        bool gaveUp = false;
        forms::guarded([&] {
            try {
                m_area.append();
            } catch (const forms::WaitGivenUp&) {
                gaveUp = true;
                throw;
            }
        })();
        EXPECT_TRUE(gaveUp);
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
        EXPECT_EQ(m_area.recCount(), 1U) << "nothing appended";
        EXPECT_EQ(ended, 0) << "not from inside the action";
        QTest::qWait(20);
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(forms::BusyWindows::endAsked());
        letGo();
        EXPECT_TRUE(lockFree(m_table));
        EXPECT_TRUE(lockFree(m_index));
        m_other.close();
    }
}

// A browse moved by a key while another program writes its index: the move waits, and an end asked
// meanwhile gives it up, also where the browse puts its table back on its record, without an error
// (and never out of a destructor).
TEST_F(LockWaits, AnEndAskedWhileABrowseWaitsForItsIndexGivesTheMoveUpQuietly) {
    store::Workspace workspace;
    store::WorkArea* area = workspace.use("agenda", m_table, store::OpenMode::Shared);
    ASSERT_NE(area, nullptr);
    area->setIndex({m_index});
    forms::DataBrowse browse;
    browse.setColumns({forms::BrowseColumn{QStringLiteral("Nome"), 200, Qt::AlignLeft, "nome", {}, {}}});
    browse.resize(300, 200);
    browse.show();
    browse.setSource(std::make_unique<forms::WorkAreaSource>("agenda", workspace));
    std::vector<QString> errors;
    const forms::ScopedErrorHandler handler([&](const QString& e) { errors.push_back(e); });
    holdLockOf(m_index);
    int ended = 0;
    QTimer::singleShot(50, [&] { forms::BusyWindows::endWhenIdle([&ended] { ++ended; }); });
    QTest::keyClick(&browse, Qt::Key_End);
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    QTest::qWait(20);
    EXPECT_EQ(ended, 1);
    letGo();
}

// While the program is already ending (closing its tables), an end asked again ends it at once.
TEST_F(LockWaits, AnEndAskedWhileTheProgramEndsAndWaitsEndsItAtOnce) {
    std::vector<int> codes;
    const forms::ScopedEndProgramHook hook([&codes](int code) { codes.push_back(code); });
    ASSERT_TRUE(m_area.append());  // written: the close stamps the header under the append lock
    m_area.putC("NOME", "BRUNO");
    m_area.commit();
    m_area.unlock();
    holdLockOf(m_table);
    QTimer::singleShot(50, [] { forms::BusyWindows::endWhenIdle([] {}); });
    QTimer::singleShot(0, [] {
        // As releaseAllWindows() marks the end under way; closeAll() follows it.
        forms::releaseAllWindows();
    });
    QTest::qWait(10);
    EXPECT_THROW(m_area.close(), forms::WaitGivenUp);
    EXPECT_EQ(codes.size(), 2U);  // the release's own end, then the one asked during the close
    EXPECT_EQ(codes.back(), 0);
    letGo();
}

// Off the GUI thread there are no windows to keep alive: the lock is only tried again.
TEST_F(LockWaits, OffTheWindowsThreadTheLockIsTriedAgainWithoutAWait) {
    holdLockOf(m_table);
    std::atomic<bool> busySeen = false;
    std::optional<bool> appended;
    std::thread worker([&] {
        store::WorkArea other;
        if (other.open(m_table, store::OpenMode::Shared)) {
            appended = other.append();
            other.unlock();
        }
    });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 100) {
        busySeen = busySeen || forms::BusyWindows::active();
        QTest::qWait(5);
    }
    letGo();
    worker.join();
    EXPECT_EQ(appended, std::optional<bool>(true));
    EXPECT_FALSE(busySeen);
}

}  // namespace

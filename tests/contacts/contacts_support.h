#pragma once
// Shared set-up of the contacts window tests: a data folder with agenda.DBF and its index open
// as "agenda", a stand-in main window with its contacts browse, and helpers that drive modal
// windows and play the part of another workstation.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "environment/table_layouts.h"
#include "forms/data_browse.h"
#include "forms/form_registry.h"
#include "forms/message_box.h"
#include "forms/work_area_source.h"
#include "globals/globals.h"
#include "platform/codepage.h"
#include "store/types.h"
#include "store/work_area.h"
#include "store/workspace.h"
#include "support/gui_driving.h"

namespace contacts_test {

using Field = std::pair<std::string, QString>;

inline std::string ansi(const QString& text) {
    return platform::toAnsi(text);
}

// text cut or padded with blanks to width, as a field stores it.
inline std::string padded(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

using testing_support::activate;
using testing_support::altKey;
using testing_support::child;
using testing_support::drawnAsPlainText;
using testing_support::key;
using testing_support::openWindow;
using testing_support::retype;
using testing_support::stepWithDeadline;
using testing_support::type;
using testing_support::waitFor;
using testing_support::whenWindow;

// Holds record recno's lock byte of a table as another program's handle would (OFD lock).
class RawRecordLock {
  public:
    RawRecordLock(const std::string& table, store::RecNo recno) : m_fd(::open(table.c_str(), O_RDWR)) {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(1000000000LL + recno);
        fl.l_len = 1;
        m_locked = m_fd >= 0 && fcntl(m_fd, F_OFD_SETLK, &fl) == 0;
    }
    ~RawRecordLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    RawRecordLock(const RawRecordLock&) = delete;
    RawRecordLock& operator=(const RawRecordLock&) = delete;
    bool locked() const { return m_locked; }

  private:
    int m_fd;
    bool m_locked = false;
};

// Another workstation: a child process that opens agenda.DBF shared and holds one record's lock
// until it is told to let go.
class OtherWorkstation {
  public:
    OtherWorkstation(const std::string& table, store::RecNo recno) {
        int toChild[2];
        int toParent[2];
        if (pipe(toChild) != 0 || pipe(toParent) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(toChild[1]);
            close(toParent[0]);
            char ok = 0;
            {
                store::WorkArea area;
                if (area.open(table, store::OpenMode::Shared)) {
                    area.goTo(recno);
                    ok = area.lockRecord() ? 1 : 0;
                }
                (void)!write(toParent[1], &ok, 1);
                char command = 0;
                (void)!read(toChild[0], &command, 1);
            }
            _exit(0);
        }
        close(toChild[0]);
        close(toParent[1]);
        m_command = toChild[1];
        char ok = 0;
        m_locked = read(toParent[0], &ok, 1) == 1 && ok == 1;
        close(toParent[0]);
    }
    ~OtherWorkstation() { release(); }
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

    bool locked() const { return m_locked; }
    void release() {
        if (m_pid <= 0) {
            return;
        }
        const char command = 'q';
        (void)!write(m_command, &command, 1);
        close(m_command);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

  private:
    pid_t m_pid = -1;
    int m_command = -1;
    bool m_locked = false;
};

// Data folder with an agenda table and its name index, open as "agenda" with deleted records
// hidden, and a stand-in main window `janelaagenda` with the browse `browseagenda`.
class ContactsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        environment::C_ABREVPROG = QStringLiteral("Agenda");
        environment::LJANELA = 1024;
        environment::AJANELA = 748;
        store::setDeletedHidden(true);
        const auto& layout = environment::sharedTable("agenda");
        m_table = m_dir.filePath(QStringLiteral("agenda.DBF")).toStdString();
        m_index = m_dir.filePath(QStringLiteral("agenda1.NTX")).toStdString();
        ASSERT_TRUE(store::createTable(m_table, layout.fields));
        store::WorkArea* area = store::workspace().use("agenda", m_table, store::OpenMode::Shared);
        ASSERT_NE(area, nullptr);
        area->createIndex(m_index, "un_nometel");
        area->setIndex({m_index});
        area->setOrder(1);
    }

    void TearDown() override {
        delete m_main;
        store::workspace().closeAll();
        QCoreApplication::processEvents();
    }

    store::WorkArea& agenda() { return store::workspace().get("agenda"); }

    // Appends a contact with the given fields through a separate handle; gives its record number.
    store::RecNo addContact(const QString& name, const std::vector<Field>& more = {}) {
        store::WorkArea area;
        EXPECT_TRUE(area.open(m_table, store::OpenMode::Shared));
        area.setIndex({m_index});
        EXPECT_TRUE(area.append());
        area.putC("un_nometel", ansi(name));
        for (const auto& [field, value] : more) {
            area.putC(field, ansi(value));
        }
        area.commit();
        const store::RecNo recno = area.recNo();
        area.unlock();
        return recno;
    }

    // A field of a record, read through a fresh handle as another program would.
    std::string stored(store::RecNo recno, const std::string& field) {
        store::WorkArea area;
        EXPECT_TRUE(area.open(m_table, store::OpenMode::Shared));
        area.goTo(recno);
        return area.getC(field);
    }

    bool storedDeleted(store::RecNo recno) {
        store::WorkArea area;
        EXPECT_TRUE(area.open(m_table, store::OpenMode::Shared));
        area.goTo(recno);
        return area.deleted();
    }

    store::RecNo recordCount() {
        store::WorkArea area;
        EXPECT_TRUE(area.open(m_table, store::OpenMode::Shared));
        return area.recCount();
    }

    // Names in index order as a fresh handle sees them (deleted ones hidden).
    std::vector<std::string> namesInOrder() {
        store::WorkArea area;
        EXPECT_TRUE(area.open(m_table, store::OpenMode::Shared));
        area.setIndex({m_index});
        std::vector<std::string> names;
        for (area.goTop(); !area.eof(); area.skip()) {
            std::string n = area.getC("un_nometel");
            while (!n.empty() && n.back() == ' ') {
                n.pop_back();
            }
            names.push_back(n);
        }
        return names;
    }

    // True when another handle can lock the record at once (nobody holds it).
    bool lockFree(store::RecNo recno) {
        store::WorkArea area;
        EXPECT_TRUE(area.open(m_table, store::OpenMode::Shared));
        area.goTo(recno);
        const bool ok = area.lockRecord();
        area.unlock();
        return ok;
    }

    // The stand-in main window with its contacts browse, on the current record of "agenda".
    void showMainWindow() {
        m_main = new QMainWindow;
        m_main->setObjectName(QStringLiteral("janelaagenda"));
        m_main->resize(900, 500);
        m_browse = new forms::DataBrowse(m_main);
        m_browse->setObjectName(QStringLiteral("browseagenda"));
        m_browse->setColumns(
            {forms::BrowseColumn{QStringLiteral("Nome"), 400, Qt::AlignLeft, "un_nometel", {}, {}}});
        m_browse->setSource(std::make_unique<forms::WorkAreaSource>("agenda"));
        m_main->setCentralWidget(m_browse);
        forms::setMainWindow(m_main);
        m_main->show();
        QCoreApplication::processEvents();
    }
    // Highlights a record, as a click on its row would.
    void select(store::RecNo recno) {
        m_browse->setValue(recno);
        QCoreApplication::processEvents();
    }
    store::RecNo browseValue() const { return m_browse->value(); }
    // The name on the browse's highlighted row, without trailing blanks.
    QString highlightedName() const {
        const int row = m_browse->highlightedRow();
        return row < 0 ? QString() : m_browse->cellText(row, 0).trimmed();
    }

    QTemporaryDir m_dir;
    std::string m_table;
    std::string m_index;
    QMainWindow* m_main = nullptr;
    forms::DataBrowse* m_browse = nullptr;
};

}  // namespace contacts_test

#pragma once

// Shared set-up of the library's tests: a temporary current folder and program-wide values put back.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "globals/globals.h"
#include "store/work_area.h"
#include "store/workspace.h"

// Texts shown as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace funcoes_test {

// A temporary folder that is the current folder for the object's lifetime; C_ABREVPROG is "Agenda"
// meanwhile and every work area is closed at the end.
class InTempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        m_oldTitle = environment::C_ABREVPROG;
        m_oldGeral = environment::C_GERAL;
        environment::C_ABREVPROG = QStringLiteral("Agenda");
        environment::C_GERAL = m_dir.path();
    }
    void TearDown() override {
        store::workspace().closeAll();
        QDir::setCurrent(m_oldCwd);
        environment::C_ABREVPROG = m_oldTitle;
        environment::C_GERAL = m_oldGeral;
    }

    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    static std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
    static void touch(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    }

  private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
    QString m_oldTitle;
    QString m_oldGeral;
};

// Another workstation: a process that locks record 1 of a table (or the whole table) and lets it go
// when told.
class LockHolder {
  public:
    explicit LockHolder(const std::string& table, bool wholeFile = false) {
        int toChild[2];
        int toParent[2];
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) {
            std::abort();
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            char answer = 'n';
            store::WorkArea area;
            if (area.open(table, store::OpenMode::Shared)) {
                area.goTo(1);
                if (wholeFile ? area.lockFile() : area.lockRecord()) {
                    answer = 'y';
                }
            }
            (void)!::write(toParent[1], &answer, 1);
            char c = 0;
            if (::read(toChild[0], &c, 1) == 1) {
                area.unlock();
                (void)!::write(toParent[1], "u", 1);
                (void)!::read(toChild[0], &c, 1);
            }
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        m_in = toParent[0];
        m_out = toChild[1];
        m_holding = receive() == 'y';
    }
    ~LockHolder() {
        ::close(m_out);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        ::close(m_in);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holding() const { return m_holding; }
    // Lets the record go; true once the other process has unlocked it.
    bool release() {
        (void)!::write(m_out, "r", 1);
        return receive() == 'u';
    }

  private:
    char receive() {
        pollfd p{m_in, POLLIN, 0};
        char c = 0;
        if (::poll(&p, 1, 10000) <= 0 || ::read(m_in, &c, 1) != 1) {
            return 0;
        }
        return c;
    }
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_holding = false;
};

}  // namespace funcoes_test

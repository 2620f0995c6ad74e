#pragma once

// Shared set-up of the library's tests: a temporary current folder and program-wide values put back.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "environment/globals.h"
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

}  // namespace funcoes_test

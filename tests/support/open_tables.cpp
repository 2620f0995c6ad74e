/*
 * Gives each test a data folder of its own with the tables created and opened in it, and undoes
 * this afterwards. SetUp points TMPDIR and the environment globals at the folder before it creates
 * and then opens the tables. The add helpers append through those open areas and leave the new
 * record committed and unlocked. buildWindow puts the main window on top, so it too needs the
 * tables open.
 */
#include "support/open_tables.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "environment/abre_arq.h"
#include "environment/cria_arq.h"
#include "globals/globals.h"
#include "platform/codepage.h"
#include "shell/main_window_contents.h"
#include "store/workspace.h"
#include "support/table_holder.h"

namespace testing_support {

void OpenTables::SetUp() {
    ASSERT_TRUE(m_root.isValid());
    m_start = m_root.filePath("start");
    QDir().mkpath(m_start);
    QDir().mkpath(m_root.filePath("tmp"));
    m_oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_root.filePath("tmp")));
    environment::C_ABREVPROG = QStringLiteral("Agenda");
    environment::C_EMPRESA = QStringLiteral("ACME");
    environment::C_GERAL = m_start;
    // dataFile() spells out the same ARQUIVO folder, so the two must change together.
    environment::C_DADOS = m_start + "/ARQUIVO";
    environment::LJANELA = 1024;
    environment::AJANELA = 748;
    environment::W_ARQUIV1.clear();
    store::setDeletedHidden(true);
    environment::CRIA_ARQ();
    ASSERT_TRUE(environment::ABRE_ARQ());
}

void OpenTables::TearDown() {
    // The window goes before the tables it was built on are closed. If a test has already
    // destroyed it, the QPointer is null and the delete does nothing.
    delete m_window.data();
    store::workspace().closeAll();
    if (!environment::W_ARQUIV1.isEmpty()) {
        QFile::remove(environment::W_ARQUIV1);
        environment::W_ARQUIV1.clear();
    }
    // A null value means TMPDIR was not set at all, which is different from set but empty, so the
    // variable is removed.
    if (m_oldTmp.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", m_oldTmp);
    }
}

store::RecNo OpenTables::addContact(const char* name, const char* mobile) {
    store::WorkArea& a = store::workspace().get("agenda");
    EXPECT_TRUE(a.append());
    // The name comes as UTF-8 and is converted to the ANSI code page; the mobile number is stored
    // byte for byte.
    a.putC("un_nometel", platform::toAnsi(QString::fromUtf8(name)));
    a.putC("un_celutel", mobile);
    a.commit();
    a.unlock();
    return a.recNo();
}

store::RecNo OpenTables::addAppointment(const char* date, const char* time, int situation, bool deleted) {
    // The append leaves the new record current in the shared "agendar" area, so its number can be
    // read from there.
    EXPECT_TRUE(appendAppointment(date, time, situation, deleted));
    return store::workspace().get("agendar").recNo();
}

void OpenTables::addMessage(const char* date, const char* time) {
    store::WorkArea& a = store::workspace().get("recado");
    EXPECT_TRUE(a.append());
    a.putD("data", date);
    a.putC("hora", time);
    a.putC("nomedest", "FULANO");
    a.commit();
    a.unlock();
}

shell::MainWindow* OpenTables::buildWindow() {
    m_window = shell::createMainWindow();
    shell::buildMainWindowContents(*m_window);
    shell::selectContactsBrowse(*m_window);
    m_window->show();
    m_window->activateWindow();
    // Hot keys answer only in an active window, so the caller gets it once it is active or the
    // wait has failed the test.
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_window));
    return m_window;
}

}  // namespace testing_support

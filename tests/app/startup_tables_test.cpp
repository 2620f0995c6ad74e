// The start-up on real data folders, in a child process (tests/app/korvine_probe.cpp): what the
// user sees when the tables cannot be opened, and what is left behind.
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "store/workspace.h"
#include "support/table_holder.h"

namespace {

using Holder = testing_support::TableHolder;

// Starts the probe on differently prepared data folders and checks either the one box it prints or
// the window title. Each StartCase says how to fill the folder, which table another process holds
// meanwhile, and what output to expect. The test loop writes a settings file pointing at that
// folder, takes the lock if one is asked for, then runs the probe. A case with an empty
// expectedBox is killed once its window is up; the others must end by themselves and leave no
// temporary table.
struct StartCase {
    const char* name;
    const char* data;                            // data folder under the test folder
    std::function<void(const QString&)> before;  // prepares the data folder
    const char* heldTable;                       // held exclusively by another process, or nullptr
    QString expectedBox;                         // the only output, or empty: the window comes up
};

TEST(StartUpOnDataFolders, OpeningFailuresShowTheirMessageAndNoWindow) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    QDir().mkpath(bin);
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVINE_PROBE), bin + "/korvine"));
    const QString fixtures = QStringLiteral(KORVINE_SHARED_FIXTURES "/xbase/");
    // Supplies the contacts table with its index but no appointments table.
    auto withContacts = [&](const QString& data) {
        QDir().mkpath(data);
        QFile::copy(fixtures + "agenda.DBF", data + "/agenda.DBF");
        QFile::copy(fixtures + "agenda1.NTX", data + "/agenda1.NTX");
    };

    // The missing-folder text keeps %1 and %2 open, because the paths are known only inside the
    // loop.
    const std::vector<StartCase> cases{
        {"contacts held by another workstation", "dados", withContacts, "agenda.DBF",
         "BOX\tAgenda\tNão foi possível abrir o arquivo de Agenda.\n"},
        {"appointments held by another workstation", "dados", withContacts, "agencli.DBF",
         "BOX\tAgenda\tNão foi possível abrir o arquivo de Agendamentos e Ligações.\n"},
        {"configured folder missing", "compartilhado/dados", [](const QString&) {}, nullptr,
         "BOX\tAgenda\tA pasta de dados \"%1\" não foi encontrada.\\nVerifique se ela está acessível ou "
         "corrija a chave Bancodedados do arquivo \"%2\".\n"},
        {"contacts of another program", "dados", withContacts, nullptr, {}},
    };
    int run = 0;
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString start = dir.filePath(QStringLiteral("run%1").arg(++run));
        const QString tmp = start + "-tmp";
        // Each case gets fresh paths beside its start folder: the third uses "run3" and
        // "run3-compartilhado/dados", where neither level of the data path exists.
        const QString data = start + "-" + QString::fromLatin1(c.data);
        QDir().mkpath(start);
        QDir().mkpath(tmp);
        {
            QFile ini(start + "/CONFIGDX.INI");
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(("[Config]\nNomeempresa=ACME\nBancodedados=" + data + "\n").toUtf8());
        }
        c.before(data);
        // Declared before the probe and kept to the end of the round, so the table stays held for
        // as long as the probe runs.
        std::unique_ptr<Holder> holder;
        if (c.heldTable != nullptr) {
            // The other workstation finds (and creates) the tables first.
            QDir().mkpath(data);
            // agencli.DBF is not among the files withContacts copies, so it has to be made here
            // before it can be held.
            store::createTable(QFile::encodeName(data + "/" + c.heldTable).toStdString(),
                               {{"data", store::FieldType::Date, 8, 0}});
            holder = std::make_unique<Holder>(data + "/" + c.heldTable);
            // Without the lock in place the window would come up, and the probe would not end by
            // itself.
            ASSERT_TRUE(holder->holding());
        }

        QProcess probe;
        probe.setWorkingDirectory(start);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", tmp);
        probe.setProcessEnvironment(env);
        probe.start(bin + "/korvine", {"program"});
        ASSERT_TRUE(probe.waitForStarted());
        QString out;
        if (c.expectedBox.isEmpty()) {
            // The window comes up: wait for it, then end the probe.
            for (int i = 0; i < 600 && !out.contains("READY"); ++i) {
                probe.waitForReadyRead(100);
                out += QString::fromUtf8(probe.readAllStandardOutput());
            }
            EXPECT_EQ(out, "READY\tKorvine v8.1.1_2023 - ACME\n");
            probe.kill();
            probe.waitForFinished(10000);
            // The checks below are for a program that ended by itself; a killed one has no orderly
            // exit code and no chance to erase its temporary table.
            continue;
        }
        ASSERT_TRUE(probe.waitForFinished(60000));
        out = QString::fromUtf8(probe.readAllStandardOutput());
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        // A table that cannot be opened is an orderly end with code 0, and no error log is written
        // for it.
        EXPECT_EQ(probe.exitCode(), 0);
        EXPECT_EQ(out, c.expectedBox.contains("%1") ? c.expectedBox.arg(data, start + "/CONFIGDX.INI")
                                                    : c.expectedBox);
        EXPECT_FALSE(QFile::exists(bin + "/ErrorLog.htm"));
        // No temporary table is left behind, and a missing folder is not made.
        QStringList left;
        for (QDirIterator it(tmp, {"*.TMP"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            left << it.next();
        }
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        // Of the cases that get this far, only the missing folder has no held table; the one with
        // contacts alone has already left the round.
        if (c.heldTable == nullptr) {
            EXPECT_FALSE(QFile::exists(data));
        }
    }
}

}  // namespace

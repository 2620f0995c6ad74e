// The program's start-up and error handler in child processes (tests/app/korvine_probe.cpp).
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "support/other_workstation.h"

namespace {

// Runs the probe executable as a child process and judges the program from outside, by the lines
// it prints, its exit code and the files it leaves. Copy wraps one child: the constructor starts
// it, and the destructor kills it if it is still running. Output lines beginning with READY, BOX,
// TYPED or WAITING tell a test how far the child has got; waitFor reads up to such a line and
// finish collects the rest, both adding to m_seen. Each test declares its QTemporaryDir before its
// Copy, so the child is gone before its folders are removed.
class Copy {
  public:
    // A copy of the probe at folder/korvine, started in its own empty folder run, with the variables
    // of `variables` ("NAME=value") added to the environment.
    Copy(const QString& executable, const QString& run, const QString& mode, const QString& tmp = {},
         const QStringList& variables = {}) {
        // The folder has to exist before start(), because QProcess cannot start a program in a
        // missing working directory.
        QDir().mkpath(run);
        m_process.setWorkingDirectory(run);
        m_process.setProgram(executable);
        m_process.setArguments({mode});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!tmp.isEmpty()) {
            QDir().mkpath(tmp);
            env.insert(QStringLiteral("TMPDIR"), tmp);
        }
        // Only the first '=' separates name from value: "A=b=c" sets A to "b=c". "NAME=" sets the
        // variable to an empty text, which is not the same as leaving it unset.
        for (const QString& variable : variables) {
            env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        }
        m_process.setProcessEnvironment(env);
        // Standard error stays out of m_seen, so a warning from Qt cannot upset the tests that
        // compare the whole output.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
    }
    // A failed ASSERT leaves the test early with the child still running. Waiting after the kill
    // makes sure it has ended before the temporary folder goes.
    ~Copy() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // Reads the output until a line begins with prefix; gives that line ("" on timeout or end).
    QString waitFor(const QString& prefix) {
        // With a silent child this gives up after 600 waits of 100 ms, about a minute. Output ends
        // a wait sooner, so the limit is on rounds and not on exact time.
        for (int i = 0; i < 600; ++i) {
            while (m_process.canReadLine()) {
                // readLine keeps the line break; it is cut off for the comparison and put back in
                // m_seen, which therefore holds the output as printed.
                const QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
                m_seen += line + QLatin1Char('\n');
                if (line.startsWith(prefix)) {
                    return line;
                }
            }
            // Checked only after the buffered lines are used up, so a line printed just before the
            // child ended is still found.
            if (m_process.state() == QProcess::NotRunning) {
                return {};
            }
            m_process.waitForReadyRead(100);
        }
        return {};
    }
    // Gives the whole output since the start, including lines waitFor has already consumed. Call
    // it before the end of the child has been noticed, since waitForFinished returns false for a
    // process already known to have finished, and the expectation would fail.
    QString finish() {
        EXPECT_TRUE(m_process.waitForFinished(60000));
        m_seen += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_seen;
    }
    const QString& seen() const { return m_seen; }
    // kill() sends SIGKILL on Unix, which the child cannot handle: no clean-up of its own runs and
    // its files stay where they were. terminate(), used by other tests, lets it end in order.
    void crash() {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    QProcess& process() { return m_process; }

  private:
    QProcess m_process;
    QString m_seen;
};

// The temporary tables left under tmp.
QStringList temporaryTables(const QString& tmp) {
    QStringList found;
    QDirIterator it(tmp, {QStringLiteral("*.TMP")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << it.next();
    }
    return found;
}

// Gives a test its own executable, so that the folder holding it, where ErrorLog.htm is looked
// for, belongs to that test alone. QFile::copy does not overwrite, so folder must not hold a
// korvine yet.
QString copyProbe(const QString& folder) {
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/korvine");
    EXPECT_TRUE(QFile::copy(QStringLiteral(KORVINE_PROBE), target));
    return target;
}

// Shows that a running copy is recognised by where its executable lies and not by the working
// folder: the same file started from run2 is refused, while the one in outro starts.
TEST(SingleCopy, ASecondCopyShowsTheStopBoxAndLeavesNoTraceWhileACopyElsewhereStarts) {
    QTemporaryDir dir;
    const QString here = copyProbe(dir.filePath(QStringLiteral("bin")));
    const QString elsewhere = copyProbe(dir.filePath(QStringLiteral("outro")));
    const QString title = QStringLiteral("READY\tKorvine v8.1.1_2023 - EMPRESA PADRÃO");

    const QString tmp = dir.filePath(QStringLiteral("tmp"));  // the crashed copy's temporary table
    Copy first(here, dir.filePath(QStringLiteral("run1")), QStringLiteral("program"), tmp);
    // The second copy may start only once the first is fully up; otherwise the two would race and
    // either could be the one refused.
    ASSERT_EQ(first.waitFor(QStringLiteral("READY")), title);

    Copy second(here, dir.filePath(QStringLiteral("run2")), QStringLiteral("program"));
    const QString out = second.finish();
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(out, QStringLiteral("BOX\tPare\tPrograma já está em execução\n"));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("run2"))).isEmpty());

    Copy other(elsewhere, dir.filePath(QStringLiteral("run3")), QStringLiteral("program"));
    EXPECT_EQ(other.waitFor(QStringLiteral("READY")), title);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("run3/CONFIGDX.INI"))));

    // A copy that crashed does not block the next start.
    first.crash();
    // Uses run1 and tmp again, so this start also meets the settings file and the temporary files
    // of the killed copy.
    Copy again(here, dir.filePath(QStringLiteral("run1")), QStringLiteral("program"), tmp);
    EXPECT_EQ(again.waitFor(QStringLiteral("READY")), title);
}

TEST(ScramblingConstant, AValueThatIsNotAWholeNumberStopsTheStartNamingTheVariableAndTheValue) {
    QTemporaryDir dir;
    const QString probe = copyProbe(dir.filePath(QStringLiteral("bin")));
    // No digits, a fraction, and a variable that is set but empty. The last must be refused as
    // well, not taken as if the variable were absent.
    for (const char* value : {"abc", "1.5", ""}) {
        SCOPED_TRACE(value);
        const QString run = dir.filePath(QStringLiteral("run"));
        Copy copy(probe, run, QStringLiteral("program"), {},
                  {QStringLiteral("KORVINE_FCRIPTO_K=") + QString::fromLatin1(value)});
        const QString out = copy.finish();
        EXPECT_EQ(copy.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.process().exitCode(), 1);
        EXPECT_EQ(out,
                  QStringLiteral("BOX\tPare\tA variável de ambiente KORVINE_FCRIPTO_K deve ser um número "
                                 "inteiro; o valor \"%1\" foi recusado. O Sistema não será iniciado.\n")
                      .arg(QString::fromLatin1(value)));
        EXPECT_TRUE(QDir(run).isEmpty()) << "nothing is written before the check";
    }
    // The counterpart of the refused values: a sign and surrounding spaces are accepted, so " -12
    // " still counts as a whole number.
    Copy whole(probe, dir.filePath(QStringLiteral("run2")), QStringLiteral("program"), {},
               {QStringLiteral("KORVINE_FCRIPTO_K= -12 ")});
    EXPECT_EQ(whole.waitFor(QStringLiteral("READY")),
              QStringLiteral("READY\tKorvine v8.1.1_2023 - EMPRESA PADRÃO"));
}

TEST(ReadOnlySettings, AStartUpFolderThatCannotBeWrittenStartsWithTheValuesItReads) {
    struct Case {
        const char* name;
        const char* mode;
        bool byMode;  // the file and folder modes refuse the writes; otherwise the mount does
    } cases[] = {
        {"read-only mount", "program-read-only-settings", false},
        {"read-only file and folder", "program", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.byMode && ::geteuid() == 0) {
            continue;  // root ignores file modes; the mount case covers it
        }
        QTemporaryDir dir;
        const QString probe = copyProbe(dir.filePath(QStringLiteral("bin")));
        const QString run = dir.filePath(QStringLiteral("run"));
        const QString data = dir.filePath(QStringLiteral("dados"));
        QDir().mkpath(run);
        QDir().mkpath(data);
        // The company name must come back in the window title, which proves the file was read. The
        // data folder lies outside run, so tables can still be created while run refuses writes.
        QFile ini(run + QStringLiteral("/CONFIGDX.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Config]\nNomeempresa=ACME LTDA\nBancodedados=" + data.toUtf8() + "\n");
        ini.close();
        if (c.byMode) {
            ASSERT_TRUE(ini.setPermissions(QFileDevice::ReadOwner));
            // Execute permission lets the child enter the folder and open the file; without write
            // permission nothing can be created in it.
            ASSERT_TRUE(QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        {
            // The inner block destroys the Copy before the permissions of its working folder are
            // changed back.
            Copy copy(probe, run, QString::fromLatin1(c.mode), dir.filePath(QStringLiteral("tmp")));
            EXPECT_EQ(copy.waitFor(QStringLiteral("READY")),
                      QStringLiteral("READY\tKorvine v8.1.1_2023 - ACME LTDA"));
            copy.process().terminate();
            // The text covers everything since the start, so a box shown before READY would be
            // caught too.
            const QString out = copy.finish();
            EXPECT_FALSE(out.contains(QStringLiteral("BOX"))) << out.toStdString();
        }
        // QTemporaryDir can delete the contents of run only when the folder is writable again.
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(QFile::exists(data + QStringLiteral("/agenda.DBF")));
    }
}

TEST(ErrorHandler, AnUnhandledErrorIsLoggedShownAndEndsTheProgram) {
    struct Case {
        const char* mode;
        const char* text;
        // The text as the log must hold it: "<evento>" becomes "&lt;evento&gt;" there, while the
        // box carries it unescaped.
        const char* html;
    } cases[] = {
        {"fatal-event", "falha proposital <evento>", "falha proposital &lt;evento&gt;"},
        {"fatal-action", "agenda.DBF: falha proposital <ação>", "agenda.DBF: falha proposital &lt;ação&gt;"},
        {"fatal-startup", "falha proposital na partida", "falha proposital na partida"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString probe = copyProbe(dir.filePath(QStringLiteral("bin")));
        Copy run(probe, dir.filePath(QStringLiteral("run")), QString::fromLatin1(c.mode));
        const QString out = run.finish();
        EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit) << c.mode;
        EXPECT_EQ(run.process().exitCode(), 1) << c.mode;
        EXPECT_TRUE(out.startsWith(QStringLiteral("BOX\tErro\t") + QString::fromUtf8(c.text)))
            << out.toStdString();

        QFile log(dir.filePath(QStringLiteral("bin/ErrorLog.htm")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.mode;
        const QString html = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("Error: ") + QString::fromUtf8(c.html)))
            << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("Date: "))) << c.mode;
        EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("run"))).isEmpty());
    }
}

TEST(ErrorHandler, ALogThatCannotBeWrittenBesideTheExecutableIsSaidInTheBox) {
    QTemporaryDir dir;
    const QString probe = copyProbe(dir.filePath(QStringLiteral("bin")));
    Copy run(probe, dir.filePath(QStringLiteral("run")), QStringLiteral("fatal-unlogged"));
    const QString out = run.finish();
    EXPECT_EQ(run.process().exitCode(), 1);
    // The message names the folder with symbolic links resolved, so the expected path is resolved
    // too. canonicalFilePath gives an empty text for a missing path, hence it is asked for the
    // folder and not for the absent log.
    const QString log =
        QFileInfo(dir.filePath(QStringLiteral("bin"))).canonicalFilePath() + QStringLiteral("/ErrorLog.htm");
    // The doubled backslashes stand for a backslash and an n in the output: the line breaks of a
    // box arrive escaped, which keeps one box on one line.
    EXPECT_EQ(out, QStringLiteral("BOX\tErro\tfalha proposital na partida\\n\\nNão foi possível registrar o "
                                  "erro em %1: %2.\n")
                       .arg(log, QString::fromLocal8Bit(std::strerror(EACCES))));
    EXPECT_FALSE(QFile::exists(log));
}

TEST(ErrorHandler, AnErrorWithTheTablesOpenStillErasesTheTemporaryTable) {
    QTemporaryDir dir;
    const QString probe = copyProbe(dir.filePath(QStringLiteral("bin")));
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    Copy run(probe, dir.filePath(QStringLiteral("run")), QStringLiteral("fatal-running"), tmp);
    const QString out = run.finish();
    EXPECT_EQ(run.process().exitCode(), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("falha proposital com tabelas abertas"))) << out.toStdString();
    // The contacts table shows that the error came after the start-up had made its data tables.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("run/ARQUIVO/agenda.DBF"))));

    const QStringList left = temporaryTables(tmp);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("bin/ErrorLog.htm"))));
}

TEST(Ending, ATerminationRequestEndsInOrderAndErasesTheTemporaryTable) {
    QTemporaryDir dir;
    const QString probe = copyProbe(dir.filePath(QStringLiteral("bin")));
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    Copy run(probe, dir.filePath(QStringLiteral("run")), QStringLiteral("program"), tmp);
    ASSERT_TRUE(run.waitFor(QStringLiteral("READY")).startsWith(QStringLiteral("READY\tKorvine")));
    // One table must exist now, or finding none at the end would prove nothing about erasing.
    ASSERT_EQ(temporaryTables(tmp).size(), 1);

    run.process().terminate();  // as the desktop session does when it ends
    run.finish();
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process().exitCode(), 0);
    EXPECT_TRUE(temporaryTables(tmp).isEmpty()) << temporaryTables(tmp).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bin/ErrorLog.htm"))));
}

// The desktop ends the session while a save waits for another program's lock on the contacts table or
// on its index: the program ends at once, in order, and the files are as they were.
TEST(Ending, ATerminationRequestWhileASaveWaitsForAnotherProgramsLockLeavesTheFilesAsTheyWere) {
    for (const char* held : {"agenda.DBF", "agenda1.NTX"}) {
        SCOPED_TRACE(held);
        QTemporaryDir dir;
        const QString probe = copyProbe(dir.filePath(QStringLiteral("bin")));
        const QString tmp = dir.filePath(QStringLiteral("tmp"));
        const QString data = dir.filePath(QStringLiteral("run/ARQUIVO/"));
        Copy run(probe, dir.filePath(QStringLiteral("run")), QStringLiteral("program-save-contact"), tmp);
        ASSERT_TRUE(run.waitFor(QStringLiteral("READY")).startsWith(QStringLiteral("READY\tKorvine")));
        // One "name:hex" entry per file, sorted by name, so comparing two lists reveals changed
        // bytes as well as added or missing files.
        const auto contents = [&data] {
            QStringList files;
            for (const QString& name : QDir(data).entryList(QDir::Files, QDir::Name)) {
                QFile f(data + name);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                files << name + QLatin1Char(':') + QString::fromLatin1(f.readAll().toHex());
            }
            return files;
        };
        // Taken after READY, when the start-up has already made its files, so a later difference
        // can only come from the editing or the save.
        const QStringList before = contents();

        run.process().write("open the editor\n");
        // No event loop runs in the test, so this wait is what pushes the command into the child's
        // standard input.
        run.process().waitForBytesWritten(10000);
        ASSERT_EQ(run.waitFor(QStringLiteral("TYPED")), QStringLiteral("TYPED")) << run.seen().toStdString();
        // Locked after TYPED and before "save": opening the editor and typing go through freely,
        // and only the save meets the lock.
        testing_support::OtherWorkstation other((data + QString::fromLatin1(held)).toStdString(), 0,
                                                testing_support::OtherWorkstation::Hold::LockByte);
        ASSERT_TRUE(other.locked());
        run.process().write("save\n");
        run.process().waitForBytesWritten(10000);
        // Terminating before this line could end the program with the save not yet begun, and the
        // test would pass without trying the wait.
        ASSERT_EQ(run.waitFor(QStringLiteral("WAITING")), QStringLiteral("WAITING"))
            << run.seen().toStdString();
        run.process().terminate();
        const QString out = run.finish();
        EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process().exitCode(), 0) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("BOX"))) << out.toStdString();
        // Released only after the child has ended; an earlier release would let the waiting save
        // go through and change the files.
        other.release();
        EXPECT_EQ(contents(), before);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bin/ErrorLog.htm"))));
        const QStringList left = temporaryTables(tmp);
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace

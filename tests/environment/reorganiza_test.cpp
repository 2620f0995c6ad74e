// The reorganisation window: packing and index rebuilds of the contacts and message tables.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "environment/abre_arq.h"
#include "environment/cria_arq.h"
#include "environment/data_files.h"
#include "environment/reorganiza.h"
#include "forms/busy.h"
#include "forms/data_browse.h"
#include "forms/form_registry.h"
#include "forms/guarded.h"
#include "forms/message_box.h"
#include "forms/message_pump.h"
#include "forms/release_all.h"
#include "forms/tool_bar.h"
#include "forms/work_area_source.h"
#include "globals/globals.h"
#include "store/key_order.h"
#include "store/workspace.h"
#include "support/gui_driving.h"
#include "support/table_holder.h"

namespace {

using environment::storePath;

const QString kWindow = QStringLiteral("janelareorganiza");

// A file that cannot be opened gives an empty array. The tests compare whole files with this to
// show that a table was not touched.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A data folder with the four tables: contacts "C1".."C6" (C2 and C5 deleted), three received
// messages (the second deleted), two delivered ones and two appointments (the first deleted); all
// tables open as at start-up.
class ReorganizaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_data = m_root.filePath("ARQUIVO");
        // The temporary folder is moved under the test's own root before the tables are created
        // and opened, so that files made there go away with it.
        QDir().mkpath(m_root.filePath("tmp"));
        // For an unset variable qgetenv gives a null array, which TearDown tells apart from a
        // variable set to an empty value.
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_root.filePath("tmp")));
        environment::C_GERAL = m_root.path();
        environment::C_DADOS = m_data;
        // These globals live as long as the process, so what an earlier test left in them is
        // cleared before the files are made.
        environment::C_BASE.clear();
        environment::W_ARQUIV1.clear();
        // This setting is shared by the whole process; walk() switches it off for a moment and
        // counts on it being on otherwise.
        store::setDeletedHidden(true);
        // Creates the table files that ABRE_ARQ then opens, so the order of the two calls matters.
        environment::CRIA_ARQ();
        ASSERT_TRUE(environment::ABRE_ARQ());
        // Added out of alphabetical order, so that the order of the records differs from that of
        // the index: C6 is record 1, C1 is 2, C2 is 3, C5 is 4, C3 is 5 and C4 is 6.
        for (const char* name : {"C6", "C1", "C2", "C5", "C3", "C4"})
            add("agenda", {{"un_nometel", name}}, name == std::string("C2") || name == std::string("C5"));
        // The dates do not follow the record order either: by date the sequence is M2, M3, M1.
        add("recado", {{"data", "20261203"}, {"hora", "10:00"}, {"recado", "M1"}}, false);
        add("recado", {{"data", "20261201"}, {"hora", "09:00"}, {"recado", "M2"}}, true);
        add("recado", {{"data", "20261202"}, {"hora", "08:00"}, {"recado", "M3"}}, false);
        add("recadoen", {{"data", "20261102"}, {"hora", "08:00"}, {"recado", "E1"}}, false);
        add("recadoen", {{"data", "20261101"}, {"hora", "08:00"}, {"recado", "E2"}}, false);
        add("agendar", {{"data", "20261210"}, {"hora", "10:00"}}, true);
        add("agendar", {{"data", "20261211"}, {"hora", "10:00"}}, false);
        m_temporary = environment::W_ARQUIV1;
        // Read after the last appointment is added, as the state that the reorganisation has to
        // leave byte for byte.
        m_agencli = readAll(data("agencli.DBF"));
        m_agencliIndexes = readAll(data("agencli1.NTX")) + readAll(data("agencli2.NTX"));
    }

    void TearDown() override {
        // The tables are closed before the temporary one is dropped and the folder is removed
        // along with the fixture.
        store::workspace().closeAll();
        environment::dropTemporaryTable();
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }

    QString data(const QString& name) const { return m_data + "/" + name; }

    // Adds a record through the open work area of the given alias. The fields and the deletion
    // mark are set before commit, and the record is unlocked last, so what is released is already
    // complete.
    static void add(const char* alias, std::initializer_list<std::pair<const char*, const char*>> values,
                    bool deleted) {
        store::WorkArea& a = store::workspace().get(alias);
        ASSERT_TRUE(a.append());
        for (const auto& [field, value] : values) {
            // Date fields have their own setter; the field type decides, so the callers can pass a
            // date such as "20261203" as text like the rest.
            if (a.fields()[static_cast<std::size_t>(a.fieldIndex(field))].type == store::FieldType::Date)
                a.putD(field, value);
            else
                a.putC(field, value);
        }
        if (deleted)
            a.markDeleted();
        a.commit();
        a.unlock();
    }

    // Opens the window and, once it shows, sets the check box and presses "Reorganiza".
    void reorganize(bool pack) {
        // WN_REORGANIZA returns when its window is gone, so the presses are queued beforehand and
        // run from its event loop.
        QTimer::singleShot(0, [pack] {
            auto* box = forms::control<QCheckBox>(kWindow, QStringLiteral("chreorganiza"));
            ASSERT_NE(box, nullptr);
            // Packing removes records for good, so it must be off until the person asks for it.
            EXPECT_FALSE(box->isChecked());
            box->setChecked(pack);
            auto* bar = forms::control<forms::ToolBar>(kWindow, QStringLiteral("barrareorganiza"));
            ASSERT_NE(bar, nullptr);
            bar->button(QStringLiteral("botaoreorga"))->click();
        });
        environment::WN_REORGANIZA();
    }

    // Packs and re-indexes with the tables opened again beside another program that has the messages
    // table open.
    void reorganizeWhileAnotherProgramHoldsTheMessages() {
        // The program's own tables are closed first, so that the other holder is in place before
        // they are opened again.
        store::workspace().closeAll();
        environment::dropTemporaryTable();
        // Shared mode lets ABRE_ARQ succeed beside it, as asserted below, while the reorganisation
        // is still refused the table. The holder lives until this function ends, which covers the
        // whole run.
        const testing_support::TableHolder other(data("recado.DBF"), store::OpenMode::Shared);
        ASSERT_TRUE(other.holding());
        ASSERT_TRUE(environment::ABRE_ARQ());
        reorganize(true);
    }

    // The table's records in its index order (hidden ones included) as "field of each record".
    QStringList walk(const QString& table, const QString& index, const char* field) {
        // Opens the table in a work area of its own, because the reorganisation leaves the
        // workspace closed.
        store::WorkArea a;
        EXPECT_TRUE(a.open(storePath(data(table)), store::OpenMode::Shared));
        a.setIndex({storePath(data(index))});
        // Deleted records have to be visible here, otherwise a record that packing failed to
        // remove would go unnoticed.
        store::setDeletedHidden(false);
        QStringList out;
        std::string previous;
        for (a.goTop(); !a.eof(); a.skip()) {
            const std::string key = a.currentKey();
            // Keys may repeat but not fall from one record to the next. The walk begins with an
            // empty key, which comes before the others.
            EXPECT_LE(store::compareKeys(previous, key), 0);
            previous = key;
            // "C2*#3" reads as the value C2, deleted, in record 3.
            out << QString::fromLatin1(a.getC(field)).trimmed() + (a.deleted() ? "*" : "") + "#" +
                       QString::number(a.recNo());
        }
        store::setDeletedHidden(true);
        return out;
    }

    QStringList texts() const { return m_boxes.texts(); }

    QTemporaryDir m_root;
    QString m_data;
    QString m_temporary;
    QByteArray m_oldTmp;
    QByteArray m_agencli;
    QByteArray m_agencliIndexes;
    std::vector<int> m_ended;
    // Declared after m_ended, which it writes to, so that the hook is destroyed before the vector.
    forms::ScopedEndProgramHook m_endHook{[this](int code) { m_ended.push_back(code); }};
    forms::ScriptedMessageBoxes m_boxes;
};

// This box closes a run even when some of the tables could not be treated, so it is expected after
// their messages.
const QString kDone = QStringLiteral("Reorganização dos arquivos concluída. O Sistema será finalizado.");

TEST_F(ReorganizaTest, WithoutPackingRebuildsTheIndexesAndKeepsTheHiddenRecords) {
    QFile::remove(data("recadoe1.NTX"));  // a lost index is made again
    reorganize(false);
    EXPECT_EQ(texts(), QStringList{kDone});
    EXPECT_EQ(m_ended, std::vector<int>{0});
    EXPECT_FALSE(forms::windowExists(kWindow));
    // The tables are closed by the time the program is asked to end, so the alias is no longer
    // found.
    EXPECT_EQ(store::workspace().find("agenda"), nullptr);
    EXPECT_EQ(environment::C_BASE, m_data);

    // The record numbers are those of the adding order, and C2 and C5 are still there with their
    // mark: the index was rebuilt and no record moved.
    EXPECT_EQ(walk("agenda.DBF", "agenda1.NTX", "un_nometel"),
              QStringList({"C1#2", "C2*#3", "C3#5", "C4#6", "C5*#4", "C6#1"}));
    EXPECT_EQ(walk("recado.DBF", "recado1.NTX", "recado"), QStringList({"M2*#2", "M3#3", "M1#1"}));
    EXPECT_EQ(walk("recadoen.DBF", "recadoe1.NTX", "recado"), QStringList({"E2#2", "E1#1"}));
    EXPECT_EQ(readAll(data("agencli.DBF")), m_agencli);
    EXPECT_EQ(readAll(data("agencli1.NTX")) + readAll(data("agencli2.NTX")), m_agencliIndexes);
}

// The records that remain close up without changing their sequence: C6 and C1 keep 1 and 2, C3
// moves from 5 to 3 and C4 from 6 to 4.
TEST_F(ReorganizaTest, PackingRemovesTheDeletedRecordsAndNumbersTheRestInTheirOldOrder) {
    reorganize(true);
    EXPECT_EQ(texts(), QStringList{kDone});
    EXPECT_EQ(m_ended, std::vector<int>{0});
    EXPECT_EQ(walk("agenda.DBF", "agenda1.NTX", "un_nometel"), QStringList({"C1#2", "C3#3", "C4#4", "C6#1"}));
    // M2 was record 2, so M3 moves up from 3 to 2; by date it still comes before M1.
    EXPECT_EQ(walk("recado.DBF", "recado1.NTX", "recado"), QStringList({"M3#2", "M1#1"}));
    // Nothing was deleted here, so the record numbers are the same as without packing.
    EXPECT_EQ(walk("recadoen.DBF", "recadoe1.NTX", "recado"), QStringList({"E2#2", "E1#1"}));
    // The appointments keep their deleted record and their index files.
    EXPECT_EQ(readAll(data("agencli.DBF")), m_agencli);
    EXPECT_EQ(readAll(data("agencli1.NTX")) + readAll(data("agencli2.NTX")), m_agencliIndexes);
    // Nothing is left aside in the data folder.
    EXPECT_EQ(QDir(m_data).entryList({"*.tmp"}, QDir::Files), QStringList());
}

TEST_F(ReorganizaTest, ATableOpenElsewhereIsReportedInUseAndTheOthersAreTreated) {
    const QByteArray recado = readAll(data("recado.DBF"));
    const QByteArray recadoIndex = readAll(data("recado1.NTX"));
    // An ASSERT inside the helper leaves only the helper; this wrapper makes the test stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(reorganizeWhileAnotherProgramHoldsTheMessages());
    // One table in use is reported and skipped, and the run goes on to its normal end.
    EXPECT_EQ(texts(),
              QStringList({QStringLiteral("Não foi possível abrir o arquivo \"Recado.DBF\". Verifique se o "
                                          "Programa Korvine não está em uso."),
                           kDone}));
    EXPECT_EQ(m_ended, std::vector<int>{0});
    // Neither the table nor its index may change, since the other program is still working with
    // them.
    EXPECT_EQ(readAll(data("recado.DBF")), recado);
    EXPECT_EQ(readAll(data("recado1.NTX")), recadoIndex);
    EXPECT_EQ(walk("agenda.DBF", "agenda1.NTX", "un_nometel"), QStringList({"C1#2", "C3#3", "C4#4", "C6#1"}));
    EXPECT_EQ(walk("recadoen.DBF", "recadoe1.NTX", "recado"), QStringList({"E2#2", "E1#1"}));
}

TEST_F(ReorganizaTest, MissingTablesAreReportedAndTheOthersAreTreated) {
    // The tables are closed before their files are removed, so that no work area still refers to
    // them.
    store::workspace().closeAll();
    QFile::remove(data("recado.DBF"));
    QFile::remove(data("agenda.DBF"));
    // Opening the remaining table once shows that it is sound before the run, so a failure below
    // comes from the reorganisation.
    ASSERT_TRUE(store::workspace().use("recadoen", storePath(data("recadoen.DBF")), store::OpenMode::Shared));
    store::workspace().closeAll();
    reorganize(true);
    // The messages follow the order of treatment, contacts before received messages, with the
    // closing box last.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("O Arquivo \"Agenda.DBF\" não foi encontrado."),
                                    QStringLiteral("O Arquivo \"Recado.DBF\" não foi encontrado."), kDone}));
    EXPECT_EQ(walk("recadoen.DBF", "recadoe1.NTX", "recado"), QStringList({"E2#2", "E1#1"}));
    // A missing table is reported, not replaced by an empty one.
    EXPECT_FALSE(QFile::exists(data("agenda.DBF")));
    EXPECT_FALSE(QFile::exists(data("recado.DBF")));
}

// Notes each box with whether a wait was on when it opened.
class BoxesAndWaits : public forms::MessageBoxHandler {
  public:
    forms::MsgResult answer(const forms::MessageRequest& request) override {
        // The mark becomes part of the text, so a box that opens too early makes the plain
        // comparison of the texts fail.
        seen.push_back(request.text + (forms::BusyWindows::active() ? " (during the wait)" : ""));
        // Gives the box its default answer, so the program goes on as if a person had pressed that
        // button.
        return forms::defaultAnswer(request);
    }
    QStringList seen;
};

TEST_F(ReorganizaTest, TheWorkRunsUnderAWaitThatDropsInputAndItsBoxesOpenAfterIt) {
    BoxesAndWaits boxes;
    // Takes the place of the fixture's recorder for this test, which is why the texts are read
    // from this handler afterwards.
    const forms::ScopedMessageBoxHandler handler(boxes);
    bool knocked = false;
    bool busy = false;
    bool waitCursor = false;
    QTimer knock;
    QObject::connect(&knock, &QTimer::timeout, [&] {
        // The timer fires again and again from the event loop; until the wait is on there is
        // nothing to test, so it tries again next time.
        if (!forms::BusyWindows::active()) {
            return;
        }
        // Stopped before the input is sent, because sending it may process events and run this
        // function a second time.
        knock.stop();
        knocked = true;
        busy = true;
        // overrideCursor() is null when no cursor is set, so that is asked before its shape.
        waitCursor = QApplication::overrideCursor() != nullptr &&
                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QWidget* w = forms::findWindow(kWindow);
        ASSERT_NE(w, nullptr);
        // Tries the ways a person could interfere: Escape, the shortcut, the mouse, the exit
        // button and closing from the desktop. If one got through, a second run or an early close
        // would show in the boxes, the exit codes or the tables.
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::keyClick(w, Qt::Key_R, Qt::AltModifier);
        auto* bar = forms::control<forms::ToolBar>(kWindow, QStringLiteral("barrareorganiza"));
        QTest::mouseClick(bar->button(QStringLiteral("botaoreorga")), Qt::LeftButton);
        bar->button(QStringLiteral("botaosaida"))->click();
        testing_support::desktopCloseRequest(w);
    });
    // Started before the window opens, as the call below does not return until the reorganisation
    // is over.
    knock.start(0);
    ASSERT_NO_FATAL_FAILURE(reorganizeWhileAnotherProgramHoldsTheMessages());
    EXPECT_TRUE(knocked) << "no wait during the work";
    EXPECT_TRUE(busy);
    EXPECT_TRUE(waitCursor);
    // Neither text carries the mark of the wait: the message about the table in use is held back
    // until the work is done.
    EXPECT_EQ(boxes.seen,
              QStringList({QStringLiteral("Não foi possível abrir o arquivo \"Recado.DBF\". Verifique se o "
                                          "Programa Korvine não está em uso."),
                           kDone}));
    EXPECT_EQ(m_ended, std::vector<int>{0});
    EXPECT_EQ(walk("agenda.DBF", "agenda1.NTX", "un_nometel"), QStringList({"C1#2", "C3#3", "C4#4", "C6#1"}));
    EXPECT_EQ(walk("recadoen.DBF", "recadoe1.NTX", "recado"), QStringList({"E2#2", "E1#1"}));
}

TEST_F(ReorganizaTest, RetornaClosesTheWindowAndLeavesTheTablesOpen) {
    QTimer::singleShot(0, [] {
        auto* bar = forms::control<forms::ToolBar>(kWindow, QStringLiteral("barrareorganiza"));
        ASSERT_NE(bar, nullptr);
        bar->button(QStringLiteral("botaosaida"))->click();
    });
    environment::WN_REORGANIZA();
    EXPECT_FALSE(forms::windowExists(kWindow));
    EXPECT_TRUE(m_ended.empty());
    EXPECT_TRUE(m_boxes.seen.empty());
    // Leaving by this button, unlike a reorganisation, keeps the work areas open for the program
    // that goes on.
    EXPECT_NE(store::workspace().find("agenda"), nullptr);
    EXPECT_NE(store::workspace().find("auxilia"), nullptr);
    // Without the window the reorganisation does nothing.
    environment::WN_PROCORGANIZA();
    // No window means no exit request and no closed table, so a stray call has no effect.
    EXPECT_TRUE(m_ended.empty());
    EXPECT_NE(store::workspace().find("agenda"), nullptr);
}

// A browse on the contacts, as the main window's, shown under the reorganisation.
class ReorganizaUnderABrowse : public ReorganizaTest {
  protected:
    void SetUp() override {
        // The tables have to be open first, because the browse reads from the alias "agenda".
        ReorganizaTest::SetUp();
        m_main = new QWidget;  // released with the other windows at the end of the reorganisation
        m_main->setObjectName(QStringLiteral("janelaagenda"));
        m_main->resize(800, 500);
        // The browse is a child of the main window and is deleted with it.
        m_browse = new forms::DataBrowse(m_main);
        m_browse->setColumns(
            {forms::BrowseColumn{QStringLiteral("Nome"), 300, Qt::AlignLeft, "un_nometel", {}, {}}});
        m_browse->setSource(std::make_unique<forms::WorkAreaSource>("agenda"));
        m_browse->setGeometry(0, 0, 700, 400);
        forms::setMainWindow(m_main);
        m_main->show();
        // Handles the pending show events now, so that the browse is on screen before the test
        // starts.
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The registration is taken back before the window is deleted, so it does not point to a
        // window that is gone.
        forms::setMainWindow(nullptr);
        // The reorganisation may already have released the window; the QPointer is null then, and
        // deleting null does nothing.
        delete m_main.data();
        // Last, because it closes the tables that the browse reads.
        ReorganizaTest::TearDown();
    }

    QPointer<QWidget> m_main;
    QPointer<forms::DataBrowse> m_browse;
    std::vector<QString> m_errors;
    // Collects the reported errors, so that a test can ask for none at all.
    forms::ScopedErrorHandler m_errorHandler{[this](const QString& e) { m_errors.push_back(e); }};
};

// The browse resized, hidden, shown and refreshed between every two steps of the packs and index
// builds reads nothing meanwhile: the tables come out as without it, with no error.
TEST_F(ReorganizaUnderABrowse, ItsBrowseDisturbedDuringTheWorkLeavesTheTablesRight) {
    // With a budget of zero the pump runs at each step and not just now and then, which gives the
    // disturbance the most chances.
    const forms::ScopedPumpBudget everyStep(std::chrono::milliseconds(0));
    int disturbed = 0;
    {
        // Lives in its own block so that the disturbance is over before the tables are checked;
        // its count is taken while it still exists.
        const testing_support::BrowseDisturbance disturbance(m_browse);
        reorganize(true);
        disturbed = disturbance.times();
    }
    // Without this a run in which the browse was hardly disturbed would pass and prove nothing.
    EXPECT_GE(disturbed, 3);
    // The text after << is built only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(m_errors.empty()) << m_errors.front().toStdString();
    EXPECT_EQ(texts(), QStringList{kDone});
    EXPECT_EQ(m_ended, std::vector<int>{0});
    EXPECT_EQ(walk("agenda.DBF", "agenda1.NTX", "un_nometel"), QStringList({"C1#2", "C3#3", "C4#4", "C6#1"}));
    EXPECT_EQ(walk("recado.DBF", "recado1.NTX", "recado"), QStringList({"M3#2", "M1#1"}));
}

// The contacts table is in use elsewhere: while its box is up the table is closed, and the window
// system resizes the main window. The browse keeps its rows; the program ends as after any
// reorganisation, with no error.
TEST_F(ReorganizaUnderABrowse, AResizeWhileTheContactsAreClosedForTheirBoxIsNoError) {
    // The same steps as for the messages table, but here it is the contacts, the table under the
    // browse, that is held elsewhere.
    store::workspace().closeAll();
    environment::dropTemporaryTable();
    const testing_support::TableHolder other(data("agenda.DBF"), store::OpenMode::Shared);
    ASSERT_TRUE(other.holding());
    ASSERT_TRUE(environment::ABRE_ARQ());
    // The work area was closed and opened again, so the browse is made to read its rows from the
    // new one.
    m_browse->refresh();
    class ResizingBoxes : public forms::MessageBoxHandler {
      public:
        explicit ResizingBoxes(forms::DataBrowse* browse) : m_browse(browse) {}
        forms::MsgResult answer(const forms::MessageRequest& request) override {
            seen << request.text;
            // What the window system does: the window resized and shown again.
            m_browse->window()->resize(m_browse->window()->size() + QSize(40, 60));
            // Hiding, showing and resizing the browse makes it lay itself out again while its
            // table is closed.
            m_browse->resize(m_browse->size() + QSize(40, 60));
            m_browse->hide();
            m_browse->show();
            // Delivers the resize and paint events now, while the box still counts as open; left
            // in the queue they would arrive after it.
            QCoreApplication::processEvents();
            return forms::defaultAnswer(request);
        }
        QStringList seen;

      private:
        forms::DataBrowse* m_browse;
    } boxes(m_browse);
    // The resizing happens inside the handler, so it has to be installed before the run starts.
    const forms::ScopedMessageBoxHandler installed(boxes);
    reorganize(true);
    EXPECT_TRUE(m_errors.empty()) << m_errors.front().toStdString();
    EXPECT_EQ(boxes.seen,
              QStringList({QStringLiteral("Não foi possível abrir o arquivo \"Agenda.DBF\". Verifique se o "
                                          "Programa Korvine não está em uso."),
                           kDone}));
    // The refused table does not change the end: the program still closes with exit code 0.
    EXPECT_EQ(m_ended, std::vector<int>{0});
}

}  // namespace

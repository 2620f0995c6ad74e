// Creating and opening the tables at start-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "environment/abre_arq.h"
#include "environment/cria_arq.h"
#include "environment/data_files.h"
#include "environment/table_layouts.h"
#include "forms/message_box.h"
#include "globals/globals.h"
#include "platform/clock.h"
#include "platform/temp_folder.h"
#include "store/workspace.h"
#include "support/table_holder.h"

namespace {

using environment::storePath;

// The order matters: CreatesOnlyTheMissingTables uses a name's position here as its index into
// environment::sharedTables(), so both lists must run in the same order.
const QStringList kTables{"agenda.DBF", "recado.DBF", "recadoen.DBF", "agencli.DBF"};
const QStringList kIndexes{"agenda1.NTX", "recado1.NTX", "recadoe1.NTX", "agencli1.NTX", "agencli2.NTX"};

// A file that cannot be opened gives empty bytes, just as an empty file does, so a caller that
// needs the file to exist must check that separately.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads the fields through a work area of its own, outside the shared workspace, so no alias is
// taken. A failed opening is recorded as a test failure, but the function still returns whatever
// fields the area has.
std::vector<store::FieldDef> fieldsOf(const QString& path) {
    store::WorkArea area;
    EXPECT_TRUE(area.open(storePath(path), store::OpenMode::Shared));
    return area.fields();
}

// Fields are compared by position, so the same fields in another order are a different layout.
// Names match whatever their case, while type, width and decimals must be equal. The size check
// comes first because the loop indexes both lists by the length of the first.
bool sameLayout(const std::vector<store::FieldDef>& a, const std::vector<store::FieldDef>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (QString::fromStdString(a[i].name).compare(QString::fromStdString(b[i].name),
                                                      Qt::CaseInsensitive) != 0 ||
            a[i].type != b[i].type || a[i].width != b[i].width || a[i].decimals != b[i].decimals) {
            return false;
        }
    }
    return true;
}

// A data folder under a start-up folder, a private temporary folder of the test's own, a fixed
// clock and scripted message boxes.
class TablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_start = m_root.filePath("start");
        m_data = m_start + "/ARQUIVO";
        // Only the start-up folder is made here. The data folder is left out so that a test can
        // begin without it and see CRIA_ARQ make it.
        QDir().mkpath(m_start);
        QDir().mkpath(m_root.filePath("tmp"));
        // The old value is kept for TearDown, since the variable belongs to the whole process and
        // would otherwise reach later tests.
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_root.filePath("tmp")));
        environment::C_GERAL = m_start;
        environment::C_DADOS = m_data;
        environment::W_ARQUIV1.clear();
        store::setDeletedHidden(true);
    }

    void TearDown() override {
        // Areas are closed while their files still exist; m_root is destroyed, and its folder
        // removed, only after TearDown.
        store::workspace().closeAll();
        environment::W_ARQUIV1.clear();
        // A null value means the variable was not set, so it is removed again rather than set to
        // an empty string.
        if (m_oldTmp.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", m_oldTmp);
        }
    }

    QString data(const QString& name) const { return m_data + "/" + name; }

    // Looks exactly one level down, in the subfolders of the private temporary folder, and gives
    // names as "subfolder/file". Files lying directly in that folder are not listed.
    QStringList temporaryFiles() const {
        QStringList found;
        QDir dir(platform::privateTempFolder());
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString& f : QDir(dir.filePath(sub)).entryList(QDir::Files)) {
                found << sub + "/" + f;
            }
        }
        return found;
    }

    // Appends one appointment through the open "agendar" area.
    void addAppointment(const char* date, const char* time, int situation, bool deleted = false) {
        ASSERT_TRUE(testing_support::appendAppointment(date, time, situation, deleted));
    }

    // Needs the "agenda" area open, so it is called between ABRE_ARQ and the closing of the
    // workspace. The asserts leave only this helper, not the test that called it.
    void addContact(const char* name) {
        store::WorkArea& a = store::workspace().get("agenda");
        ASSERT_TRUE(a.append());
        a.putC("un_nometel", name);
        a.commit();
        a.unlock();
    }

    // Fresh tables, opened once so that their indexes exist, then closed again.
    void prepareTables(const std::function<void()>& fill = {}) {
        // CRIA_ARQ makes the tables and ABRE_ARQ then builds their indexes, so the records added
        // by fill go into indexes that are already open.
        environment::CRIA_ARQ();
        ASSERT_TRUE(environment::ABRE_ARQ());
        if (fill) {
            fill();
        }
        // The search table is held exclusively while open, so it is closed before its file is
        // removed. Clearing the name leaves the test to start as if nothing had been opened.
        store::workspace().closeAll();
        QFile::remove(environment::W_ARQUIV1);
        environment::W_ARQUIV1.clear();
    }

    QTemporaryDir m_root;
    QString m_start;
    QString m_data;
    QByteArray m_oldTmp;
    forms::ScriptedMessageBoxes m_boxes;
    // This moment fixes two results: "today" is 20261216 for the choice of the first appointment,
    // and the temporary names carry 16122026 and 143005.
    platform::ManualClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(14, 30, 5))};
};

// --- CRIA_ARQ -------------------------------------------------------------------------------

struct CreationCase {
    const char* name;
    std::function<void(const QString& data)> before;  // prepares the data folder
    QStringList created;                              // tables expected new and empty
    QStringList untouched;                            // files expected byte for byte as before
};

// Each case starts from a removed data folder, prepares it, keeps the bytes of the files that must
// survive, and then runs CRIA_ARQ once. A table counts as present by its file name alone, so even
// a file that is not a table must be left as it was.
TEST_F(TablesTest, CreatesOnlyTheMissingTables) {
    const QString fixtures = QStringLiteral(KORVINE_SHARED_FIXTURES "/xbase/");
    const std::vector<CreationCase> cases{
        {"empty folder", [](const QString& d) { QDir().mkpath(d); }, kTables, {}},
        {"default folder missing", [](const QString&) {}, kTables, {}},
        {"partial: contacts and a stale index stay",
         [&](const QString& d) {
             QDir().mkpath(d);
             QFile::copy(fixtures + "agenda.DBF", d + "/agenda.DBF");
             QFile::copy(fixtures + "recado1.NTX", d + "/recado1.NTX");
         },
         {"recado.DBF", "recadoen.DBF", "agencli.DBF"},
         {"agenda.DBF", "recado1.NTX"}},
        {"foreign layouts are not examined",
         [](const QString& d) {
             QDir().mkpath(d);
             store::createTable(storePath(d + "/recado.DBF"), {{"X", store::FieldType::Character, 3, 0}});
             QFile f(d + "/agencli.DBF");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a table");
         },
         {"agenda.DBF", "recadoen.DBF"},
         {"recado.DBF", "agencli.DBF"}},
        {"names in another case are found",
         [&](const QString& d) {
             QDir().mkpath(d);
             QFile::copy(fixtures + "agenda.DBF", d + "/AGENDA.dbf");
         },
         {"recado.DBF", "recadoen.DBF", "agencli.DBF"},
         {"AGENDA.dbf"}},
    };
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_data).removeRecursively();
        c.before(m_data);
        // Taken after the case has prepared its folder and before CRIA_ARQ runs, so a later
        // difference can only come from CRIA_ARQ.
        std::map<QString, QByteArray> before;
        for (const QString& f : c.untouched) {
            before[f] = readAll(data(f));
        }

        environment::CRIA_ARQ();

        for (const QString& f : c.created) {
            ASSERT_TRUE(QFileInfo::exists(data(f))) << f.toStdString();
            const auto& table = environment::sharedTables()[static_cast<std::size_t>(kTables.indexOf(f))];
            EXPECT_TRUE(sameLayout(fieldsOf(data(f)), table.fields)) << f.toStdString();
            // Header, one descriptor per field, 0D 00, then the end-of-file mark.
            EXPECT_EQ(QFileInfo(data(f)).size(), static_cast<qint64>(32 + 32 * table.fields.size() + 2 + 1));
        }
        for (const QString& f : c.untouched) {
            EXPECT_EQ(readAll(data(f)), before[f]) << f.toStdString();
        }
        // CRIA_ARQ makes no index; that is left to ABRE_ARQ. The one index allowed is the stale
        // one the partial case put there.
        EXPECT_EQ(QDir(m_data).entryList({"*.NTX", "*.ntx"}, QDir::Files).size(),
                  c.untouched.contains("recado1.NTX") ? 1 : 0);
        // The total catches a duplicate as well: with AGENDA.dbf present, an added agenda.DBF
        // would make five files instead of four.
        EXPECT_EQ(QDir(m_data).entryList(QDir::Files).size(),
                  4 + (c.untouched.contains("recado1.NTX") ? 1 : 0));
        EXPECT_TRUE(m_boxes.seen.empty());
    }
}

TEST_F(TablesTest, LayoutsMatchTablesWrittenByAnotherProgram) {
    const QString fixtures = QStringLiteral(KORVINE_SHARED_FIXTURES "/xbase/");
    // Layouts are looked up by alias, not by file name, which is why agencli.DBF is compared with
    // "agendar" below.
    EXPECT_TRUE(sameLayout(fieldsOf(fixtures + "agenda.DBF"), environment::sharedTable("agenda").fields));
    EXPECT_TRUE(sameLayout(fieldsOf(fixtures + "recado.DBF"), environment::sharedTable("recado").fields));
    EXPECT_TRUE(sameLayout(fieldsOf(fixtures + "agencli.DBF"), environment::sharedTable("agendar").fields));
}

TEST_F(TablesTest, ConfiguredFolderThatIsMissingIsReportedNotCreated) {
    // Unlike the default ARQUIVO folder, which CRIA_ARQ makes when it is missing, a folder set
    // elsewhere must not be made. The blanks around the path show that they do not turn it into
    // some other folder in the message.
    environment::C_DADOS = "  " + m_root.filePath("share/dados") + "  ";
    environment::CRIA_ARQ();
    // The parent is checked, so a path made only in part would fail too.
    EXPECT_FALSE(QFileInfo::exists(m_root.filePath("share")));

    EXPECT_FALSE(environment::ABRE_ARQ());
    ASSERT_EQ(m_boxes.seen.size(), 1U);
    const QString text = m_boxes.seen[0].text;
    EXPECT_EQ(m_boxes.seen[0].icon, forms::MsgIcon::Information);
    EXPECT_TRUE(text.contains(m_root.filePath("share/dados"))) << text.toStdString();
    EXPECT_TRUE(text.contains(m_start + "/CONFIGDX.INI")) << text.toStdString();
    EXPECT_EQ(store::workspace().find("agenda"), nullptr);
    EXPECT_TRUE(environment::W_ARQUIV1.isEmpty());
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

// --- ABRE_ARQ -------------------------------------------------------------------------------

TEST_F(TablesTest, FirstOpeningBuildsTheIndexesAndLeavesEveryAreaAtItsEnd) {
    environment::CRIA_ARQ();
    ASSERT_TRUE(environment::ABRE_ARQ());
    EXPECT_TRUE(m_boxes.seen.empty());
    for (const QString& f : kIndexes) {
        EXPECT_TRUE(QFileInfo::exists(data(f))) << f.toStdString();
    }
    // The tables are new and have no records, so each area stands at its end, with its first index
    // in control.
    for (const char* alias : {"agenda", "recado", "recadoen", "agendar"}) {
        store::WorkArea& a = store::workspace().get(alias);
        EXPECT_EQ(a.mode(), store::OpenMode::Shared) << alias;
        EXPECT_EQ(a.order(), 1) << alias;
        EXPECT_TRUE(a.eof()) << alias;
    }
    store::WorkArea& agendar = store::workspace().get("agendar");
    agendar.setOrder(2);  // the second index is open as order 2
    EXPECT_EQ(agendar.order(), 2);

    // The private search table: a new file named by date, time and counter, held exclusively.
    store::WorkArea& auxilia = store::workspace().get("auxilia");
    EXPECT_EQ(auxilia.mode(), store::OpenMode::Exclusive);
    EXPECT_EQ(auxilia.recCount(), 0U);
    EXPECT_TRUE(sameLayout(auxilia.fields(), environment::auxiliaFields()));
    // The name reads as ag, 16122026 for the date, 143005 for the time and 001 for the counter,
    // inside a folder that carries the same date.
    EXPECT_EQ(environment::W_ARQUIV1,
              platform::privateTempFolder() + "/DORIX16122026/ag16122026143005001.TMP");
    EXPECT_TRUE(QFileInfo::exists(environment::W_ARQUIV1));

    EXPECT_TRUE(environment::FECHA_ARQ());
    for (const char* alias : {"agenda", "auxilia", "recado", "recadoen", "agendar"}) {
        EXPECT_EQ(store::workspace().find(alias), nullptr) << alias;
    }
}

TEST_F(TablesTest, ContactsStartOnTheFirstNameAndPresentIndexesAreNotRebuilt) {
    prepareTables([&] {
        addContact("MARIA");
        addContact("ANTONIO");
        addContact("JOSE");
    });
    // A contact added behind the index's back: the index is outdated but present.
    {
        // No index is set on this area, so the new record reaches the table but not agenda1.NTX.
        store::WorkArea raw;
        ASSERT_TRUE(raw.open(storePath(data("agenda.DBF")), store::OpenMode::Shared));
        ASSERT_TRUE(raw.append());
        raw.putC("un_nometel", "AAA FORA DO INDICE");
        raw.commit();
        raw.unlock();
    }
    const QByteArray index = readAll(data("agenda1.NTX"));

    ASSERT_TRUE(environment::ABRE_ARQ());
    EXPECT_EQ(readAll(data("agenda1.NTX")), index);
    store::WorkArea& agenda = store::workspace().get("agenda");
    // The added name would sort before ANTONIO, so a rebuilt index would start on it. ANTONIO also
    // shows that the index order is used, since MARIA was appended first.
    EXPECT_EQ(agenda.getC("un_nometel").substr(0, 7), "ANTONIO");
}

struct AppointmentCase {
    const char* name;
    std::vector<std::tuple<const char*, const char*, bool>> appointments;  // date, time, deleted
    const char* expectDate;                                                // nullptr: end of table
    const char* expectTime;
};

TEST_F(TablesTest, AppointmentsStartOnTheFirstOfTodayOrLater) {
    // The area must land on the first appointment dated 20261216 or later, in date and time order
    // whatever the order of entry. When there is none it falls back to the last one, as with
    // 20261215 17:00, and an empty table stays at its end.
    const std::vector<AppointmentCase> cases{
        {"none", {}, nullptr, nullptr},
        {"only before today",
         {{"20261210", "09:00", false}, {"20261215", "17:00", false}, {"20261201", "08:00", false}},
         "20261215",
         "17:00"},
        {"today 08:00 and tomorrow",
         {{"20261217", "10:00", false}, {"20261216", "08:00", false}, {"20261215", "23:59", false}},
         "20261216",
         "08:00"},
        {"a deleted one today is passed over",
         {{"20261216", "07:00", true}, {"20261216", "09:30", false}},
         "20261216",
         "09:30"},
        {"only empty dates: the last of them", {{"", "10:00", false}, {"", "11:00", false}}, "", "11:00"},
    };
    for (const AppointmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps the appointments of the one before out of the search.
        QDir(m_data).removeRecursively();
        QDir().mkpath(m_data);
        prepareTables([&] {
            for (const auto& [date, time, deleted] : c.appointments) {
                addAppointment(date, time, 1, deleted);
            }
        });
        // The position is checked on a second opening, when the records and their indexes are
        // already there.
        ASSERT_TRUE(environment::ABRE_ARQ());
        store::WorkArea& agendar = store::workspace().get("agendar");
        if (c.expectDate == nullptr) {
            EXPECT_TRUE(agendar.eof());
        } else {
            ASSERT_FALSE(agendar.eof());
            EXPECT_EQ(agendar.getD("data"), c.expectDate);
            EXPECT_EQ(agendar.getC("hora"), c.expectTime);
        }
        store::workspace().closeAll();
    }
}

using Holder = testing_support::TableHolder;

// openedBefore follows the order in which ABRE_ARQ opens the tables: those ahead of the held one
// are expected to be open still after the failure.
struct HeldCase {
    const char* table;
    const char* message;
    std::vector<const char*> openedBefore;
};

TEST_F(TablesTest, TableHeldExclusivelyElsewhereStopsTheOpeningAndLeavesNoTemporaryTable) {
    const std::vector<HeldCase> cases{
        {"agenda.DBF", "Não foi possível abrir o arquivo de Agenda.", {}},
        {"recado.DBF", "Não foi possível abrir o arquivo de Recados.", {"agenda"}},
        {"recadoen.DBF", "Não foi possível abrir o arquivo de Recados Entregues.", {"agenda", "recado"}},
        {"agencli.DBF",
         "Não foi possível abrir o arquivo de Agendamentos e Ligações.",
         {"agenda", "recado", "recadoen"}},
    };
    prepareTables();
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.table);
        // The recorder serves all the cases, so it is emptied for the count of one box to hold in
        // each.
        m_boxes.seen.clear();
        // The table stays held until the end of this pass of the loop, and so throughout ABRE_ARQ.
        Holder holder(data(c.table));
        ASSERT_TRUE(holder.holding());

        EXPECT_FALSE(environment::ABRE_ARQ());
        ASSERT_EQ(m_boxes.seen.size(), 1U);
        EXPECT_EQ(m_boxes.seen[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(m_boxes.seen[0].title, environment::C_ABREVPROG);
        for (const char* alias : {"agenda", "recado", "recadoen", "agendar", "auxilia"}) {
            // Compared as strings, because comparing the const char pointers would compare
            // addresses. "auxilia" is in no openedBefore list, so it must be closed in every case.
            const bool expectOpen =
                std::find_if(c.openedBefore.begin(), c.openedBefore.end(),
                             [&](const char* a) { return std::string(a) == alias; }) != c.openedBefore.end();
            EXPECT_EQ(store::workspace().find(alias) != nullptr, expectOpen) << alias;
        }
        EXPECT_TRUE(environment::W_ARQUIV1.isEmpty());
        EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(", ").toStdString();
        // ABRE_ARQ leaves the earlier tables open when it fails, so they are closed here before
        // the next case.
        store::workspace().closeAll();
    }
}

TEST_F(TablesTest, UnrecoverableErrorAfterTheTemporaryTableErasesIt) {
    environment::CRIA_ARQ();
    QDir().mkpath(data("recado1.NTX"));  // present, so used, but not an index file
    // A broken index raises StoreError instead of showing a message box, yet the temporary table
    // must be gone and its name cleared, just as when a table is held.
    EXPECT_THROW(environment::ABRE_ARQ(), store::StoreError);
    EXPECT_TRUE(m_boxes.seen.empty());
    EXPECT_TRUE(environment::W_ARQUIV1.isEmpty());
    EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(", ").toStdString();
}

TEST_F(TablesTest, TemporaryNameTakenMeanwhileGivesTheNextOne) {
    environment::CRIA_ARQ();
    // Another file appears under the name chosen, between the choice and the creation.
    const QString folder = platform::privateTempFolder() + "/DORIX16122026";
    // The folder is made beforehand because the name function below creates a file in it.
    QDir().mkpath(folder);
    const QString taken = folder + "/ag16122026143005001.TMP";
    int calls = 0;
    // The first call creates the file and only then returns its name, so the creation that follows
    // finds the name taken. The second call returns a free one, and two calls are therefore the
    // exact number expected.
    std::optional<environment::ScopedTemporaryNames> names(std::in_place, [&] {
        ++calls;
        if (calls == 1) {
            QFile f(taken);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("someone else's");
            return taken;
        }
        return folder + "/ag16122026143005002.TMP";
    });
    const bool opened = environment::ABRE_ARQ();
    // The replacement ends before the assert, which may leave the test early.
    names.reset();
    ASSERT_TRUE(opened);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(environment::W_ARQUIV1, folder + "/ag16122026143005002.TMP");
    EXPECT_EQ(readAll(taken), QByteArray("someone else's"));
}

}  // namespace

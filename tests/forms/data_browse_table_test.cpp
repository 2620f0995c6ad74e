// The browse over real tables through the work-area source.
#include <gtest/gtest.h>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "forms/busy.h"
#include "forms/data_browse.h"
#include "forms/guarded.h"
#include "forms/work_area_source.h"
#include "store/work_area.h"
#include "store/workspace.h"

namespace {

using forms::BrowseColumn;
using forms::DataBrowse;
using store::RecNo;
using store::WorkArea;

class BrowseOverTable : public ::testing::Test {
  protected:
    // Builds the table with six records and its name index, then the browse on top. Both switches
    // set here belong to the whole program, not to this fixture.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        store::setDeletedHidden(true);
        forms::setBrowseSynchronized(true);
        table = dir.filePath(QStringLiteral("agenda.DBF")).toStdString();
        index = dir.filePath(QStringLiteral("agenda1.NTX")).toStdString();
        store::createTable(table, {{"NOME", store::FieldType::Character, 20, 0},
                                   {"FONE", store::FieldType::Character, 10, 0},
                                   {"NASC", store::FieldType::Date, 8, 0},
                                   {"COD", store::FieldType::Numeric, 5, 0}});
        // Opened shared, because elsewhere() opens the same file a second time while this area
        // still has it.
        area = workspace.use("agenda", table, store::OpenMode::Shared);
        ASSERT_NE(area, nullptr);
        // Records 1..6 out of name order; "\xC9" is É.
        const char* names[] = {"PAULO", "ANA", "\xC9RICA", "CARLOS", "BEATRIZ", "ZECA"};
        int i = 0;
        // The phone uses i before it is raised and the code after: PAULO is record 1 with phone
        // 1000 and code 1, ANA is record 2 with phone 1001 and code 2. The code therefore equals
        // the record number.
        for (const char* n : names) {
            ASSERT_TRUE(area->append());
            area->putC("NOME", n);
            area->putC("FONE", std::to_string(1000 + i));
            area->putD("NASC", "19800215");
            area->putN("COD", ++i);
            area->commit();
        }
        // The locks have to go, or the second work area could not lock a record to change it.
        area->unlock();
        area->createIndex(index, "NOME");
        // Puts the area on ANA, record 2, the first in name order; the browse opens on the area's
        // current record.
        area->goTop();
        browse = std::make_unique<DataBrowse>();
        browse->setColumns({BrowseColumn{QStringLiteral("Nome"), 200, Qt::AlignLeft, "nome", {}, {}},
                            BrowseColumn{QStringLiteral("Fone"), 100, Qt::AlignLeft, "fone", {}, {}},
                            BrowseColumn{QStringLiteral("Nasc"), 100, Qt::AlignLeft, "nasc", {}, {}},
                            BrowseColumn{QStringLiteral("Cod"), 60, Qt::AlignRight, "cod", {}, {}}});
        browse->resize(500, 400);
        browse->show();
        // The source is given the alias and the workspace, not the work area itself, so a table
        // closed and opened again under the same alias can be found again.
        browse->setSource(std::make_unique<forms::WorkAreaSource>("agenda", workspace));
    }
    void TearDown() override {
        // The browse goes first, while the workspace its source works on is still there.
        browse.reset();
        store::setDeletedHidden(false);
    }
    // Reads the rows the browse holds, not the table, so it also shows when the browse is behind.
    // The fields are padded with blanks to their width, hence the trim.
    QStringList names() const {
        QStringList out;
        for (int r = 0; r < browse->rowCount(); ++r) {
            out << browse->cellText(r, 0).trimmed();
        }
        return out;
    }
    // Another workstation's change: a second work area on the same files.
    void elsewhere(RecNo recno, const std::function<void(WorkArea&)>& change) {
        WorkArea other;
        ASSERT_TRUE(other.open(table, store::OpenMode::Shared));
        // The index is opened along with the table, so a changed name also moves in the index file
        // that the browse reads by.
        other.setIndex({index});
        other.goTo(recno);
        // A failed ASSERT leaves only this helper, not the test that called it; the failure is
        // still recorded.
        ASSERT_TRUE(other.lockRecord());
        change(other);
        other.commit();
        other.unlock();
    }

    // Declared first and so destroyed last: the files are removed only after the browse and the
    // workspace are gone.
    QTemporaryDir dir;
    std::string table;
    std::string index;
    store::Workspace workspace;
    WorkArea* area = nullptr;
    std::unique_ptr<DataBrowse> browse;
};

TEST_F(BrowseOverTable, ShowsTheRowsInIndexOrderWithFieldTexts) {
    // The index compares bytes, and 0xC9 is greater than the byte of Z, 0x5A, so ÉRICA comes last.
    EXPECT_EQ(names(), (QStringList{"ANA", "BEATRIZ", "CARLOS", "PAULO", "ZECA", QStringLiteral("ÉRICA")}));
    EXPECT_EQ(browse->value(), 2u);
    EXPECT_EQ(browse->cellText(0, 1), QStringLiteral("1001      ")) << "stored text, blanks kept";
    EXPECT_EQ(browse->cellText(0, 2), QStringLiteral("15/02/1980"));
    EXPECT_EQ(browse->cellText(0, 3), QStringLiteral("2"));
}

TEST_F(BrowseOverTable, KeysAndSetValueMoveTheWorkArea) {
    // From ANA, record 2, the first Down goes to BEATRIZ, record 5, and the second to CARLOS,
    // record 4.
    QTest::keyClick(browse.get(), Qt::Key_Down);
    QTest::keyClick(browse.get(), Qt::Key_Down);
    EXPECT_EQ(browse->value(), 4u);  // CARLOS
    EXPECT_EQ(area->recNo(), 4u);
    QTest::keyClick(browse.get(), Qt::Key_End);
    EXPECT_EQ(browse->value(), 3u);
    // The work area gives the stored Windows-1252 bytes, not Unicode, so the name is compared with
    // the single byte C9.
    EXPECT_EQ(area->getC("NOME").substr(0, 5), "\xC9RICA");
    browse->setValue(1);
    EXPECT_EQ(area->recNo(), 1u);
    // PAULO is fourth in name order, and rows count from 0.
    EXPECT_EQ(browse->highlightedRow(), 3);
}

TEST_F(BrowseOverTable, RefreshShowsAnotherWorkstationsChangeAndDeletion) {
    browse->setValue(4);                                        // CARLOS
    elsewhere(1, [](WorkArea& a) { a.putC("FONE", "9999"); });  // PAULO
    elsewhere(4, [](WorkArea& a) { a.markDeleted(); });
    // The deletion is already in the file; the browse still shows its old rows because it has not
    // been asked to read again.
    EXPECT_TRUE(names().contains(QStringLiteral("CARLOS")));

    browse->refresh();
    EXPECT_EQ(names(), (QStringList{"ANA", "BEATRIZ", "PAULO", "ZECA", QStringLiteral("ÉRICA")}));
    // With CARLOS gone the next name is PAULO, record 1, the same record whose phone was changed,
    // so the next check also covers the new text.
    EXPECT_EQ(browse->value(), 1u) << "the highlight moves to the next contact";
    EXPECT_EQ(browse->cellText(browse->highlightedRow(), 1).trimmed(), QStringLiteral("9999"));
    EXPECT_EQ(area->recNo(), 1u);
}

TEST_F(BrowseOverTable, TablesClosedAndOpenedAgainUnderTheBrowseArePagedAndRefreshed) {
    browse->setValue(4);  // CARLOS
    // This ends the work area that the fixture's pointer refers to, so area must not be used until
    // it is set again below.
    workspace.closeAll();
    elsewhere(5, [](WorkArea& a) { a.putC("NOME", "ALICE"); });  // BEATRIZ, while nothing is open here
    area = workspace.use("agenda", table, store::OpenMode::Shared);
    ASSERT_NE(area, nullptr);
    // The newly opened area needs its index again, or its rows would not come in name order.
    area->setIndex({index});
    area->goTo(4);

    browse->refresh();
    EXPECT_EQ(names(), (QStringList{"ALICE", "ANA", "CARLOS", "PAULO", "ZECA", QStringLiteral("ÉRICA")}));
    EXPECT_EQ(browse->value(), 4u);
    QTest::keyClick(browse.get(), Qt::Key_End);
    EXPECT_EQ(browse->value(), 3u);  // ÉRICA
    EXPECT_EQ(area->recNo(), 3u);
    QTest::keyClick(browse.get(), Qt::Key_PageUp);
    QTest::keyClick(browse.get(), Qt::Key_Home);
    EXPECT_EQ(browse->value(), 5u);  // ALICE
}

TEST_F(BrowseOverTable, ATableClosedUnderTheBrowseIsAStoreErrorNamingItsAlias) {
    workspace.closeAll();
    // Caught by hand because the message is checked as well as the type.
    try {
        browse->refresh();
        FAIL() << "no error";
    } catch (const store::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("agenda"), std::string::npos) << e.what();
    }
}

TEST_F(BrowseOverTable, KeysAndTheScrollBarOverAClosedTableGoToTheErrorHandler) {
    std::vector<QString> errors;
    // Key and scroll bar events come from Qt, and an exception must not travel through its event
    // delivery; such errors are collected here instead.
    const forms::ScopedErrorHandler handler([&](const QString& error) { errors.push_back(error); });
    workspace.closeAll();
    QTest::keyClick(browse.get(), Qt::Key_Down);
    browse->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // One error at least for the key and one for the scroll bar; a single action may report more
    // than once.
    ASSERT_GE(errors.size(), 2u);
    for (const QString& error : errors) {
        EXPECT_TRUE(error.contains(QStringLiteral("agenda"))) << error.toStdString();
    }
}

TEST_F(BrowseOverTable, RefreshShowsARenameAtItsNewPlace) {
    elsewhere(6, [](WorkArea& a) { a.putC("NOME", "AARAO"); });  // ZECA
    browse->refresh();
    EXPECT_EQ(names(), (QStringList{"AARAO", "ANA", "BEATRIZ", "CARLOS", "PAULO", QStringLiteral("ÉRICA")}));
}

TEST_F(BrowseOverTable, WithoutSynchronisationTheWorkAreaStaysPut) {
    forms::setBrowseSynchronized(false);
    // Parks the area on BEATRIZ; the End, the new value and the refresh must then move only the
    // browse.
    area->goTo(5);
    QTest::keyClick(browse.get(), Qt::Key_End);
    browse->setValue(6);
    browse->refresh();
    EXPECT_EQ(area->recNo(), 5u);
    // The switch outlives the test, so it is put back.
    forms::setBrowseSynchronized(true);
}

TEST_F(BrowseOverTable, EmptiedTableLeavesNoRowsAndValueZero) {
    for (RecNo r = 1; r <= 6; ++r) {
        elsewhere(r, [](WorkArea& a) { a.markDeleted(); });
    }
    browse->refresh();
    EXPECT_EQ(browse->rowCount(), 0);
    EXPECT_EQ(browse->value(), 0u);
    // Deleted records are hidden, so the area finds no record to stand on and is at the end of the
    // file.
    EXPECT_TRUE(area->eof());
}

// A wait's work may be walking the table the browse shows: during the wait a resize, a refresh and a
// new value leave the table where the work has it and the rows as they were; once the wait is over
// the browse reads them again, on the value asked, and the table follows it.
TEST_F(BrowseOverTable, DuringAWaitItLeavesTheTableToTheWaitsWorkAndCatchesUpAfterwards) {
    browse->setValue(2);  // ANA
    const QStringList before = names();
    {
        const forms::BusyWindows busy;
        area->goTo(6);  // where the wait's work is
        // Room for only about three rows, where six were shown. Hiding and showing again adds the
        // further events on which a browse might read.
        browse->resize(500, browse->rowHeight() * 3 + 40);
        browse->hide();
        browse->show();
        browse->refresh();
        browse->setValue(4);  // CARLOS
        // Delivers what the resize and the show left in the queue, while the wait is still on.
        QCoreApplication::processEvents();
        EXPECT_EQ(area->recNo(), 6u);
        EXPECT_EQ(names(), before);
        // The value asked for is kept back: ANA stays highlighted until the wait is over.
        EXPECT_EQ(browse->value(), 2u);
    }
    // Catching up happens in the event loop after the wait's end, not in the destructor of busy.
    QTest::qWait(20);
    EXPECT_EQ(browse->value(), 4u);
    EXPECT_LE(browse->rowCount(), browse->pageRows());
    EXPECT_EQ(browse->cellText(browse->highlightedRow(), 0).trimmed(), QStringLiteral("CARLOS"));
    EXPECT_EQ(area->recNo(), 4u) << "synchronised once the wait is over";
}

// The window system resizes a browse whose table is closed (the reorganisation closes every table
// under the main window): the rows stay as they were, with no error; a refresh reads the table once
// it is open again.
TEST_F(BrowseOverTable, AResizeWhileItsTableIsClosedKeepsTheRowsWithoutAnError) {
    std::vector<QString> errors;
    const forms::ScopedErrorHandler handler([&](const QString& error) { errors.push_back(error); });
    const QStringList before = names();
    workspace.close("agenda");
    // A smaller height changes the number of rows on a page, for which the browse would normally
    // go to its table.
    browse->resize(500, browse->rowHeight() * 3 + 40);
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(names(), before);

    area = workspace.use("agenda", table, store::OpenMode::Shared);
    ASSERT_NE(area, nullptr);
    area->setIndex({index});
    area->setOrder(1);
    // The resize above did not adapt the rows, so this refresh has to use the new page size as
    // well as the reopened table.
    browse->refresh();
    EXPECT_LE(browse->rowCount(), browse->pageRows());
    EXPECT_EQ(browse->cellText(0, 0).trimmed(), QStringLiteral("ANA"));
}

}  // namespace

/*
 * A DataBrowse is driven by keys, mouse, wheel and scroll bar over a fake source held in memory,
 * whose records, position and read counters the tests can see and change. A test first makes a
 * source with newSource and then a browse with make, which hands the source over; open does both.
 * Places are counted in name order and translated to record numbers by the fake, so the
 * expectations do not depend on how the records are numbered. The number of rows on a page depends
 * on the font, so it is measured and the expectations are written in terms of it.
 */
#include "forms/data_browse.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "fake_row_source.h"

namespace {

using forms::BrowseColumn;
using forms::DataBrowse;

class DataBrowseTest : public ::testing::Test {
  protected:
    void open(int count) {
        newSource(makeRecords(count));
        make();
    }
    // Keeps a plain pointer beside the owning one, so the tests can still reach the source after
    // the browse has taken it.
    void newSource(std::vector<FakeRowSource::Record> records) {
        owned = std::make_unique<FakeRowSource>(std::move(records));
        source = owned.get();
    }
    // Needs a fresh newSource before it, because the source is moved away at the end. A second
    // call replaces the browse and with it the source the old one owned.
    void make() {
        browse = std::make_unique<DataBrowse>();
        browse->setColumns({BrowseColumn{QStringLiteral("Nome"), 200, Qt::AlignLeft, "NOME", {}, {}},
                            BrowseColumn{QStringLiteral("Fone"), 120, Qt::AlignRight, "FONE", {}, {}}});
        browse->resize(400, 300);
        browse->show();
        // Measured before the source is set, since it depends on the height and not on the rows.
        // The tests click row 4 and use tables of three records as short ones, hence at least five
        // rows.
        page = browse->pageRows();
        ASSERT_GE(page, 5);
        browse->setSource(std::move(owned));
    }
    void key(Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(browse.get(), k);
        }
    }
    // Name-order place of the highlighted record.
    std::size_t place() const { return source->positionOf.at(browse->value()); }
    // In viewport coordinates, as the mouse events need them; the x of 50 lies in the first
    // column, which is 200 wide.
    QPoint rowCentre(int row) const {
        return QPoint(50, row * browse->rowHeight() + browse->rowHeight() / 2);
    }

    // The switch is shared by the whole program, so it is set before and after the test, whatever
    // the test did to it.
    void SetUp() override { forms::setBrowseSynchronized(true); }
    void TearDown() override { forms::setBrowseSynchronized(true); }

    std::unique_ptr<FakeRowSource> owned;  // until the browse takes it
    FakeRowSource* source = nullptr;       // owned by the browse once it is set
    std::unique_ptr<DataBrowse> browse;
    int page = 0;
};

TEST_F(DataBrowseTest, OpensOnTheSourcesCurrentRecordInOrder) {
    open(100);
    ASSERT_EQ(browse->rowCount(), page);
    EXPECT_EQ(browse->value(), source->at(0));
    EXPECT_EQ(browse->highlightedRow(), 0);
    for (int r = 0; r < page; ++r) {
        EXPECT_EQ(browse->rowRecNo(r), source->at(static_cast<std::size_t>(r)));
    }
    EXPECT_EQ(browse->cellText(0, 0), QStringLiteral("NAME000001"));
    EXPECT_EQ(browse->cellText(0, 1), QStringLiteral("555-100"));

    // Created on a record in the middle: that record stands in the middle of the page.
    newSource(makeRecords(100));
    // The browse takes its first highlight from where the source stands, so the source is moved
    // before make.
    source->goTo(source->at(50));
    make();
    EXPECT_EQ(browse->value(), source->at(50));
    // With a page of 11 rows this is row 5, with 10 rows row 4: of two middle rows the upper one.
    EXPECT_EQ(browse->highlightedRow(), (page - 1) / 2);
}

TEST_F(DataBrowseTest, EmptySourceHasNoRowsAndValueZero) {
    open(0);
    EXPECT_EQ(browse->rowCount(), 0);
    EXPECT_EQ(browse->value(), 0u);
    // With no record to go to, none of these keys may move or fail; the value 0 stands for no
    // record.
    for (auto k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home}) {
        key(k);
    }
    EXPECT_EQ(browse->value(), 0u);
    QTest::mouseDClick(browse->viewport(), Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ(browse->value(), 0u);
}

TEST_F(DataBrowseTest, KeysMoveTheHighlightAndScrollAtTheEdges) {
    open(100);
    key(Qt::Key_Down, 3);
    EXPECT_EQ(place(), 3u);
    EXPECT_EQ(browse->highlightedRow(), 3);

    key(Qt::Key_Down, page);  // past the page's last row: the page scrolls one row at a time
    EXPECT_EQ(place(), static_cast<std::size_t>(3 + page));
    // The highlight is at place 3 + page on the last row, so the top row is at 3 + page - (page -
    // 1) = 4.
    EXPECT_EQ(browse->highlightedRow(), page - 1);
    EXPECT_EQ(browse->rowRecNo(0), source->at(4));

    key(Qt::Key_PageUp);  // first to the page's top row, then a page up
    EXPECT_EQ(browse->highlightedRow(), 0);
    EXPECT_EQ(place(), 4u);
    // The highlight is on the top row at place 4, less than a page from the start, so this stops
    // at the first record.
    key(Qt::Key_PageUp);
    EXPECT_EQ(place(), 0u);
    key(Qt::Key_Up);
    EXPECT_EQ(place(), 0u);

    // From the top row the first PageDown only goes to the page's last row. The next moves by page
    // - 1, so one row stays in view: with 10 rows the places are 9 and then 18.
    key(Qt::Key_PageDown);
    EXPECT_EQ(place(), static_cast<std::size_t>(page - 1));
    key(Qt::Key_PageDown);
    EXPECT_EQ(place(), static_cast<std::size_t>(2 * (page - 1)));
    EXPECT_EQ(browse->highlightedRow(), page - 1);

    key(Qt::Key_End);
    EXPECT_EQ(place(), 99u);
    EXPECT_EQ(browse->highlightedRow(), page - 1);
    EXPECT_EQ(browse->rowCount(), page);
    key(Qt::Key_Down);
    key(Qt::Key_PageDown);
    EXPECT_EQ(place(), 99u);
    key(Qt::Key_Home);
    EXPECT_EQ(place(), 0u);
    EXPECT_EQ(browse->rowRecNo(0), source->at(0));
}

TEST_F(DataBrowseTest, HiddenRecordsAreSkipped) {
    auto records = makeRecords(30);
    newSource(records);
    // Record numbers start at 1 and the vector at 0, hence the - 1.
    source->records[source->at(1) - 1].deleted = true;
    source->records[source->at(2) - 1].deleted = true;
    // Done after the deletions, so the source settles by what is now shown.
    source->goTop();
    make();
    EXPECT_EQ(browse->rowRecNo(1), source->at(3));
    key(Qt::Key_Down);
    // Places go on counting hidden records, so the row after place 0 is at place 3, not 1.
    EXPECT_EQ(place(), 3u);
    // Setting a hidden record gives the next shown one.
    browse->setValue(source->at(1));
    EXPECT_EQ(place(), 3u);
}

struct CentreCase {
    const char* name;
    int count;
    std::size_t target;    // place in name order
    const char* expected;  // where its row lands: "middle", "own" (its place), "bottom"
};

class DataBrowseCentre : public DataBrowseTest, public ::testing::WithParamInterface<CentreCase> {};

// The middle is only possible with enough records on both sides. Near an end the page stops at
// that end and the record takes the row that follows from it.
TEST_P(DataBrowseCentre, SetValueHighlightsTheRecordAboutInTheMiddle) {
    const auto& c = GetParam();
    open(c.count);
    browse->setValue(source->at(c.target));
    EXPECT_EQ(browse->value(), source->at(c.target));
    const std::string where = c.expected;
    if (where == "middle") {
        EXPECT_EQ(browse->highlightedRow(), (page - 1) / 2);
    } else if (where == "own") {
        EXPECT_EQ(browse->highlightedRow(), static_cast<int>(c.target));
    } else {
        // The page ends with the last record. With 10 rows and 1000 records, place 997 lands on
        // row 10 - 1000 + 997 = 7 and place 999 on row 9.
        EXPECT_EQ(browse->highlightedRow(), page - c.count + static_cast<int>(c.target));
    }
    EXPECT_EQ(browse->rowCount(), std::min(page, c.count));
    EXPECT_EQ(source->recNo(), browse->value()) << "synchronised";
}

// Second is too near the start to be centred, and ShortTable has fewer records than a page has
// rows, so in both the row equals the place.
INSTANTIATE_TEST_SUITE_P(
    Places, DataBrowseCentre,
    ::testing::Values(CentreCase{"Middle", 1000, 500, "middle"}, CentreCase{"Second", 1000, 1, "own"},
                      CentreCase{"First", 1000, 0, "own"}, CentreCase{"Last", 1000, 999, "bottom"},
                      CentreCase{"NearTheEnd", 1000, 997, "bottom"}, CentreCase{"ShortTable", 3, 2, "own"}),
    [](const ::testing::TestParamInfo<CentreCase>& p) { return std::string(p.param.name); });

TEST_F(DataBrowseTest, SetValueOutsideTheTableClearsTheHighlight) {
    open(20);
    browse->setValue(source->at(5));
    browse->setValue(9999);
    EXPECT_EQ(browse->value(), 0u);
    EXPECT_EQ(browse->highlightedRow(), -1);
    // A value that finds no record also brings the page back to the top, away from the record
    // shown before.
    EXPECT_EQ(browse->rowRecNo(0), source->at(0));
    browse->setValue(0);
    EXPECT_EQ(browse->value(), 0u);
    key(Qt::Key_Down);  // the first key highlights the first row
    EXPECT_EQ(place(), 0u);
}

TEST_F(DataBrowseTest, SynchronisationMovesTheSourceOnlyWhenOn) {
    open(50);
    key(Qt::Key_Down, 2);
    EXPECT_EQ(source->recNo(), source->at(2));
    // The page has not scrolled, so row 4 is also place 4.
    QTest::mouseClick(browse->viewport(), Qt::LeftButton, {}, rowCentre(4));
    EXPECT_EQ(place(), 4u);
    EXPECT_EQ(source->recNo(), source->at(4));

    forms::setBrowseSynchronized(false);
    // The source is put far from the highlight, so that a step of the browse that moves the source
    // and does not bring it back shows at once.
    source->goTo(source->at(40));
    key(Qt::Key_Down);
    key(Qt::Key_PageDown);
    browse->refresh();
    EXPECT_EQ(source->recNo(), source->at(40)) << "left where it was";
    EXPECT_NE(browse->value(), source->at(40));
}

TEST_F(DataBrowseTest, ValueChangedSignalsOnlyRealChanges) {
    open(30);
    // Connected after opening, so the first highlight is not counted. Down and Up make two
    // changes; the second Up and the refresh leave the value as it was.
    QSignalSpy spy(browse.get(), &DataBrowse::valueChanged);
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    key(Qt::Key_Up);  // already on the first row
    browse->refresh();
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(DataBrowseTest, RefreshShowsChangedAndDeletedRows) {
    open(40);
    browse->setValue(source->at(10));
    const int row = browse->highlightedRow();
    // Noted before the deletion, as the record that should inherit the highlight.
    const store::RecNo below = source->at(11);

    // Another workstation renames a visible row and deletes the highlighted one.
    source->records[source->at(12) - 1].phone = QStringLiteral("CHANGED");
    source->records[source->at(10) - 1].deleted = true;
    // Place 12 stands two rows below place 10. Once that row is gone it moves up by one, which is
    // why the later check looks at row + 1.
    EXPECT_NE(browse->cellText(row + 2, 1), QStringLiteral("CHANGED")) << "nothing read before refresh";

    browse->refresh();
    // The source has to be told to read again too, or it could go on giving the old record.
    EXPECT_GE(source->rereads, 1);
    EXPECT_EQ(browse->value(), below) << "the highlight goes to the next row";
    // The next record moves up into the freed row, so the highlight stays at the same height on
    // the screen.
    EXPECT_EQ(browse->highlightedRow(), row);
    EXPECT_EQ(browse->cellText(row + 1, 1), QStringLiteral("CHANGED"));
    for (int r = 0; r < browse->rowCount(); ++r) {
        EXPECT_NE(browse->rowRecNo(r), source->at(10));
    }
    EXPECT_EQ(source->recNo(), below);

    // The last record deleted while highlighted: the highlight goes to the one before.
    key(Qt::Key_End);
    // No row follows the last one, so the highlight has to go back instead of on.
    source->records[source->at(39) - 1].deleted = true;
    browse->refresh();
    EXPECT_EQ(place(), 38u);
    EXPECT_EQ(browse->rowRecNo(browse->rowCount() - 1), source->at(38));

    // Everything gone.
    for (auto& r : source->records) {
        r.deleted = true;
    }
    browse->refresh();
    EXPECT_EQ(browse->rowCount(), 0);
    EXPECT_EQ(browse->value(), 0u);
}

TEST_F(DataBrowseTest, RefreshShowsRowsAddedToAnEmptySource) {
    open(0);
    source->records = makeRecords(3);
    // The records were replaced directly, so the fake has to work out its order again before the
    // browse asks for it.
    source->reindex();
    browse->refresh();
    EXPECT_EQ(browse->rowCount(), 3);
}

TEST_F(DataBrowseTest, DoubleClickAndEnterRunTheirActionsOnTheHighlightedRow) {
    open(20);
    store::RecNo clicked = 0;
    int enters = 0;
    // The action reads the value itself, so it also shows that the highlight reached the clicked
    // row before the action ran.
    browse->setDoubleClickAction([&] { clicked = browse->value(); });
    browse->setEnterAction([&] {
        ++enters;
        // The source must already stand on the highlighted record, since an Enter action would
        // work on the current record.
        EXPECT_EQ(source->recNo(), browse->value());
    });
    QTest::mouseDClick(browse->viewport(), Qt::LeftButton, {}, rowCentre(3));
    EXPECT_EQ(clicked, source->at(3));
    // Below the last row nothing happens.
    browse->resize(400, 1000);
    clicked = 0;
    // The window was made taller so that there is empty space under the 20 rows; a click there
    // must not fall back to the last row.
    QTest::mouseDClick(browse->viewport(), Qt::LeftButton, {}, rowCentre(browse->rowCount() + 2));
    EXPECT_EQ(clicked, 0u);

    key(Qt::Key_Return);
    key(Qt::Key_Enter);
    EXPECT_EQ(enters, 2);
}

TEST_F(DataBrowseTest, WheelScrollsThePageWithoutMovingTheHighlight) {
    open(100);
    const store::RecNo before = browse->value();
    // One wheel notch is 120 units and Qt scrolls three lines for it by default, so -240 moves the
    // page down by 6 rows.
    QWheelEvent down(QPointF(50, 50), browse->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                     QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(browse->viewport(), &down);
    EXPECT_EQ(browse->rowRecNo(0), source->at(6));
    EXPECT_EQ(browse->value(), before);
    // The record keeps the highlight but is out of view; -1 says that no shown row has it, while
    // the value is unchanged.
    EXPECT_EQ(browse->highlightedRow(), -1);
    // A key brings the highlighted record back into view before moving.
    key(Qt::Key_Down);
    // The move starts from the highlighted record at place 0, not from the row that the wheel
    // brought to the top.
    EXPECT_EQ(place(), 1u);
    EXPECT_GE(browse->highlightedRow(), 0);
}

TEST_F(DataBrowseTest, ScrollBarIsApproximateAndDrivesThePage) {
    open(1000);
    QScrollBar* bar = browse->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    // The bar counts the top row, so its largest value is the one that has the last record at the
    // bottom.
    EXPECT_EQ(bar->maximum(), 1000 - page);
    key(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    browse->setValue(source->at(500));
    // Place 500 stands in the middle row, so the top is (page - 1) / 2 places earlier. The bar
    // only estimates positions, hence the margin of 5.
    EXPECT_NEAR(bar->value(), 500 - (page - 1) / 2, 5);

    // triggerAction moves the bar as a person would, and the page has to follow.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(browse->rowRecNo(0), source->at(0));
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(browse->rowRecNo(0), source->at(1));
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(browse->rowRecNo(browse->rowCount() - 1), source->at(999));
    EXPECT_EQ(browse->value(), source->at(500)) << "the scroll bar leaves the highlight alone";
}

TEST_F(DataBrowseTest, ReadsOnlyTheRowsItShows) {
    open(100000);
    const long perRow = 2;  // two field columns
    // Opening may cost two pages of field reads at most: with 10 rows 2 * 10 * 2 = 40, whatever
    // the size of the table.
    EXPECT_LE(source->reads, 2 * page * perRow) << "opening";
    source->reads = 0;
    for (int i = 0; i < 20; ++i) {
        key(Qt::Key_PageDown);
    }
    // Twenty steps may read a page each, plus one page to spare; reading from the start of the
    // table would go far beyond that.
    EXPECT_LE(source->reads, 21L * page * perRow) << "paging";
    source->reads = 0;
    browse->refresh();
    key(Qt::Key_End);
    browse->setValue(source->at(50000));
    // Three actions with one page each and a fourth to spare. Even the jump to the middle of
    // 100000 records may not read the rows on the way.
    EXPECT_LE(source->reads, 4L * page * perRow) << "refresh, end, set value";
}

TEST_F(DataBrowseTest, ComputedColumnsAndRowColours) {
    newSource(makeRecords(10));
    browse = std::make_unique<DataBrowse>();
    // Captured by the functions below as a plain pointer; the browse owns both the source and
    // those functions, so the source is there when the browse calls them.
    FakeRowSource* src = source;
    browse->setColumns({BrowseColumn{QStringLiteral("Nome"), 200, Qt::AlignLeft, "NOME", {}, {}},
                        BrowseColumn{QStringLiteral("Tam"),
                                     60,
                                     Qt::AlignRight,
                                     {},
                                     [src] { return QString::number(src->fieldText("NOME").size()); },
                                     {}}});
    // The function looks at the source's current record, so it relies on the browse standing on
    // the row whose colours it asks for.
    browse->setRowColors([src]() -> forms::RowColors {
        if (src->recNo() % 2 == 0) {
            return {Qt::white, QColor(0, 0, 255)};
        }
        return {};
    });
    browse->resize(400, 300);
    browse->show();
    browse->setSource(std::move(owned));
    // The name NAME000003 has ten characters; the field is left empty in this column, so the text
    // comes from the function.
    EXPECT_EQ(browse->cellText(2, 1), QStringLiteral("10"));
    int blueRow = -1;
    // Row 0 is left out because it has the highlight, whose colours would hide the row's own.
    for (int r = 1; r < browse->rowCount(); ++r) {
        if (browse->rowRecNo(r) % 2 == 0) {
            blueRow = r;
            break;
        }
    }
    ASSERT_GT(blueRow, 0);
    const QImage image = browse->viewport()->grab().toImage();
    const int y = blueRow * browse->rowHeight() + browse->rowHeight() / 2;
    // At x = 150 the point is in the 200 wide name column but to the right of its short text, so
    // it shows the background.
    EXPECT_EQ(image.pixelColor(150, y), QColor(0, 0, 255));
    EXPECT_NE(image.pixelColor(150, (blueRow == 1 ? 2 : 1) * browse->rowHeight() + 3), QColor(0, 0, 255));
}

TEST_F(DataBrowseTest, GrowingTheWindowFillsMoreRows) {
    open(100);
    key(Qt::Key_Down, 2);
    browse->resize(400, 600);
    EXPECT_EQ(browse->rowCount(), browse->pageRows());
    // The first page count was taken at height 300, so more rows must have been read for the new
    // space, without moving the highlight.
    EXPECT_GT(browse->rowCount(), page);
    EXPECT_EQ(place(), 2u);
}

}  // namespace

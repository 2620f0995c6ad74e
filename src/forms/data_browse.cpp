/*
 * Shows one page of a record source as rows and moves a highlight through it. The page is a copy
 * in m_rows, read by fill() and the scrolling methods; painting uses that copy and does not touch
 * the source. m_value is the record number of the highlight, 0 for none, and may lie outside the
 * page. Steps that move the source run inside an Operation, which afterwards puts the source where
 * callers expect it and reports a changed highlight. While a wait is on, reading is put off to
 * catchUp().
 */
#include "forms/data_browse.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "forms/busy.h"
#include "forms/focus_marks.h"
#include "forms/guarded.h"

namespace forms {
namespace {

// One switch for all browses: whether the source is left on the highlighted record after a step,
// or on the record it had before.
bool g_synchronized = true;
constexpr int kPadding = 3;
const QColor kGridColor(0xC8, 0xC8, 0xC8);

}  // namespace

void setBrowseSynchronized(bool on) {
    g_synchronized = on;
}
bool browseSynchronized() {
    return g_synchronized;
}

// The column headers above the rows; clicking them does nothing.
class DataBrowse::Header : public QWidget {
  public:
    explicit Header(DataBrowse* browse) : QWidget(browse), m_browse(browse) {}

    int preferredHeight() const { return fontMetrics().height() + 8; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Starts as far left as the cells in DataBrowse::paintEvent(), so the headers stay above
        // their columns when scrolled sideways.
        int x = -m_browse->horizontalScrollBar()->value();
        const auto& columns = m_browse->m_columns;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            QStyleOptionHeader opt;
            opt.initFrom(this);
            opt.rect = QRect(x, 0, columns[i].width, height());
            opt.text = columns[i].header;
            opt.textAlignment = columns[i].alignment | Qt::AlignVCenter;
            opt.section = static_cast<int>(i);
            opt.orientation = Qt::Horizontal;
            opt.position = columns.size() == 1       ? QStyleOptionHeader::OnlyOneSection
                           : i == 0                  ? QStyleOptionHeader::Beginning
                           : i + 1 == columns.size() ? QStyleOptionHeader::End
                                                     : QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
            x += columns[i].width;
        }
        // Fills what the columns leave free on the right.
        if (x < width()) {
            QStyleOptionHeader opt;
            opt.initFrom(this);
            opt.rect = QRect(x, 0, width() - x, height());
            opt.section = -1;
            style()->drawControl(QStyle::CE_HeaderEmptyArea, &opt, &p, this);
        }
    }

  private:
    DataBrowse* m_browse;
};

// Brackets every public step: the source's record is put back (or, synchronised, on the
// highlighted record) once, at the end of the outermost step, and the view is brought up to date.
class DataBrowse::Operation {
  public:
    explicit Operation(DataBrowse* browse) : m_browse(browse), m_oldValue(browse->m_value) {
        // Steps can nest, as when a refresh runs inside another step. m_busy counts the depth, and
        // just the outermost step, which finds 0, notes the source's record.
        if (browse->m_busy++ == 0 && browse->m_source != nullptr) {
            m_saved = browse->m_source->recNo();
        }
    }
    ~Operation() {
        if (--m_browse->m_busy != 0) {
            return;
        }
        // The source may fail here too (a closed table, a wait for a lock given up for the end of
        // the program): reported once, never thrown out of a destructor.
        try {
            if (RowSource* src = m_browse->m_source.get()) {
                // Must come before the goTo() below: working out the thumb's position can itself
                // move the source.
                m_browse->updateScrollBars();
                if (browseSynchronized()) {
                    src->goTo(m_browse->m_value);  // no highlight: end of table
                } else {
                    src->goTo(m_saved);
                }
            }
        } catch (...) {
            // If the step is already being left through an exception, that one goes on to its
            // handler and this second one is dropped.
            if (std::uncaught_exceptions() == 0) {
                reportError(std::current_exception());
            }
        }
        m_browse->viewport()->update();
        m_browse->m_header->update();
        // Compared with the value at the start of the outermost step, so a step that moves the
        // highlight several times signals once, and one that ends where it began does not signal.
        if (m_browse->m_value != m_oldValue) {
            emit m_browse->valueChanged(m_browse->m_value);
        }
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

  private:
    DataBrowse* m_browse;
    store::RecNo m_oldValue;
    store::RecNo m_saved = 0;
};

DataBrowse::DataBrowse(QWidget* parent) : QAbstractScrollArea(parent), m_header(new Header(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The margin leaves a strip above the viewport, where resizeEvent() places the header.
    setViewportMargins(0, m_header->preferredHeight(), 0, 0);
    // Qt emits actionTriggered once the slider position has changed but before the value follows,
    // so the handler reads sliderPosition(). The rows are moved from here, not from
    // scrollContentsBy().
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { guarded([this, action] { onScrollAction(action); })(); });
}

DataBrowse::~DataBrowse() = default;

void DataBrowse::setColumns(std::vector<BrowseColumn> columns) {
    m_columns = std::move(columns);
    refresh();
}

void DataBrowse::setRowColors(std::function<RowColors()> colors) {
    m_colors = std::move(colors);
    refresh();
}

void DataBrowse::setGridLines(bool on) {
    m_grid = on;
    viewport()->update();
}

void DataBrowse::setSource(std::unique_ptr<RowSource> source) {
    // The old rows and highlight belong to the old source; its record numbers mean nothing in the
    // new one.
    m_rows.clear();
    m_value = 0;
    m_source = std::move(source);
    if (m_source == nullptr) {
        viewport()->update();
        return;
    }
    // The view stays empty until the wait is over; catchUp() then reads the first page, or the
    // page of a record set meanwhile through setValue().
    if (deferredForWait()) {
        viewport()->update();
        return;
    }
    Operation op(this);
    // A new source starts with the highlight on the record it stands on.
    setValueInternal(m_source->recNo());
}

bool DataBrowse::event(QEvent* event) {
    bool handled = false;
    // Reading a source can throw from within an event; guarded() stops that here, and handled then
    // stays false.
    guarded([&] { handled = QAbstractScrollArea::event(event); })();
    return handled;
}

bool DataBrowse::viewportEvent(QEvent* event) {
    bool handled = false;
    // Mouse, wheel and paint events of the viewport arrive by this way, not through event(), and
    // need the same guard.
    guarded([&] { handled = QAbstractScrollArea::viewportEvent(event); })();
    return handled;
}

void DataBrowse::setDoubleClickAction(std::function<void()> action) {
    m_doubleClick = userAction(this, std::move(action));
}

void DataBrowse::setEnterAction(std::function<void()> action) {
    m_enter = userAction(this, std::move(action));
}

// One height for all rows, set by the tallest font in use, so that rowAt() and painting can work
// by plain multiplication and division.
int DataBrowse::rowHeight() const {
    int h = fontMetrics().height();
    for (const auto& c : m_columns) {
        if (c.font) {
            h = std::max(h, QFontMetrics(*c.font).height());
        }
    }
    return h + 4;
}

int DataBrowse::pageRows() const {
    // A row cut off at the bottom does not count: 410 pixels with rows of 20 make 20 rows. At
    // least 1, so a tiny or not yet laid out browse still has a page.
    return std::max(1, viewport()->height() / rowHeight());
}

store::RecNo DataBrowse::rowRecNo(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].recno : 0;
}

QString DataBrowse::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    const auto& texts = m_rows[static_cast<std::size_t>(row)].texts;
    return column >= 0 && column < texts.size() ? texts.at(column) : QString();
}

// -1 means either no highlight or one that has been scrolled off the page; m_value tells the two
// apart.
int DataBrowse::highlightedRow() const {
    if (m_value == 0) {
        return -1;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].recno == m_value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int DataBrowse::columnsWidth() const {
    int w = 0;
    for (const auto& c : m_columns) {
        w += c.width;
    }
    return w;
}

// Reads the record the source stands on. The computed columns and the colours take no argument and
// are asked at this moment, so the source must be positioned first.
DataBrowse::Row DataBrowse::readRow() const {
    Row row;
    row.recno = m_source->recNo();
    row.texts.reserve(static_cast<qsizetype>(m_columns.size()));
    for (const auto& c : m_columns) {
        row.texts.append(c.compute ? c.compute() : m_source->fieldText(c.field));
    }
    if (m_colors) {
        row.colors = m_colors();
    }
    return row;
}

// Moves off a hidden record to the next shown one, or to the last one when nothing shown follows.
// False means there is no record to show, and the callers must not read a row then.
bool DataBrowse::settleOnVisible() {
    RowSource& src = *m_source;
    if (src.eof()) {
        return false;
    }
    if (!src.hidden()) {
        return true;
    }
    src.skip(1);
    if (!src.eof() && !src.hidden()) {
        return true;
    }
    src.goBottom();
    return !src.eof() && !src.hidden();
}

// Reads the page with the anchor (the source's current, shown record) on anchorRow, or higher
// when the source ends before the page does.
void DataBrowse::fill(store::RecNo anchor, int anchorRow) {
    RowSource& src = *m_source;
    const auto page = static_cast<std::size_t>(pageRows());
    // above is gathered going backwards, nearest row first, and turned round at the end.
    std::vector<Row> above;
    std::vector<Row> below;
    m_atTop = false;
    m_atBottom = false;
    below.push_back(readRow());
    // With a page of 10, anchorRow 4 and two records before the anchor, above ends with 2 rows and
    // the top is noted; below then takes 8, and the anchor stands on row 2.
    for (int i = 0; i < anchorRow && above.size() + 1 < page; ++i) {
        src.skip(-1);
        if (src.bof()) {
            m_atTop = true;
            break;
        }
        above.push_back(readRow());
    }
    // The walk upwards has moved the source; the walk downwards must start from the anchor again.
    src.goTo(anchor);
    while (above.size() + below.size() < page) {
        src.skip(1);
        if (src.eof()) {
            m_atBottom = true;
            break;
        }
        below.push_back(readRow());
    }
    // The source ended before the page was full, so rows are added above. With a page of 10 and
    // the anchor the last record on row 4, above grows from 4 to 9 and the anchor ends on row 9.
    if (above.size() + below.size() < page && !m_atTop) {
        // The last entry of above is the topmost row read so far.
        src.goTo(above.empty() ? anchor : above.back().recno);
        while (above.size() + below.size() < page) {
            src.skip(-1);
            if (src.bof()) {
                m_atTop = true;
                break;
            }
            above.push_back(readRow());
        }
    }
    m_rows.assign(std::make_move_iterator(above.rbegin()), std::make_move_iterator(above.rend()));
    m_rows.insert(m_rows.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
}

void DataBrowse::fillFromTop() {
    m_rows.clear();
    m_source->goTop();
    if (!settleOnVisible()) {
        // No record to show: both ends are reached and the page stays empty.
        m_atTop = m_atBottom = true;
        return;
    }
    fill(m_source->recNo(), 0);
    // With anchorRow 0 a full page is read without looking above it, so fill() would leave this
    // unset.
    m_atTop = true;
}

void DataBrowse::fillFromBottom() {
    m_rows.clear();
    m_source->goBottom();
    // goBottom() can land on a hidden record; the one before it is tried, and if that fails too,
    // the page is read from the top.
    if (!m_source->eof() && m_source->hidden()) {
        m_source->skip(-1);
    }
    if (m_source->eof() || m_source->hidden()) {
        fillFromTop();
        return;
    }
    fill(m_source->recNo(), pageRows() - 1);
    // A page that fills exactly at the last record never meets the end in fill(), so it is noted
    // here.
    m_atBottom = true;
}

void DataBrowse::setValue(store::RecNo recno) {
    if (m_source != nullptr && deferredForWait()) {
        // Just the latest value is kept; an earlier one set during the same wait is replaced.
        m_deferredValue = recno;
        return;
    }
    Operation op(this);
    setValueInternal(recno);
}

void DataBrowse::setValueInternal(store::RecNo recno) {
    if (m_source == nullptr) {
        m_value = 0;
        return;
    }
    if (recno != 0) {
        m_source->goTo(recno);
    }
    // Number 0, or a record with nothing to show in its place, leaves no highlight and shows the
    // first page.
    if (recno == 0 || !settleOnVisible()) {
        m_value = 0;
        fillFromTop();
        return;
    }
    // May differ from recno: a hidden record has given way to a neighbour.
    m_value = m_source->recNo();
    // Puts the record in the middle: row 4 of a page of 10, row 5 of a page of 11.
    fill(m_value, (pageRows() - 1) / 2);
}

void DataBrowse::refresh() {
    if (m_source == nullptr || deferredForWait()) {
        viewport()->update();
        return;
    }
    Operation op(this);
    const int row = highlightedRow();
    if (m_rows.empty()) {
        fillFromTop();
        return;
    }
    const bool highlighted = row >= 0;
    // The highlighted record keeps its row on the screen. If it is not on the page, the first row
    // is held in place instead, so a refresh does not jump back to a highlight scrolled away.
    const store::RecNo anchor = highlighted ? m_value : m_rows.front().recno;
    m_source->goTo(anchor);
    m_source->reread();
    if (!settleOnVisible()) {
        fillFromTop();
        if (highlighted) {
            m_value = m_rows.empty() ? 0 : m_rows.front().recno;
        }
        return;
    }
    // The record may have become hidden; the highlight then follows to the record shown in its
    // place.
    if (highlighted) {
        m_value = m_source->recNo();
    }
    fill(m_source->recNo(), highlighted ? row : 0);
}

// Brings the highlight onto the page; false when there is nothing more to do for the key.
bool DataBrowse::ensureValueOnPage() {
    if (m_rows.empty()) {
        return false;
    }
    // Without a highlight, the first key press just lights the top row and moves no further.
    if (m_value == 0) {
        m_value = m_rows.front().recno;
        return false;
    }
    // The highlight was scrolled off the page: the page around it is read before the key moves it.
    if (highlightedRow() < 0) {
        setValueInternal(m_value);
    }
    return highlightedRow() >= 0;
}

// Takes steps of 1 or -1. Inside the page just the highlight moves and nothing is read; past an
// edge one row is read there and the row at the other end dropped, unless the page was not yet
// full.
void DataBrowse::moveBy(int step) {
    if (!ensureValueOnPage()) {
        return;
    }
    RowSource& src = *m_source;
    const int row = highlightedRow();
    const int next = row + step;
    if (next >= 0 && next < rowCount()) {
        m_value = m_rows[static_cast<std::size_t>(next)].recno;
        return;
    }
    const auto page = static_cast<std::size_t>(pageRows());
    if (step > 0) {
        src.goTo(m_rows.back().recno);
        src.skip(1);
        if (src.eof()) {
            // Already on the last record: the highlight and the page stay as they are.
            m_atBottom = true;
            return;
        }
        m_rows.push_back(readRow());
        if (m_rows.size() > page) {
            m_rows.erase(m_rows.begin());
            m_atTop = false;
        }
        m_value = m_rows.back().recno;
    } else {
        src.goTo(m_rows.front().recno);
        src.skip(-1);
        if (src.bof()) {
            m_atTop = true;
            return;
        }
        m_rows.insert(m_rows.begin(), readRow());
        if (m_rows.size() > page) {
            m_rows.pop_back();
            m_atBottom = false;
        }
        m_value = m_rows.front().recno;
    }
}

void DataBrowse::pageDown() {
    if (!ensureValueOnPage()) {
        return;
    }
    // The first press goes to the last row of the page; a press made there turns the page.
    if (highlightedRow() + 1 < rowCount()) {
        m_value = m_rows.back().recno;
        return;
    }
    // One row less than a page, so the old last row stays in sight as the first: records 1 to 10
    // become 10 to 19, with the highlight on 19.
    scrollRows(pageRows() - 1);
    m_value = m_rows.back().recno;
}

void DataBrowse::pageUp() {
    if (!ensureValueOnPage()) {
        return;
    }
    if (highlightedRow() > 0) {
        m_value = m_rows.front().recno;
        return;
    }
    scrollRows(-(pageRows() - 1));
    m_value = m_rows.front().recno;
}

// Moves the page down for positive rows, up for negative, and leaves m_value alone, so the
// highlight can leave the page. The scroll stops where the source ends: with 3 records left below,
// a call for 9 moves the page by 3.
void DataBrowse::scrollRows(int rows) {
    if (m_rows.empty() || rows == 0) {
        return;
    }
    RowSource& src = *m_source;
    const auto page = static_cast<std::size_t>(pageRows());
    if (rows > 0) {
        src.goTo(m_rows.back().recno);
        for (int i = 0; i < rows; ++i) {
            src.skip(1);
            if (src.eof()) {
                m_atBottom = true;
                break;
            }
            m_rows.push_back(readRow());
        }
        if (m_rows.size() > page) {
            // Trimmed after the reading, so a scroll cut short drops no more rows than were added
            // and the page stays full.
            m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(m_rows.size() - page));
            m_atTop = false;
        }
    } else {
        src.goTo(m_rows.front().recno);
        for (int i = 0; i < -rows; ++i) {
            src.skip(-1);
            if (src.bof()) {
                m_atTop = true;
                break;
            }
            m_rows.insert(m_rows.begin(), readRow());
        }
        if (m_rows.size() > page) {
            m_rows.resize(page);
            m_atBottom = false;
        }
    }
}

void DataBrowse::updateScrollBars() {
    QScrollBar* bar = verticalScrollBar();
    // The bar is being brought into line with rows already read; its signals would tell the scroll
    // area of a scroll that nobody asked for.
    const QSignalBlocker block(bar);
    const int page = pageRows();
    const auto size = static_cast<long long>(m_source != nullptr ? m_source->sizeHint() : 0);
    // The bar counts rows that can stand first: 500 records with a page of 20 give 0 to 480. The
    // cap keeps a huge size within an int.
    const int max = static_cast<int>(std::clamp<long long>(size - page, 0, 1'000'000'000));
    int pos = 0;
    // The two ends are taken from the flags, not from the relative position, so the thumb touches
    // an end when the page does.
    if (m_rows.empty() || m_atTop || max == 0) {
        pos = 0;
    } else if (m_atBottom) {
        pos = max;
    } else {
        m_source->goTo(m_rows.front().recno);
        const double rel = m_source->relativePosition();
        const double rows = static_cast<double>(std::max<long long>(size - 1, 1));
        // Halfway through 500 records, 0.5 * 499 rounds to 250. The limits of 1 and max - 1 keep
        // the thumb off both ends while there may be more to scroll to.
        pos = std::clamp(static_cast<int>(std::lround(rel * rows)), 1, std::max(1, max - 1));
    }
    bar->setRange(0, max);
    bar->setPageStep(page);
    bar->setSingleStep(1);
    // While the person holds the thumb it stays under the mouse; a computed position would pull it
    // away.
    if (!bar->isSliderDown()) {
        bar->setSliderPosition(pos);
        bar->setValue(pos);
    }

    QScrollBar* hbar = horizontalScrollBar();
    hbar->setRange(0, std::max(0, columnsWidth() - viewport()->width()));
    hbar->setPageStep(viewport()->width());
    hbar->setSingleStep(20);
}

void DataBrowse::onScrollAction(int action) {
    if (m_source == nullptr) {
        return;
    }
    // The cases below move the page and not the highlight, so valueChanged is not emitted for
    // them.
    Operation op(this);
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            scrollRows(1);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            scrollRows(-1);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            scrollRows(pageRows() - 1);
            break;
        case QAbstractSlider::SliderPageStepSub:
            scrollRows(-(pageRows() - 1));
            break;
        case QAbstractSlider::SliderToMinimum:
            fillFromTop();
            break;
        case QAbstractSlider::SliderToMaximum:
            fillFromBottom();
            break;
        case QAbstractSlider::SliderMove: {
            QScrollBar* bar = verticalScrollBar();
            const int pos = bar->sliderPosition();
            if (pos <= bar->minimum()) {
                fillFromTop();
            } else if (pos >= bar->maximum()) {
                fillFromBottom();
            } else {
                // Position 120 of 480 asks the source for the place a quarter of the way through;
                // the record found there becomes the first row.
                m_source->goRelative(static_cast<double>(pos) / bar->maximum());
                if (settleOnVisible()) {
                    fill(m_source->recNo(), 0);
                }
            }
            break;
        }
        default:
            break;
    }
}

// Sideways scrolling needs just a repaint, since painting subtracts the bar's value. Vertical
// movement is ignored because the rows have already been read anew by onScrollAction().
void DataBrowse::scrollContentsBy(int dx, int /*dy*/) {
    if (dx != 0) {
        viewport()->update();
        m_header->update();
    }
}

void DataBrowse::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const QRect vp = viewport()->geometry();
    m_header->setGeometry(vp.x(), vp.y() - m_header->preferredHeight(), vp.width(),
                          m_header->preferredHeight());
    // A table closed meanwhile (the reorganisation) is read at the next refresh.
    if (m_source == nullptr || !m_source->available() || deferredForWait()) {
        return;
    }
    Operation op(this);
    // A full page of the right size needs no reading, as when just the width changed; op still
    // adjusts the scroll bars as it ends.
    if (m_rows.empty() || static_cast<int>(m_rows.size()) == pageRows()) {
        if (m_rows.empty()) {
            fillFromTop();
        }
        return;
    }
    const int row = highlightedRow();
    m_source->goTo(row >= 0 ? m_value : m_rows.front().recno);
    if (settleOnVisible()) {
        // The highlighted row keeps its place if it still fits: row 15 becomes row 9 when the page
        // shrinks to 10.
        fill(m_source->recNo(), row >= 0 ? std::min(row, pageRows() - 1) : 0);
    }
}

// True when a wait is on, and the caller must then leave the source alone. However many calls are
// put off during the wait, m_catchUpDue lets one catch-up be queued.
bool DataBrowse::deferredForWait() {
    if (!BusyWindows::active()) {
        return false;
    }
    if (!m_catchUpDue) {
        m_catchUpDue = true;
        // The browse may be destroyed before the wait ends; the QPointer is null then and nothing
        // runs.
        BusyWindows::whenIdle([browse = QPointer<DataBrowse>(this)] {
            if (browse != nullptr) {
                browse->catchUp();
            }
        });
    }
    return true;
}

void DataBrowse::catchUp() {
    // Cleared first, so that a wait begun again by now can queue another catch-up.
    m_catchUpDue = false;
    if (m_source == nullptr || !m_source->available()) {
        return;
    }
    // An optional, because 0 is a value of its own here: it asks for no highlight, while an empty
    // one asks for a plain refresh.
    if (const std::optional<store::RecNo> value = std::exchange(m_deferredValue, std::nullopt)) {
        setValue(*value);
    } else {
        refresh();
    }
}

void DataBrowse::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_header->setFont(font());
        // The header's height follows the font, and so does the number of rows on a page, hence
        // the new read.
        setViewportMargins(0, m_header->preferredHeight(), 0, 0);
        refresh();
    }
}

// The rows show whether the browse has the keyboard (the lit row's colours and the focus mark).
void DataBrowse::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void DataBrowse::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

int DataBrowse::rowAt(int y) const {
    const int row = y / rowHeight();
    // The test of y is needed: -5 / 20 is 0 in C++, which would name the first row for a point
    // above it.
    return y >= 0 && row < rowCount() ? row : -1;
}

// Draws from m_rows alone, so the browse can be repainted during a wait or while its table is
// closed.
void DataBrowse::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(viewport());
    const int rh = rowHeight();
    const int dx = horizontalScrollBar()->value();
    // Where the last column ends. Row colours and grid lines stop there; the highlight runs across
    // the whole viewport.
    const int right = std::max(columnsWidth() - dx, 0);
    const QPalette& pal = palette();
    const auto group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    for (int i = 0; i < rowCount(); ++i) {
        const Row& row = m_rows[static_cast<std::size_t>(i)];
        const QRect line(0, i * rh, viewport()->width(), rh);
        // The highlight's colours replace the row's own, so a lit row looks the same whatever its
        // record.
        const bool lit = row.recno == m_value;
        QColor text = pal.color(group, QPalette::Text);
        if (lit) {
            p.fillRect(line, pal.brush(group, QPalette::Highlight));
            text = pal.color(group, QPalette::HighlightedText);
        } else {
            if (row.colors.background.isValid()) {
                p.fillRect(QRect(0, i * rh, right, rh), row.colors.background);
            }
            if (row.colors.text.isValid()) {
                text = row.colors.text;
            }
        }
        int x = -dx;
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            const BrowseColumn& col = m_columns[c];
            const QRect cell(x + kPadding, i * rh, col.width - 2 * kPadding, rh);
            p.setFont(col.font ? *col.font : font());
            p.setPen(text);
            p.drawText(cell, static_cast<int>(col.alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                       row.texts.value(static_cast<qsizetype>(c)));
            x += col.width;
        }
    }
    if (m_grid) {
        p.setPen(kGridColor);
        const int bottom = rowCount() * rh;
        for (int i = 1; i <= rowCount(); ++i) {
            // The line takes the last pixel of the row: with rows of 20, the first is drawn at 19.
            p.drawLine(0, i * rh - 1, right - 1, i * rh - 1);
        }
        int x = -dx;
        for (const auto& col : m_columns) {
            x += col.width;
            p.drawLine(x - 1, 0, x - 1, bottom - 1);
        }
    }
    if (hasFocus()) {
        // Around the lit row, or inside the edge when no row is lit.
        QRect mark = viewport()->rect();
        QColor ink = pal.color(group, QPalette::Text);
        for (int i = 0; i < rowCount(); ++i) {
            if (m_rows[static_cast<std::size_t>(i)].recno == m_value) {
                mark = QRect(0, i * rh, viewport()->width(), rh);
                ink = pal.color(group, QPalette::HighlightedText);
            }
        }
        drawFocusMark(p, mark.adjusted(1, 1, -1, -1), ink);
    }
}

void DataBrowse::keyPressEvent(QKeyEvent* event) {
    if (m_source == nullptr) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // These keys are handled before the Operation below. The Enter action may do lengthy work or
    // set the browse itself, and its steps then finish, with the source placed and changes
    // signalled, without waiting for this key to end.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_enter) {
                m_enter();
            }
            return;
        case Qt::Key_Left:
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case Qt::Key_Right:
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        default:
            break;
    }
    Operation op(this);
    switch (event->key()) {
        case Qt::Key_Down:
            moveBy(1);
            break;
        case Qt::Key_Up:
            moveBy(-1);
            break;
        case Qt::Key_PageDown:
            pageDown();
            break;
        case Qt::Key_PageUp:
            pageUp();
            break;
        case Qt::Key_Home:
            fillFromTop();
            // fillFromTop() does not touch the highlight, so it is set here, to 0 when the table
            // shows no rows.
            m_value = m_rows.empty() ? 0 : m_rows.front().recno;
            break;
        case Qt::Key_End:
            fillFromBottom();
            m_value = m_rows.empty() ? 0 : m_rows.back().recno;
            break;
        default:
            // An ignored key goes on to the parent widget.
            event->ignore();
            return;
    }
    event->accept();
}

void DataBrowse::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (m_source == nullptr || event->button() != Qt::LeftButton) {
        return;
    }
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0) {
        // Just the value changes here; op places the source and signals the change as it ends.
        Operation op(this);
        m_value = m_rows[static_cast<std::size_t>(row)].recno;
    }
}

void DataBrowse::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_source == nullptr || event->button() != Qt::LeftButton) {
        return;
    }
    const int row = rowAt(event->position().toPoint().y());
    if (row < 0) {
        return;
    }
    {
        // The inner block ends the Operation before the action runs. When synchronised, the source
        // already stands on the clicked record, and valueChanged has gone out.
        Operation op(this);
        m_value = m_rows[static_cast<std::size_t>(row)].recno;
    }
    if (m_doubleClick) {
        m_doubleClick();
    }
}

void DataBrowse::wheelEvent(QWheelEvent* event) {
    if (m_source == nullptr) {
        return;
    }
    // A wheel notch is 120 units and moves 3 rows: one notch towards the person gives -120, so
    // steps is -1 and the page goes down 3. Smaller movements give 0 and scroll nothing.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
        Operation op(this);
        scrollRows(-3 * steps);
    }
    event->accept();
}

}  // namespace forms

#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/types.h"

namespace forms {

// What a browse reads its rows from: an ordered table positioned record by record, xBase style.
// A browse only ever reads the rows it shows.
class RowSource {
  public:
    virtual ~RowSource() = default;
    virtual void goTop() = 0;
    virtual void goBottom() = 0;
    virtual void goTo(store::RecNo recno) = 0;
    virtual void skip(long n) = 0;  // back past the first row stays there and sets bof
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual store::RecNo recNo() const = 0;
    virtual bool hidden() const = 0;  // the current record is not one of the rows (deleted)
    virtual void reread() = 0;        // the current record again from the file
    virtual QString fieldText(std::string_view field) const = 0;
    virtual store::RecNo sizeHint() const = 0;  // about how many rows there are (cheap)
    virtual double relativePosition() = 0;      // 0.0 .. 1.0, approximate
    virtual void goRelative(double position) = 0;
    // False while there is nothing to read (a table closed and not yet opened again).
    virtual bool available() const { return true; }
};

struct BrowseColumn {
    QString header;
    int width = 100;
    Qt::Alignment alignment = Qt::AlignLeft;
    std::string field;                 // a field's text, or
    std::function<QString()> compute;  // a text computed on the row's record
    std::optional<QFont> font;
};

struct RowColors {
    QColor text;        // invalid: the browse's own
    QColor background;  // invalid: the browse's own
};

// With browse synchronisation the source follows the highlighted row. On by default.
void setBrowseSynchronized(bool on);
bool browseSynchronized();

// Data browse: a read-only grid over a RowSource. Its value is the record number of the highlighted
// row (0: none). It keeps only the visible rows and navigates by skipping, so its cost does not
// depend on the size of the table. While a wait is on (BusyWindows), whose work may be walking the
// same table, it leaves its source alone: a resize, a refresh or a new value asked meanwhile shows
// the rows it has, and they are read again once the last wait is over. A resize while its source is
// not available (its table closed) shows the rows it has until the next refresh.
class DataBrowse : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit DataBrowse(QWidget* parent = nullptr);
    ~DataBrowse() override;

    void setColumns(std::vector<BrowseColumn> columns);
    const std::vector<BrowseColumn>& columns() const { return m_columns; }
    // Evaluated on each row's record when it is read.
    void setRowColors(std::function<RowColors()> colors);
    void setGridLines(bool on);

    // The browse owns its source (nullptr: none). The value becomes the source's current record.
    void setSource(std::unique_ptr<RowSource> source);
    RowSource* source() const { return m_source.get(); }

    store::RecNo value() const { return m_value; }
    // Highlights recno's row about in the middle of the page; a hidden record gives its next row,
    // a record outside the table no highlight.
    void setValue(store::RecNo recno);
    // Re-reads the visible rows from the source, keeping the highlight on its screen row.
    void refresh();

    void setDoubleClickAction(std::function<void()> action);
    void setEnterAction(std::function<void()> action);

    // What the page shows (for tests and the owner's needs).
    int pageRows() const;
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    store::RecNo rowRecNo(int row) const;
    QString cellText(int row, int column) const;
    int highlightedRow() const;  // -1 when the highlighted record is not on the page
    int rowHeight() const;

  signals:
    void valueChanged(store::RecNo recno);

  protected:
    // Every event reads the source; a StoreError it throws goes to the error handler (guarded).
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    struct Row {
        store::RecNo recno = 0;
        QStringList texts;
        RowColors colors;
    };
    class Header;
    class Operation;

    Row readRow() const;
    bool deferredForWait();  // true: a wait is on, and the source is read again once it is over
    void catchUp();
    bool settleOnVisible();  // from a hidden current record to the next shown one; false: none
    void fill(store::RecNo anchor, int anchorRow);
    void fillFromTop();
    void fillFromBottom();
    bool ensureValueOnPage();
    void moveBy(int rows);  // highlight down (+) or up (-) one row at a time
    void pageDown();
    void pageUp();
    void scrollRows(int rows);  // the page moves; the highlight stays on its record
    void setValueInternal(store::RecNo recno);
    void updateScrollBars();
    void onScrollAction(int action);
    int rowAt(int y) const;
    int columnsWidth() const;

    std::unique_ptr<RowSource> m_source;
    std::vector<BrowseColumn> m_columns;
    std::function<RowColors()> m_colors;
    std::function<void()> m_doubleClick;
    std::function<void()> m_enter;
    bool m_grid = true;
    std::vector<Row> m_rows;
    store::RecNo m_value = 0;
    bool m_atTop = false;     // the first row is the first of the source
    bool m_atBottom = false;  // the last row is the last of the source
    Header* m_header = nullptr;
    int m_busy = 0;
    bool m_catchUpDue = false;
    std::optional<store::RecNo> m_deferredValue;
};

}  // namespace forms

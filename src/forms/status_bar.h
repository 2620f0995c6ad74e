#pragma once

#include <QIcon>
#include <QStatusBar>
#include <QString>
#include <vector>

class QTimer;

namespace forms {

enum class KeyLamp { NumLock, CapsLock, Insert };

// State of a lock key as the display tells it; false in known when it cannot tell (no X11).
struct KeyState {
    bool known = false;
    bool on = false;
};
KeyState keyState(KeyLamp key);  // Insert: the program's own insert mode
void toggleKey(KeyLamp key);

class StatusItem;

// Status bar of numbered items (from 1, left to right). Item 1 takes the width the others leave.
// Key items show a lamp refreshed every 250 ms and toggle their key when clicked; the clock item
// shows the time of day, updated every second.
class StatusBar : public QStatusBar {
    Q_OBJECT

  public:
    explicit StatusBar(QWidget* parent = nullptr);
    ~StatusBar() override;

    int addItem(const QString& text, int width, const QIcon& icon = {});
    int addKeyItem(KeyLamp key, const QString& text, int width);
    int addDateItem(int width);   // today's date as dd/mm/yyyy, taken now
    int addClockItem(int width);  // hh:mm:ss, 24-hour

    int itemCount() const { return static_cast<int>(m_items.size()); }
    QString itemText(int item) const;
    void setItemText(int item, const QString& text);
    void setItemIcon(int item, const QIcon& icon);
    StatusItem* item(int item) const;  // nullptr when there is no such item
    bool lampLit(int item) const;      // a key item's lamp

  signals:
    void itemClicked(int item);

  private:
    int add(StatusItem* item, int width);
    void refreshKeys();
    void refreshClock();

    std::vector<StatusItem*> m_items;
    QTimer* m_keyTimer = nullptr;
    QTimer* m_clockTimer = nullptr;
};

// One panel of the status bar: an optional icon and a text.
class StatusItem : public QWidget {
    Q_OBJECT

  public:
    explicit StatusItem(QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& text);
    void setIcon(const QIcon& icon);

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    friend class StatusBar;
    QString m_text;
    QIcon m_icon;
    bool m_isKey = false;
    KeyLamp m_key = KeyLamp::Insert;
    bool m_lit = false;
    bool m_isClock = false;
};

}  // namespace forms

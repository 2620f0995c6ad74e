/*
 * Shows numbered panels, some with a key's lamp or the time, kept current by two timers. Items are
 * only ever appended, so a number handed out stays valid. The timers compare or set the items'
 * state, and an item repaints itself when its text or icon is set anew. Insert is the program's
 * own mode, watched by an application-wide filter, while Num Lock and Caps Lock are read and set
 * through XKB.
 */
#include "forms/status_bar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTimer>

#include "forms/guarded.h"
#include "forms/text_box.h"
#include "platform/clock.h"
#include "platform/date_rules.h"

namespace forms {
namespace {

// Declared ahead because the definitions must follow the X11 headers at the end.
KeyState x11LockState(bool caps);
bool x11ToggleLock(bool caps);

QIcon lampIcon(bool lit) {
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(lit ? QColor(0, 200, 0) : QColor(110, 110, 110));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return QIcon(pm);
}

// The Insert key toggles the insert mode wherever the focus is; a text box toggles it itself.
class InsertKeyWatch : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Installed on the application, it sees a key again for each parent the key is passed up to.
    // Only the first receiver counts, the focus widget or else the active window; otherwise one
    // press could toggle the mode several times. The key itself is not consumed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
            qobject_cast<TextBox*>(watched) == nullptr) {
            const auto* key = static_cast<QKeyEvent*>(event);
            QWidget* first =
                QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            if (key->key() == Qt::Key_Insert && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                watched == first) {
                setInsertMode(!insertMode());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// One filter serves all status bars; two would toggle the mode twice and cancel each other.
// Without an application nothing is kept, so a later call tries again.
void watchInsertKey() {
    static InsertKeyWatch* watch = nullptr;
    if (watch == nullptr && qApp != nullptr) {
        watch = new InsertKeyWatch(qApp);
        qApp->installEventFilter(watch);
    }
}

}  // namespace

KeyState keyState(KeyLamp key) {
    switch (key) {
        case KeyLamp::Insert:
            return {true, insertMode()};
        case KeyLamp::NumLock:
            return x11LockState(false);
        case KeyLamp::CapsLock:
            return x11LockState(true);
    }
    return {};
}

void toggleKey(KeyLamp key) {
    switch (key) {
        case KeyLamp::Insert:
            setInsertMode(!insertMode());
            break;
        case KeyLamp::NumLock:
            x11ToggleLock(false);
            break;
        case KeyLamp::CapsLock:
            x11ToggleLock(true);
            break;
    }
}

// ---------------------------------------------------------------------------------------------

StatusItem::StatusItem(QWidget* parent) : QWidget(parent) {}

void StatusItem::setText(const QString& text) {
    // Spares a repaint when a timer sets the same text again.
    if (text != m_text) {
        m_text = text;
        update();
    }
}

void StatusItem::setIcon(const QIcon& icon) {
    m_icon = icon;
    update();
}

void StatusItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.frameShape = QFrame::Panel;
    frame.state |= QStyle::State_Sunken;
    frame.lineWidth = 1;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
    // In a 100 by 22 item this leaves 94 by 20 from (3, 1). A 16-pixel icon then sits at y = 3,
    // and the text starts at x = 23.
    QRect r = rect().adjusted(3, 1, -3, -1);
    if (!m_icon.isNull()) {
        const int side = std::min(16, r.height());
        m_icon.paint(&p, QRect(r.x(), r.y() + (r.height() - side) / 2, side, side));
        r.setLeft(r.left() + side + 4);
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(m_text, Qt::ElideRight, r.width()));
}

void StatusItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
}

// ---------------------------------------------------------------------------------------------

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent), m_keyTimer(new QTimer(this)), m_clockTimer(new QTimer(this)) {
    setSizeGripEnabled(false);
    // Neither timer runs until a key item or a clock item is added.
    m_keyTimer->setObjectName(QStringLiteral("keyTimer"));
    m_keyTimer->setInterval(250);
    connect(m_keyTimer, &QTimer::timeout, this, guarded([this] { refreshKeys(); }));
    m_clockTimer->setObjectName(QStringLiteral("clockTimer"));
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, guarded([this] { refreshClock(); }));
}

StatusBar::~StatusBar() = default;

int StatusBar::add(StatusItem* item, int width) {
    const bool first = m_items.empty();
    m_items.push_back(item);
    // Taken after the push, so the first item gets number 1.
    const int number = itemCount();
    // The first item stretches and its width argument is not used; the others are fixed.
    if (first) {
        item->setMinimumWidth(0);
        addWidget(item, 1);
    } else {
        item->setFixedWidth(width);
        addWidget(item, 0);
    }
    item->setMinimumHeight(fontMetrics().height() + 6);
    connect(item, &StatusItem::clicked, this, [this, item, number] {
        // The key is toggled and the lamps read again before the signal, so a receiver that asks
        // lampLit() gets the refreshed state.
        if (item->m_isKey) {
            toggleKey(item->m_key);
            refreshKeys();
        }
        emit itemClicked(number);
    });
    return number;
}

int StatusBar::addItem(const QString& text, int width, const QIcon& icon) {
    auto* item = new StatusItem(this);
    item->setText(text);
    item->setIcon(icon);
    return add(item, width);
}

int StatusBar::addKeyItem(KeyLamp key, const QString& text, int width) {
    auto* item = new StatusItem(this);
    item->setText(text);
    item->m_isKey = true;
    item->m_key = key;
    // Set from the present state, since refreshKeys() draws a lamp only when it changes.
    item->m_lit = keyState(key).on;
    item->setIcon(lampIcon(item->m_lit));
    if (key == KeyLamp::Insert) {
        watchInsertKey();
    }
    m_keyTimer->start();
    return add(item, width);
}

int StatusBar::addDateItem(int width) {
    return addItem(platform::formatDate(platform::clock().today()), width);
}

int StatusBar::addClockItem(int width) {
    auto* item = new StatusItem(this);
    item->m_isClock = true;
    // Filled at once; the timer's first tick comes a second later.
    item->setText(platform::clock().now().time().toString(QStringLiteral("HH:mm:ss")));
    m_clockTimer->start();
    return add(item, width);
}

StatusItem* StatusBar::item(int number) const {
    // With three items, 1 to 3 map to indexes 0 to 2, while 0 and 4 give nullptr, which the
    // callers by number test for.
    return number >= 1 && number <= itemCount() ? m_items[static_cast<std::size_t>(number - 1)] : nullptr;
}

QString StatusBar::itemText(int number) const {
    const StatusItem* it = item(number);
    return it != nullptr ? it->text() : QString();
}

void StatusBar::setItemText(int number, const QString& text) {
    if (StatusItem* it = item(number)) {
        it->setText(text);
    }
}

void StatusBar::setItemIcon(int number, const QIcon& icon) {
    if (StatusItem* it = item(number)) {
        it->setIcon(icon);
    }
}

bool StatusBar::lampLit(int number) const {
    const StatusItem* it = item(number);
    return it != nullptr && it->m_isKey && it->m_lit;
}

void StatusBar::refreshKeys() {
    for (StatusItem* it : m_items) {
        if (!it->m_isKey) {
            continue;
        }
        // Only "on" is used, so a state that cannot be told shows as a dark lamp.
        const bool lit = keyState(it->m_key).on;
        if (lit != it->m_lit) {
            it->m_lit = lit;
            it->setIcon(lampIcon(lit));
        }
    }
}

void StatusBar::refreshClock() {
    // Read once, so that all clock items show the same second.
    const QString now = platform::clock().now().time().toString(QStringLiteral("HH:mm:ss"));
    for (StatusItem* it : m_items) {
        if (it->m_isClock) {
            it->setText(now);
        }
    }
}

}  // namespace forms

// ---------------------------------------------------------------------------------------------
// Lock keys through XKB; the X11 headers come last, their macros clash with Qt's names.
#ifdef KORVINE_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace forms {
namespace {

Display* x11Display() {
    // Null without an application or when Qt does not run on X11; the lock functions then report
    // an unknown state.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->display() : nullptr;
}

unsigned int lockMask(Display* d, bool caps) {
    // Caps Lock has a fixed modifier bit in X, but Num Lock's depends on the keymap and is 0 when
    // none is bound.
    return caps ? static_cast<unsigned int>(LockMask) : XkbKeysymToModifiers(d, XK_Num_Lock);
}

KeyState x11LockState(bool caps) {
    Display* d = x11Display();
    if (d == nullptr) {
        return {};
    }
    XkbStateRec state{};
    if (XkbGetState(d, XkbUseCoreKbd, &state) != Success) {
        return {};
    }
    const unsigned int mask = lockMask(d, caps);
    // With Num Lock on bit 0x10 and locked_mods at 0x12, the AND gives 0x10: on. A zero mask means
    // unknown, not off.
    return {mask != 0, mask != 0 && (state.locked_mods & mask) != 0};
}

bool x11ToggleLock(bool caps) {
    Display* d = x11Display();
    const KeyState now = x11LockState(caps);
    // An unknown state also covers a zero mask, so the request below always names a real modifier.
    if (d == nullptr || !now.known) {
        return false;
    }
    const unsigned int mask = lockMask(d, caps);
    // The first mask says which lock may change, the second its new value; other locks keep
    // theirs.
    XkbLockModifiers(d, XkbUseCoreKbd, mask, now.on ? 0 : mask);
    // Xlib buffers requests, so this one is sent now rather than with some later call.
    XFlush(d);
    return true;
}

}  // namespace
}  // namespace forms
#else
namespace forms {
namespace {
// Without X11 the lamps for Num Lock and Caps Lock stay dark and a click on them changes no key.
KeyState x11LockState(bool) {
    return {};
}
bool x11ToggleLock(bool) {
    return false;
}
}  // namespace
}  // namespace forms
#endif

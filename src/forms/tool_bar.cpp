/*
 * Paints flat buttons with an icon above a caption and presses them from Alt plus a caption
 * letter. The bar filters the events of the whole application, so it sees a key before the focused
 * widget: it claims the ShortcutOverride, then clicks the button on the KeyPress that follows.
 * addButton fills the layout and m_buttons together, and lookups by name or key walk m_buttons in
 * that order, so the first match wins. m_buttons holds plain pointers to children of the bar, so a
 * button must not be deleted while the bar is in use.
 */
#include "forms/tool_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionToolButton>

#include "forms/guarded.h"

namespace forms {
namespace {

constexpr int kIconSide = 32;

// The letter marked with "&" in a caption (upper case), or 0.
QChar mnemonicOf(const QString& caption) {
    // Stops one short of the end, so a trailing "&" marks nothing and at(i + 1) stays in range.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            // A doubled "&" is a literal ampersand and both are passed over: "A&&B &Cd" gives C.
            if (caption.at(i + 1) == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return caption.at(i + 1).toUpper();
        }
    }
    return {};
}

}  // namespace

ToolButton::ToolButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    // A click leaves the focus in the field the person was working in.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);
    setIconSize(QSize(kIconSide, kIconSide));
}

// Tries stretches from 100 down to 76 and stops at the first that fits; a caption too wide even at
// 76 keeps 76. At the constructor's width the room is 70 - 2 * 2 = 66 pixels.
QFont ToolButton::captionFont() const {
    constexpr int kMargin = 2;
    constexpr int kNarrowest = 75;  // stretch, in percent
    QFont narrowed = font();
    const QString caption = QString(text()).remove(QLatin1Char('&'));
    const int room = width() - 2 * kMargin;
    for (int stretch = 100; stretch > kNarrowest; --stretch) {
        narrowed.setStretch(stretch);
        if (QFontMetrics(narrowed).horizontalAdvance(caption) <= room) {
            break;
        }
    }
    // When full width is enough, the button's own font is returned, with whatever stretch it had.
    return narrowed.stretch() == 100 ? font() : narrowed;
}

void ToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // The panel is drawn only under the mouse, pressed or checked; otherwise the button stays
    // flat.
    if (opt.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On)) {
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, &p, this);
    }
    const bool down = isDown();
    // A pressed button's icon and caption both move one pixel right and down.
    const int shift = down ? 1 : 0;
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    // The icon may be smaller than asked for, so centring uses the size it really gets.
    const QSize size = icon().actualSize(iconSize(), mode);
    const QRect iconRect(QPoint((width() - size.width()) / 2 + shift, 1 + shift), size);
    icon().paint(&p, iconRect, Qt::AlignCenter, mode);
    p.setFont(captionFont());
    // The caption normally starts at 1 + 32 - 2 = 31, or higher when a line would pass the bottom
    // edge: at height 45 with a 16-pixel line it starts at 29.
    const int textTop = std::min(height() - p.fontMetrics().height(), 1 + kIconSide - 2);
    const QRect textRect(shift, textTop + shift, width(), height() - textTop);
    style()->drawItemText(&p, textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), QPalette::ButtonText);
}

ToolBar::ToolBar(QWidget* parent) : QFrame(parent), m_layout(new QHBoxLayout(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    // The stretch must stay the last item: it keeps the buttons to the left, and addButton inserts
    // just before it.
    m_layout->addStretch(1);
    // Frame and layout margin are counted above and below: with a frame of 1 that is 45 + 2 * (1 +
    // 1) = 49.
    setFixedHeight(ToolButton::kHeight + 2 * (frameWidth() + 1));
    qApp->installEventFilter(this);
}

ToolBar::~ToolBar() {
    // The application object may already be gone when the bar is destroyed.
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

ToolButton* ToolBar::addButton(const QString& name, const QString& caption, const QIcon& icon,
                               std::function<void()> action, bool separatorAfter) {
    auto* b = new ToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    // setText() has just made a shortcut of the "&" letter, so clearing it must come afterwards; a
    // later setText() on the button would bring it back.
    b->setShortcut(QKeySequence());  // the letter is handled here, ahead of the menu
    b->setIcon(icon);
    if (action) {
        connect(b, &QToolButton::clicked, this, userAction(b, std::move(action)));
    }
    const int at = m_layout->count() - 1;  // before the stretch
    m_layout->insertWidget(at, b);
    // The separator goes into the layout but not into m_buttons, so buttons() does not give it.
    if (separatorAfter) {
        auto* line = new QFrame(this);
        line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
        line->setFixedWidth(6);
        m_layout->insertWidget(at + 1, line);
    }
    m_buttons.push_back(b);
    return b;
}

ToolButton* ToolBar::button(const QString& name) const {
    for (ToolButton* b : m_buttons) {
        if (b->objectName() == name) {
            return b;
        }
    }
    return nullptr;
}

ToolButton* ToolBar::buttonForKey(int key) const {
    if (key < Qt::Key_A || key > Qt::Key_Z) {
        if (key < Qt::Key_0 || key > Qt::Key_9) {
            return nullptr;
        }
    }
    // Qt's key codes for A to Z and 0 to 9 equal their character codes, and mnemonicOf() gives
    // upper case, so the two compare directly. Accented letters are never matched.
    const QChar letter(static_cast<char16_t>(key));
    for (ToolButton* b : m_buttons) {
        // A disabled button still matches, which lets eventFilter() swallow its key.
        if (b->isVisible() && mnemonicOf(b->text()) == letter) {
            return b;
        }
    }
    return nullptr;
}

bool ToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    // Alt must be the only modifier apart from the keypad's, so Ctrl+Alt and Alt+Shift
    // combinations pass. Key events seen on a QWindow fail the cast and go on to the widget.
    if (widget == nullptr || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier ||
        widget->window() != window() || !window()->isActiveWindow()) {
        return false;
    }
    ToolButton* b = buttonForKey(key->key());
    if (b == nullptr) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // a key of this window, not a shortcut (nor a menu letter)
        return true;
    }
    // Repeats and disabled buttons do nothing, but the key is still consumed and so cannot open a
    // menu.
    if (!key->isAutoRepeat() && b->isEnabled()) {
        b->click();
    }
    return true;
}

}  // namespace forms

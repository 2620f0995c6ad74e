#include "forms/bitmap_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionButton>
#include <algorithm>

namespace forms {

namespace {

constexpr int kMargin = 4;
constexpr int kLargestBitmap = 32;
constexpr int kFocusInset = 3;

}  // namespace

BitmapButton::BitmapButton(const QString& caption, const QIcon& bitmap, QWidget* parent)
    : QPushButton(caption, parent) {
    setIcon(bitmap);
    setAutoDefault(false);
    setDefault(false);
}

QSize BitmapButton::bitmapSize() const {
    const int side = std::clamp(std::min(width(), height()) - 2 * kMargin, 0, kLargestBitmap);
    return {side, side};
}

bool BitmapButton::captionShown() const {
    const int room = width() - bitmapSize().width() - 3 * kMargin;
    return fontMetrics().horizontalAdvance(text()) <= room;
}

void BitmapButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

    const int shift = isDown() ? 1 : 0;
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QSize side = bitmapSize();
    const bool caption = captionShown();
    const int captionWidth = caption ? fontMetrics().horizontalAdvance(text()) + kMargin : 0;
    const int left = (width() - side.width() - captionWidth) / 2 + shift;
    const QRect bitmapRect(QPoint(left, (height() - side.height()) / 2 + shift), side);
    icon().paint(&p, bitmapRect, Qt::AlignCenter, mode);
    if (caption) {
        const QRect textRect(bitmapRect.right() + 1 + kMargin, shift, captionWidth, height());
        style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text(),
                              QPalette::ButtonText);
    }
    if (hasFocus()) {
        // Drawn by the button itself, so that every style shows where the focus is.
        QPen pen(palette().color(QPalette::ButtonText), 0);
        pen.setDashPattern({1.0, 1.0});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1));
    }
}

void BitmapButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key presses once: the Enter that brought the focus here may still be repeating.
    if (!event->isAutoRepeat() && isEnabled()) {
        click();
    }
}

}  // namespace forms

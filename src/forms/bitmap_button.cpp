/*
 * Paints a push button as the style's bevel with the bitmap and, if it fits, the caption centred
 * on it as one group. bitmapSize() and captionShown() work from the present size of the button,
 * and paintEvent() asks both, so what captionShown() answers is what gets drawn.
 */
#include "forms/bitmap_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

namespace forms {

namespace {

constexpr int kMargin = 4;
constexpr int kLargestBitmap = 32;

}  // namespace

BitmapButton::BitmapButton(const QString& caption, const QIcon& bitmap, QWidget* parent)
    : PushButton(caption, parent) {
    setIcon(bitmap);
}

QSize BitmapButton::bitmapSize() const {
    // A button of 100 by 30 gives 30 - 8 = 22; one of 60 by 60 is held to 32, and one under 8
    // pixels gets 0, not a negative side.
    const int side = std::clamp(std::min(width(), height()) - 2 * kMargin, 0, kLargestBitmap);
    return {side, side};
}

bool BitmapButton::captionShown() const {
    // Three margins: left, between and right. At 100 by 30 the caption has 100 - 22 - 12 = 66
    // pixels.
    const int room = width() - bitmapSize().width() - 3 * kMargin;
    return fontMetrics().horizontalAdvance(text()) <= room;
}

void BitmapButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.state &= ~QStyle::State_HasFocus;  // the focus mark is the button's own, below
    opt.text.clear();
    opt.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

    const int shift = isDown() ? 1 : 0;
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QSize side = bitmapSize();
    const bool caption = captionShown();
    const int captionWidth = caption ? fontMetrics().horizontalAdvance(text()) + kMargin : 0;
    // With a 22 pixel bitmap and a 40 pixel caption in a width of 100, the group starts at (100 -
    // 22 - 44) / 2 = 17; pressed, it moves one pixel right and down.
    const int left = (width() - side.width() - captionWidth) / 2 + shift;
    const QRect bitmapRect(QPoint(left, (height() - side.height()) / 2 + shift), side);
    icon().paint(&p, bitmapRect, Qt::AlignCenter, mode);
    if (caption) {
        const QRect textRect(bitmapRect.right() + 1 + kMargin, shift, captionWidth, height());
        style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text(),
                              QPalette::ButtonText);
    }
    paintFocusMark(p);
}

}  // namespace forms

#include "support/window_fit.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace testing_support {

namespace {

QString describe(const QWidget* w, const QRect& r) {
    return QStringLiteral("%1 (%2) at %3,%4 %5x%6")
        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// Shown now, or hidden on its own inside shown parents (a label that a search or a notice shows).
bool showable(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
        if (!p->isVisibleTo(window)) {
            return false;
        }
    }
    return true;
}

// Holds back the focus events of the control it watches while it lives.
class HeldFocusEvents : public QObject {
  public:
    explicit HeldFocusEvents(QWidget* control) : m_control(control) { control->installEventFilter(this); }
    ~HeldFocusEvents() override { m_control->removeEventFilter(this); }
    HeldFocusEvents(const HeldFocusEvents&) = delete;
    HeldFocusEvents& operator=(const HeldFocusEvents&) = delete;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        return event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    }

  private:
    QWidget* m_control;
};

// A mark a person sees: this many pixels that change by at least a quarter of a colour channel's
// range (a faint shade of the background is no mark).
constexpr int kVisibleMark = 16;
constexpr int kVisibleChange = 64;

int markPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return a.width() * a.height();
    }
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            const int change = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                         std::abs(qBlue(p) - qBlue(q))});
            if (change >= kVisibleChange) {
                ++changed;
            }
        }
    }
    return changed;
}

}  // namespace

QStringList layoutFaults(const QWidget* window) {
    QStringList faults;
    const QRect area = window->rect();
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) ||
            !showable(w, window)) {
            continue;
        }
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!area.contains(r)) {
            faults << QStringLiteral("outside the %1x%2 window: ").arg(area.width()).arg(area.height()) +
                          describe(w, r);
        }
        const auto* label = qobject_cast<const QLabel*>(w);
        if (label != nullptr && !label->text().isEmpty() && label->textFormat() != Qt::RichText) {
            const QRect inside = label->contentsRect();
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) -
                                                       (label->height() - inside.height())
                                                 : label->fontMetrics().height();
            if (inside.height() < needed) {
                faults << QStringLiteral("label too low for its font (%1 of %2 pixels): ")
                                  .arg(inside.height())
                                  .arg(needed) +
                              describe(w, r);
            }
        }
    }
    return faults;
}

bool focusMarkShown(QWidget* control) {
    if (control == nullptr || !control->hasFocus()) {
        return false;
    }
    QWidget* window = control->window();
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // What the screen shows now must be what the control paints with the focus: a control that
    // paints its mark but is not repainted when the focus arrives shows none.
    QImage shown;
    if (QScreen* screen = window->screen()) {
        shown = screen->grabWindow(window->winId()).toImage().copy(area);
    }
    const QImage focused = window->grab().toImage().copy(area);
    QImage unfocused;
    {
        const HeldFocusEvents held(control);
        control->clearFocus();
        unfocused = window->grab().toImage().copy(area);
        control->setFocus(Qt::OtherFocusReason);
    }
    return markPixels(shown, focused) == 0 && markPixels(focused, unfocused) >= kVisibleMark;
}

}  // namespace testing_support

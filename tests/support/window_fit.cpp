#include "support/window_fit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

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

}  // namespace testing_support

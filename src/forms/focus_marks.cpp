#include "forms/focus_marks.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace forms {

namespace {

// The styles draw a focus mark only in a window flagged as reached by the keyboard (Qt sets the
// flag on the first Tab); every window that takes the focus is flagged here.
class FocusMarkWatch : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (!window->testAttribute(Qt::WA_KeyboardFocusChange)) {
                window->setAttribute(Qt::WA_KeyboardFocusChange);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void showFocusMarks() {
    static QPointer<FocusMarkWatch> watch;
    if (watch == nullptr && qApp != nullptr) {
        watch = new FocusMarkWatch(qApp);
        qApp->installEventFilter(watch);
    }
}

void drawFocusMark(QPainter& painter, const QRect& rect, const QColor& colour) {
    painter.save();
    QPen pen(colour, 0);
    pen.setDashPattern({1.0, 1.0});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace forms

/*
 * Filters the application's events for a window being shown, activated or changed in state, and
 * brings a minimised modal window back when another window is up.
 */
#include "forms/modal_restore.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace forms {

namespace {

class ModalWatch : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // The filter sees the events of every object in the GUI thread, so the type is compared
        // first, and isWidgetType() must hold before the cast below.
        if ((type == QEvent::WindowStateChange || type == QEvent::WindowActivate || type == QEvent::Show) &&
            watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && !w->isMinimized()) {
                restoreModal(w);
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    static void restoreModal(const QWidget* restored) {
        QWidget* modal = QApplication::activeModalWidget();
        // Restoring the modal window sends these same events again; they stop here, as it is then
        // no longer minimised.
        if (modal == nullptr || modal == restored || !modal->isMinimized()) {
            return;
        }
        // Back in its own state, which keeps the focus widget it had.
        modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        modal->show();
        modal->raise();
        modal->activateWindow();
    }
};

}  // namespace

void bringModalWindowsBack() {
    // The application object owns the watch and deletes it, which turns this pointer null, so a
    // later application can get its own. A call before there is an application installs nothing.
    static QPointer<ModalWatch> watch;
    if (watch == nullptr && qApp != nullptr) {
        watch = new ModalWatch(qApp);
        qApp->installEventFilter(watch);
    }
}

}  // namespace forms

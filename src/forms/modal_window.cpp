#include "forms/modal_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "forms/form_registry.h"

namespace forms {

ModalWindow::ModalWindow(bool closable, QWidget* parent) : QDialog(parent), m_closable(closable) {}

void ModalWindow::reject() {
    if (m_closable) {
        QDialog::reject();
    }
}

void ModalWindow::closeEvent(QCloseEvent* event) {
    if (m_closable) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void prepareModalWindow(QDialog* w, const QString& name, const QString& title, int width, int height,
                        bool closeBox, const QString& icon) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    prepareWindow(w, name, title, width, height, flags, icon);
    w->setModal(true);
    w->move(0, 0);
}

void centreOnScreen(QWidget* w) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

void runModalWindow(QDialog* w) {
    QPointer<QDialog> window = w;
    centreOnScreen(window);
    window->exec();
    if (window) {
        releaseWindow(window);
    }
    QCoreApplication::processEvents();
}

}  // namespace forms

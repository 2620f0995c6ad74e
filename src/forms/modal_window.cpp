/*
 * Sets up and runs modal windows, and works out which window owns one opened at this moment.
 * runModalWindow notes that owner and its focused control before the dialog appears, blocks until
 * the dialog ends, and hands the keyboard back as it returns. Whether the person may close a
 * ModalWindow depends on a flag fixed at construction, which both Esc and the close box obey.
 */
#include "forms/modal_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "forms/form_registry.h"
#include "forms/guarded.h"
#include "forms/message_pump.h"

namespace forms {

ModalWindow::ModalWindow(bool closable, QWidget* parent) : QDialog(parent), m_closable(closable) {}

void ModalWindow::reject() {
    if (m_closable) {
        // Esc and the close box are the person's: dropped while a wait holds this window's input.
        userAction(this, [this] { QDialog::reject(); })();
    }
}

void ModalWindow::closeEvent(QCloseEvent* event) {
    if (m_closable) {
        // For a visible dialog QDialog turns the close into reject(), so the close box passes
        // through the same userAction guard as Esc.
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void prepareModalWindow(QDialog* w, const QString& name, const QString& title, int width, int height,
                        bool closeBox, const QString& icon) {
    // CustomizeWindowHint switches off the default title bar buttons, so a close box appears just
    // when the flags below ask for it.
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
        // move() places the top left corner, hence half the size is taken off: on a 1920 by 1080
        // screen the centre is (959, 539), and a 400 by 300 window goes to (759, 389).
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

namespace {

bool showing(const QWidget* w) {
    return w != nullptr && w->isVisible() && !isReleased(w);
}

}  // namespace

QWidget* dialogOwner() {
    QWidget* modal = QApplication::activeModalWidget();
    if (const RunningAction* action = runningAction()) {
        // A modal window the action opened and that is still up owns what opens over it.
        if (showing(modal) && modal != action->modalAtStart) {
            return modal;
        }
        for (const QPointer<QWidget>& w : action->windows) {
            if (showing(w)) {
                return w;
            }
        }
    }
    if (modal != nullptr) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return mainWindow();
}

KeyboardBack::KeyboardBack() : m_owner(dialogOwner()) {
    if (m_owner != nullptr) {
        m_focus = m_owner->focusWidget();
    }
}

KeyboardBack::~KeyboardBack() {
    giveKeyboardBack(m_owner, m_focus);
}

void runModalWindow(QDialog* w) {
    // Must be built before exec(): once the dialog is up, dialogOwner() could name the dialog
    // itself. It is destroyed last, after the release and the pending messages.
    const KeyboardBack back;
    // The dialog may be deleted while exec() runs its event loop; the guarded pointer then reads
    // null and the release is skipped.
    QPointer<QDialog> window = w;
    centreOnScreen(window);
    window->exec();
    if (window) {
        releaseWindow(window);
    }
    forms::letPendingMessagesRun();
}

}  // namespace forms

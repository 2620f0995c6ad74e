#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "forms/window_setup.h"

namespace forms {

// A modal window that, when not closable, ignores Esc and the window manager's close request:
// only its own buttons (or the release of all windows) end it.
class ModalWindow : public QDialog {
  public:
    explicit ModalWindow(bool closable, QWidget* parent = nullptr);
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool m_closable;
};

// A modal window of fixed size with a caption and the program's icon; with a close box only when
// `closeBox` (a window without system menu has none).
void prepareModalWindow(QDialog* w, const QString& name, const QString& title, int width, int height,
                        bool closeBox, const QString& icon = QStringLiteral(":/ICONEAB"));

// Moves a window to the middle of the primary screen.
void centreOnScreen(QWidget* w);

// Centres the window and shows it modally until it closes; releases it if it still exists. The
// window that was active gets the keyboard back afterwards (KeyboardBack).
void runModalWindow(QDialog* w);

// The window a dialog opened now belongs to: during an action of the person, a modal window that
// the action opened and that is still up, else the window the action was started in (or, when that
// one is gone, the first shown window it belonged to); outside any action, the modal window on top,
// else the active window, else the main window.
QWidget* dialogOwner();

// While alive, a dialog of the window that owned the moment of its construction (dialogOwner()) is
// open; when it goes, that window, if still shown, is raised and made active again and its focus
// widget takes the keyboard: the control that has it (unless hidden meanwhile), else the one that had
// it when the dialog opened, else the window's first control that takes the keyboard.
class KeyboardBack {
  public:
    KeyboardBack();
    ~KeyboardBack();
    KeyboardBack(const KeyboardBack&) = delete;
    KeyboardBack& operator=(const KeyboardBack&) = delete;

    QWidget* owner() const { return m_owner; }

  private:
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_focus;
};

}  // namespace forms

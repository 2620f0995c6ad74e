#pragma once

#include <QDialog>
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

// Centres the window and shows it modally until it closes; releases it if it still exists.
void runModalWindow(QDialog* w);

}  // namespace forms

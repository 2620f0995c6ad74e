#pragma once

#include <QMainWindow>
#include <QString>

namespace shell {

inline const QString PRODUCT_TITLE = QStringLiteral("Korvine v8.1.1_2023");

// PRODUCT_TITLE + " - " + the company name without surrounding blanks.
QString mainWindowTitle(const QString& company);

// The main window janelaagenda: the close box asks FINALIZA; released last, by WRELEASE.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow();

  protected:
    void closeEvent(QCloseEvent* event) override;
};

// Builds the frame of janelaagenda (title from C_EMPRESA, size LJANELA x AJANELA at 0,0, icon,
// hot keys Esc and Alt+F4) and registers it as the program's main window. Not shown yet.
MainWindow* createMainWindow();

// The exit question; Yes releases all windows (the program ends), No gives false.
bool FINALIZA();

// Release handler of the main window: closes the tables and erases the temporary search table.
void WRELEASE();

}  // namespace shell

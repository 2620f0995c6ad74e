/*
 * Checks that a modal dialog minimised together with its main window comes back, with the same
 * field focused, when the main window alone is restored.
 */
#include "forms/modal_restore.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

namespace {

// A program minimised from its modal window and brought back by restoring its main window alone.
TEST(ModalRestore, RestoringTheMainWindowBringsTheModalWindowBackWithItsFocus) {
    forms::bringModalWindowsBack();
    QMainWindow main;
    main.resize(600, 400);
    main.show();
    QDialog dialog(&main);
    dialog.setModal(true);
    auto* first = new QLineEdit(&dialog);
    auto* second = new QLineEdit(&dialog);
    second->move(0, 40);
    bool back = false;
    QWidget* focusAfter = nullptr;
    // Queued before exec(), so it runs inside the dialog's own loop once the dialog is open. The
    // state is copied out before accept(), which ends exec() and hides the dialog; checking it
    // afterwards would be too late.
    QTimer::singleShot(0, [&] {
        dialog.activateWindow();
        second->setFocus();
        dialog.showMinimized();
        main.showMinimized();
        QApplication::processEvents();
        EXPECT_TRUE(dialog.isMinimized());
        main.showNormal();
        QApplication::processEvents();
        back = !dialog.isMinimized() && dialog.isVisible();
        focusAfter = dialog.focusWidget();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(back);
    EXPECT_EQ(focusAfter, second);
    EXPECT_NE(focusAfter, first);
}

}  // namespace

// Test entry for tests that need a QApplication: windows are drawn offscreen.
#include <gtest/gtest.h>
#include <QApplication>
#include <cstdlib>

#include "forms/focus_marks.h"
#include "private_folders.h"

int main(int argc, char** argv) {
    const PrivateTestFolders folders;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    forms::showFocusMarks();  // as the program's start-up does
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

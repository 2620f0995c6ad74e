// Test entry for tests without windows.
#include <gtest/gtest.h>

#include "private_folders.h"

int main(int argc, char** argv) {
    const PrivateTestFolders folders;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

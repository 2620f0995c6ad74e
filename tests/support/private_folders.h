// Gives a test process temporary, home and runtime folders of its own, below the temporary folder it
// was started with, so nothing it or the programs it starts write lands in the user's own folders.
// The folders go when the object does; those of a process that was killed stay below that folder.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <cstdio>
#include <filesystem>
#include <string>

class PrivateTestFolders {
  public:
    PrivateTestFolders() {
        const char* inherited = std::getenv("TMPDIR");
        const std::string base = inherited != nullptr && *inherited != '\0' ? inherited : "/tmp";
        std::error_code ignored;
        std::filesystem::create_directories(base, ignored);
        std::string name = base + "/korvine-test-XXXXXX";
        if (::mkdtemp(name.data()) == nullptr) {
            std::perror(("cannot make a folder below " + base).c_str());
            std::exit(1);
        }
        m_root = name;
        place("TMPDIR", "tmp");
        place("HOME", "home");
        place("XDG_RUNTIME_DIR", "run");
        for (const char* derived : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            ::unsetenv(derived);  // below HOME
        }
    }
    ~PrivateTestFolders() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    PrivateTestFolders(const PrivateTestFolders&) = delete;
    PrivateTestFolders& operator=(const PrivateTestFolders&) = delete;

  private:
    void place(const char* variable, const char* folder) {
        const std::string path = m_root + "/" + folder;
        ::mkdir(path.c_str(), 0700);
        ::setenv(variable, path.c_str(), 1);
    }

    std::string m_root;
};

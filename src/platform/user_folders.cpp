/*
 * Gives the documents folder, from the system or from a fixed double that installs itself through
 * a shared pointer and restores the previous one when destroyed.
 */
#include "platform/user_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {
const UserFolders* g_folders = nullptr;
}

QString SystemUserFolders::documents() const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty location is passed on as it is, with nothing created.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
    }
    return folder;
}

const UserFolders& userFolders() {
    static const SystemUserFolders system;
    return g_folders != nullptr ? *g_folders : system;
}

FixedUserFolders::FixedUserFolders(QString documents)
    : m_documents(std::move(documents)), m_previous(g_folders) {
    g_folders = this;
}

FixedUserFolders::~FixedUserFolders() {
    g_folders = m_previous;
}

}  // namespace platform

/*
 * Hands a path to the desktop through a replaceable opener: callers ask desktopOpener() at each
 * use, and a living test double takes precedence.
 */
#include "platform/desktop_open.h"

#include <QProcess>

namespace platform {

namespace {
DesktopOpener* g_opener = nullptr;
}

bool SystemDesktopOpener::open(const QString& path) {
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

DesktopOpener& desktopOpener() {
    static SystemDesktopOpener system;
    return g_opener != nullptr ? *g_opener : system;
}

RecordingDesktopOpener::RecordingDesktopOpener(bool answer) : result(answer), m_previous(g_opener) {
    g_opener = this;
}

// Nested doubles must end in reverse order, or a pointer to a destroyed one returns.
RecordingDesktopOpener::~RecordingDesktopOpener() {
    g_opener = m_previous;
}

bool RecordingDesktopOpener::open(const QString& path) {
    opened.push_back(path);
    return result;
}

}  // namespace platform

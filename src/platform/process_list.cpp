/*
 * Lists processes from /proc, or from a fixed list when the shared pointer is set. FixedProcesses
 * sets that pointer when built and restores the earlier one when destroyed, so nested ones must
 * end in reverse order.
 */
#include "platform/process_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {
const ProcessSource* g_source = nullptr;
}

std::vector<ProcessEntry> SystemProcesses::processes() const {
    std::vector<ProcessEntry> list;
    int unreadable = 0;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool numeric = false;
        // Process folders in /proc are named by their id; others, such as "sys", fail the
        // conversion and are skipped.
        const qint64 id = name.toLongLong(&numeric);
        if (!numeric) {
            continue;
        }
        const QString path = QFile::symLinkTarget(QStringLiteral("/proc/") + name + QStringLiteral("/exe"));
        if (path.isEmpty()) {
            ++unreadable;  // another user's process, a kernel thread, or one that has just ended
            continue;
        }
        list.push_back({id, path});
    }
    // With three readable processes and two unreadable ones the list has five entries, the last
    // two empty.
    list.insert(list.end(), static_cast<std::size_t>(unreadable), ProcessEntry{});
    return list;
}

const ProcessSource& processSource() {
    static const SystemProcesses system;
    return g_source != nullptr ? *g_source : system;
}

FixedProcesses::FixedProcesses(std::vector<ProcessEntry> entries)
    : m_entries(std::move(entries)), m_previous(g_source) {
    g_source = this;
}

FixedProcesses::~FixedProcesses() {
    g_source = m_previous;
}

}  // namespace platform

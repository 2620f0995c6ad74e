/*
 * Plays a sound by starting an external player and remembering its process id, so at most one
 * child per SystemSoundPlayer is alive. Each play() first stops and reaps the previous child.
 * soundPlayer() hands out the recording double while one is installed.
 */
#include "platform/sound.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QFile>
#include <csignal>

extern char** environ;

namespace platform {

namespace {
SoundPlayer* g_player = nullptr;

// Starts program with the file, its output discarded; the child's id, or -1 when it cannot start.
int spawnPlayer(const char* program, const QByteArray& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The argument array takes pointers to writable characters, so the texts are copied into byte
    // arrays that outlive the call.
    QByteArray name(program);
    QByteArray quiet("-q");
    QByteArray path(file);
    char* argvPa[] = {name.data(), path.data(), nullptr};
    char* argvA[] = {name.data(), quiet.data(), path.data(), nullptr};
    char** argv = qstrcmp(program, "aplay") == 0 ? argvA : argvPa;
    pid_t pid = -1;
    // Searches PATH and returns an error number directly, 0 for success.
    const int failed = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}
}  // namespace

SystemSoundPlayer::~SystemSoundPlayer() {
    stop();
}

// A result of 0 from the first wait means the child still runs, so it is terminated and then
// waited for; a child that had ended is reaped by that first wait.
void SystemSoundPlayer::stop() {
    if (m_pid <= 0) {
        return;
    }
    // The child is ours until reaped, so its id cannot have been reused.
    if (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

void SystemSoundPlayer::play(const QString& path) {
    stop();
    const QByteArray file = QFile::encodeName(path);
    m_pid = spawnPlayer("paplay", file);
    // The second player is tried only when the first cannot be started, not when it starts and
    // then fails.
    if (m_pid < 0) {
        m_pid = spawnPlayer("aplay", file);
    }
}

SoundPlayer& soundPlayer() {
    static SystemSoundPlayer system;
    return g_player != nullptr ? *g_player : system;
}

RecordingSoundPlayer::RecordingSoundPlayer() : m_previous(g_player) {
    g_player = this;
}

RecordingSoundPlayer::~RecordingSoundPlayer() {
    g_player = m_previous;
}

}  // namespace platform

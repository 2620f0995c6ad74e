/*
 * Keeps a table open in a forked child, and appends appointments in this process. The child
 * reports over one pipe whether the open worked, then blocks on the other until the holder's
 * destructor closes it.
 */
#include "support/table_holder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <string>

#include "store/workspace.h"

namespace testing_support {

TableHolder::TableHolder(const QString& path, store::OpenMode mode) {
    int ready[2];
    int release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    const std::string file = QFile::encodeName(path).toStdString();
    m_pid = fork();
    if (m_pid == 0) {
        close(ready[0]);
        close(release[1]);
        char answer = 'n';
        {
            // The inner block destroys the area, and so lets go of the table, before _exit, which
            // runs no destructors.
            store::WorkArea area;
            if (area.open(file, mode)) {
                answer = 'y';
            }
            (void)!write(ready[1], &answer, 1);
            char c;
            (void)!read(release[0], &c, 1);
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    m_release = release[1];
    char answer = 0;
    EXPECT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    m_holding = answer == 'y';
}

TableHolder::~TableHolder() {
    // Nothing is written: closing the pipe ends the child's read with end of file.
    close(m_release);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

bool appendAppointment(const char* date, const char* time, int situation, bool deleted) {
    store::WorkArea& a = store::workspace().get("agendar");
    if (!a.append()) {
        return false;
    }
    a.putD("data", date);
    a.putC("hora", time);
    a.putN("tipo", 1);
    a.putN("situacao", situation);
    if (deleted) {
        // Marked before the commit, so the record is stored already deleted.
        a.markDeleted();
    }
    a.commit();
    a.unlock();
    return true;
}

}  // namespace testing_support

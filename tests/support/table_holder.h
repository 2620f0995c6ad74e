#pragma once

// Test helpers over the open tables: another process that holds a table open, and
// appointments appended through the open "agendar" area.
#include <sys/types.h>
#include <QString>

#include "store/types.h"

namespace testing_support {

// A second process that opens one table (exclusively, or shared as another workstation does) and
// holds it until this is destroyed. Made while this process has no table open, it holds none of
// this process's locks (a forked copy of a mapped file keeps its open-mode lock).
class TableHolder {
  public:
    explicit TableHolder(const QString& path, store::OpenMode mode = store::OpenMode::Exclusive);
    ~TableHolder();
    TableHolder(const TableHolder&) = delete;
    TableHolder& operator=(const TableHolder&) = delete;

    bool holding() const { return m_holding; }

  private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
};

// Appends one appointment of type 1 through the open "agendar" area; false, with nothing written,
// when the append fails.
bool appendAppointment(const char* date, const char* time, int situation, bool deleted = false);

}  // namespace testing_support

#pragma once

// Test helpers over the open tables: another process that holds a table exclusively, and
// appointments appended through the open "agendar" area.
#include <sys/types.h>
#include <QString>

namespace testing_support {

// A second process that opens one table exclusively and holds it until this is destroyed.
class TableHolder {
  public:
    explicit TableHolder(const QString& path);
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

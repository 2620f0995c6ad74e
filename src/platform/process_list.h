#pragma once

#include <QString>
#include <vector>

namespace platform {

// One running process: its id and the full path of its executable. A process that cannot be
// looked at gives an empty entry (id 0, empty text) at the end of the list.
struct ProcessEntry {
    qint64 id = 0;
    QString text;
};

class ProcessSource {
  public:
    virtual ~ProcessSource() = default;
    virtual std::vector<ProcessEntry> processes() const = 0;
};

// The system's processes (from /proc).
class SystemProcesses : public ProcessSource {
  public:
    std::vector<ProcessEntry> processes() const override;
};

// The source in use: the system's unless a test double is installed.
const ProcessSource& processSource();

// Test double: a fixed list. Installs itself for its lifetime and puts the previous source back.
class FixedProcesses : public ProcessSource {
  public:
    explicit FixedProcesses(std::vector<ProcessEntry> entries);
    ~FixedProcesses() override;
    FixedProcesses(const FixedProcesses&) = delete;
    FixedProcesses& operator=(const FixedProcesses&) = delete;
    std::vector<ProcessEntry> processes() const override { return m_entries; }

  private:
    std::vector<ProcessEntry> m_entries;
    const ProcessSource* m_previous;
};

}  // namespace platform

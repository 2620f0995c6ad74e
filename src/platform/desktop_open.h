#pragma once

#include <QString>
#include <vector>

namespace platform {

// Opens a file or program with the desktop's default handler, without waiting for it.
class DesktopOpener {
  public:
    virtual ~DesktopOpener() = default;
    // False when the handler could not be started.
    virtual bool open(const QString& path) = 0;
};

// The desktop's handler (xdg-open).
class SystemDesktopOpener : public DesktopOpener {
  public:
    bool open(const QString& path) override;
};

// The opener in use: the desktop's unless a test double is installed.
DesktopOpener& desktopOpener();

// Test double: records every path and answers `result`. Installs itself for its lifetime and puts
// the previous opener back.
class RecordingDesktopOpener : public DesktopOpener {
  public:
    explicit RecordingDesktopOpener(bool result = true);
    ~RecordingDesktopOpener() override;
    RecordingDesktopOpener(const RecordingDesktopOpener&) = delete;
    RecordingDesktopOpener& operator=(const RecordingDesktopOpener&) = delete;
    bool open(const QString& path) override;

    std::vector<QString> opened;
    bool result;

  private:
    DesktopOpener* m_previous;
};

}  // namespace platform

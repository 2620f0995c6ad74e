#pragma once

#include <QString>
#include <vector>

namespace platform {

// Plays a wave file once without waiting; a sound still playing is cut off.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& path) = 0;
};

// The desktop's sound (paplay, else aplay); a missing player passes silently.
class SystemSoundPlayer : public SoundPlayer {
  public:
    ~SystemSoundPlayer() override;
    void play(const QString& path) override;

  private:
    void stop();
    int m_pid = -1;
};

// The player in use: the system's unless a test double is installed.
SoundPlayer& soundPlayer();

// Test double: records every path it is asked to play. Installs itself for its lifetime and puts the
// previous player back.
class RecordingSoundPlayer : public SoundPlayer {
  public:
    RecordingSoundPlayer();
    ~RecordingSoundPlayer() override;
    RecordingSoundPlayer(const RecordingSoundPlayer&) = delete;
    RecordingSoundPlayer& operator=(const RecordingSoundPlayer&) = delete;
    void play(const QString& path) override { played.push_back(path); }

    std::vector<QString> played;

  private:
    SoundPlayer* m_previous;
};

}  // namespace platform

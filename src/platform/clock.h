#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {

// Today's date and the time of day, replaceable in tests.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDate today() const { return now().date(); }
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
  public:
    QDateTime now() const override;
};

// The clock in use: the system clock unless a ScopedClock (or a ManualClock) is alive.
const Clock& clock();

// Puts clock in use for its lifetime; the previous one comes back when it goes.
class ScopedClock {
  public:
    explicit ScopedClock(const Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    const Clock* m_previous;
};

// Test double: a settable local time that may move on by a step at every reading of now().
// Installs itself for its lifetime.
class ManualClock : public Clock {
  public:
    explicit ManualClock(const QDateTime& start);
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    QDate today() const override { return m_now.date(); }
    QDateTime now() const override;

    void set(const QDateTime& when) { m_now = when; }
    void advance(qint64 msecs) { m_now = m_now.addMSecs(msecs); }
    void setStep(qint64 msecs) { m_step = msecs; }  // added after every reading of now()

  private:
    mutable QDateTime m_now;
    qint64 m_step = 0;
    const Clock* m_previous;
};

}  // namespace platform

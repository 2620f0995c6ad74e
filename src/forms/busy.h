#pragma once

#include <QObject>

namespace forms {

// While alive the program is busy: a wait cursor shows, and every key, click, wheel turn and close
// request that reaches any window is dropped (not queued for afterwards), while painting, timers and
// the other window messages go on. For a call that must return only when its work ends but keeps
// the windows alive meanwhile through a MessagePump.
class BusyWindows : public QObject {
  public:
    BusyWindows();
    ~BusyWindows() override;
    BusyWindows(const BusyWindows&) = delete;
    BusyWindows& operator=(const BusyWindows&) = delete;

    // True while a BusyWindows is alive.
    static bool active();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace forms

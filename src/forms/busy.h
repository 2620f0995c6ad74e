#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace forms {

// While alive the program waits on a call: a wait cursor shows, and every key, click, wheel turn,
// shortcut and close request from the desktop is dropped (not queued for afterwards), whatever object
// it is meant for, and no action registered through userAction() runs. Painting, timers and the
// program's own releases of windows go on. The one way in is a window that opens during the wait (the wait's
// own box): it takes its input as usual, and the modality keeps every other window out. For a call that must
// return only when its work ends but keeps the windows alive meanwhile through a MessagePump.
class BusyWindows : public QObject {
  public:
    BusyWindows();
    ~BusyWindows() override;
    BusyWindows(const BusyWindows&) = delete;
    BusyWindows& operator=(const BusyWindows&) = delete;

    // True while a BusyWindows is alive.
    static bool active();

    // True while the person's input is held out: a wait is on and no window of its own is active.
    static bool holdsInput();

    // Runs action now when no wait is on, otherwise once the last wait has ended (through guarded()).
    // For what must not cut a wait short, such as the end of the program asked from outside.
    static void whenIdle(std::function<void()> action);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool opensDuringTheWait(const QWidget* window) const;

    std::vector<QPointer<QWidget>> m_ownWindows;  // shown while this wait is on
};

}  // namespace forms

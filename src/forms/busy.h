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
// program's own releases of windows go on. The one way in is a window created during the wait (the
// wait's own box): it takes its input as usual, and the modality keeps every other window out. A window
// that existed before stays out whatever befalls it meanwhile (minimised and restored, activated,
// raised). For a call that must return only when its work ends, no longer, and keeps the windows alive
// meanwhile through a MessagePump: whatever the person answers after the work (a result window, a
// box saying there was nothing) opens once the wait is over.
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

    // True while a wait is on and window (nullptr: none) is not one of the innermost wait's own.
    static bool holdsInputOf(const QWidget* window);

    // Runs action now when no wait is on, otherwise once the last wait has ended (through guarded()).
    // For what must not cut a wait short, such as a browse reading its table again.
    static void whenIdle(std::function<void()> action);

    // The end of the program asked from outside (a signal): as whenIdle, and meanwhile endAsked()
    // tells a wait that can be given up (one for another program's lock) to give up at once.
    static void endWhenIdle(std::function<void()> end);
    static bool endAsked();

    // Runs now what waits for the last wait to end, for a caller that will not return to the event
    // loop (the start-up, left through a given-up wait).
    static void runWhatWaited();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool ownsWindow(const QWidget* window) const;

    std::vector<QPointer<QWidget>> m_before;  // the windows that existed when the wait began
};

}  // namespace forms

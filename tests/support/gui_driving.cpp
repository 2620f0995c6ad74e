/*
 * Drives windows from inside a test through the Qt event loop. whenWindow polls by timer until a
 * named window is visible and hands it to a step, with one time limit for its appearance and
 * another for its closing, so a stuck window becomes a test failure. The key helpers activate a
 * window before they send to its focus widget, and waitFor keeps events running while it waits.
 * BrowseDisturbance changes a browse from a timer while other code is at work.
 */
#include "support/gui_driving.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTest>
#include <QWindow>
#include <memory>

#include "forms/form_registry.h"

namespace testing_support {

QWidget* openWindow(const QString& name) {
    QWidget* w = forms::findWindow(name);
    return w != nullptr && w->isVisible() ? w : nullptr;
}

void stepWithDeadline(QWidget* w, const std::function<void(QWidget*)>& step) {
    QPointer<QWidget> guard = w;
    step(w);
    // The ten seconds start once the step has returned. The QPointer turns null if the window is
    // destroyed meanwhile, so the check doesn't touch a dead widget.
    QTimer::singleShot(10000, [guard] {
        if (guard && guard->isVisible()) {
            ADD_FAILURE() << "window " << guard->objectName().toStdString() << " left open";
            forms::releaseWindow(guard);
        }
    });
}

QPointer<QTimer> whenWindow(const QString& name, std::function<void(QWidget*)> step) {
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, name, step] {
        QWidget* w = openWindow(name);
        if (w == nullptr) {
            if (elapsed->elapsed() > 10000) {
                ADD_FAILURE() << "window " << name.toStdString() << " did not appear";
                timer->deleteLater();
                timer->stop();
            }
            return;
        }
        // Stopped before the step runs: a step that spins the event loop would otherwise let the
        // timer fire again and start the step twice.
        timer->stop();
        timer->deleteLater();
        stepWithDeadline(w, step);
    });
    timer->start(10);
    return timer;
}

void type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        auto key = Qt::Key_unknown;
        if (c == QLatin1Char(' ')) {
            key = Qt::Key_Space;
        } else if (c.isLetterOrNumber() && c.unicode() < 0x80) {
            // Qt's key codes for ASCII letters equal the upper-case character, so "a" gives 0x41,
            // Key_A. Other characters go out as Key_unknown and arrive through the event's text.
            key = Qt::Key(c.toUpper().unicode());
        }
        QTest::sendKeyEvent(QTest::Click, w, key, QString(c), Qt::NoModifier);
    }
}

void paste(QWidget* w, const QString& clip) {
    QGuiApplication::clipboard()->setText(clip);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

void retype(QWidget* w, const QString& text) {
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    type(w, text);
}

bool drawnAsPlainText(QLabel* label) {
    // If the label took its text as markup, "<b>x</b>" would measure as one letter, while the
    // plain copy measures all eight characters.
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(label->font());
    plain.setFrameStyle(label->frameStyle());
    plain.setText(label->text());
    return label->sizeHint() == plain.sizeHint();
}

bool waitFor(const std::function<bool()>& pred, int ms) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with ms at
    // 0.
    while (!pred()) {
        if (t.elapsed() > ms) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

void activate(QWidget* w) {
    w->activateWindow();
    w->raise();
    waitFor([w] { return QApplication::activeWindow() == w; }, 1000);
}

void minimiseAndRestore(QWidget* w) {
    w->showMinimized();
    waitFor([w] { return w->isMinimized(); }, 1000);
    w->showNormal();
    waitFor([w] { return !w->isMinimized(); }, 1000);
    activate(w);
}

void desktopCloseRequest(QWidget* window) {
    // As the window system hands it over: to the window's platform window, which asks the widget.
    if (QWindow* handle = window->windowHandle()) {
        QCloseEvent request;
        QCoreApplication::sendEvent(handle, &request);
    }
}

void altKey(QWidget* window, char letter) {
    activate(window);
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    // letter must be lower case: "c" gives Key_A + 2, Key_C.
    QTest::keyClick(target, Qt::Key(Qt::Key_A + (letter - 'a')), Qt::AltModifier);
}

void key(QWidget* window, Qt::Key k) {
    activate(window);
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, k);
}

BrowseDisturbance::BrowseDisturbance(forms::DataBrowse* browse, int times) : m_browse(browse) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, times] {
        if (m_times >= times) {
            m_timer.stop();
            return;
        }
        disturbOnce();
    });
    // An interval of 0 fires whenever the event loop has no other events waiting, so disturbances
    // fall between the browse's own work.
    m_timer.start(0);
}

BrowseDisturbance::~BrowseDisturbance() = default;

void BrowseDisturbance::disturbOnce() {
    if (m_browse == nullptr) {
        return;
    }
    // Even turns grow and odd turns shrink by the same amount, so two turns ask for the starting
    // size again.
    const QSize step = m_times % 2 == 0 ? QSize(40, 60) : QSize(-40, -60);
    QWidget* window = m_browse->window();
    window->resize(window->size() + step);
    m_browse->resize(m_browse->size() + step);  // at once, whatever the window system makes of the above
    m_browse->hide();
    m_browse->show();
    m_browse->refresh();
    ++m_times;
}

}  // namespace testing_support

/*
 * Runs the start-up splash and connects the library to three routines of the application.
 * WN_SPLASH(1) builds the window, lets it paint, then calls two of the hooks around a timed pause
 * and closes it through WN_SPLASH(2). While g_splash points to a window, code run from those hooks
 * can change its status line with WN_MENSASPLASH. Hooks must be installed before the splash runs,
 * since an unset one is passed over without notice. The window's size comes from LJANELA and
 * AJANELA, which must be filled by then.
 */
#include "funcoes/splash.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QThread>

#include "forms/form_registry.h"
#include "forms/message_pump.h"
#include "forms/session.h"
#include "globals/globals.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace funcoes {

namespace {

// QPointer turns null by itself when Qt deletes the window, for instance together with its parent,
// so the tests below see no stale address.
QPointer<QWidget> g_splash;

ApplicationHooks& hooks() {
    static ApplicationHooks current;
    return current;
}

QLabel* label(QWidget* parent, const char* name, QRect geometry, int points, const QColor& text,
              const QColor& background, bool bold = false) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    QFont font(QStringLiteral("Times New Roman"), points);
    font.setBold(bold);
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, text);
    // A fully transparent background means no fill, so the logo beneath stays visible; another
    // colour is painted behind the text.
    if (background.alpha() == 0) {
        l->setAutoFillBackground(false);
    } else {
        palette.setColor(QPalette::Window, background);
        l->setAutoFillBackground(true);
    }
    l->setPalette(palette);
    return l;
}

QWidget* buildSplash() {
    const int w = environment::LJANELA / 2 + 200;
    const int h = environment::AJANELA / 2;
    auto* window = new QWidget(forms::mainWindow(), Qt::Window | Qt::FramelessWindowHint);
    window->setObjectName(QStringLiteral("janelasplash"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFixedSize(w, h);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 192));
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    const QRect area(3, 3, w - 20, h - 45);
    auto* frame = new QFrame(window);
    frame->setObjectName(QStringLiteral("fundosplash"));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(area);

    const QString logo = platform::findExisting(platform::joinPath(QDir::currentPath(), SPLASH_LOGO));
    const bool withLogo = !logo.isEmpty();
    if (withLogo) {
        // Created after the frame and before the labels, because later siblings lie on top: the
        // picture covers the frame, and the texts cover the picture.
        auto* picture = new QLabel(window);
        picture->setObjectName(QStringLiteral("fundologotic"));
        picture->setGeometry(area);
        picture->setScaledContents(true);
        picture->setPixmap(QPixmap(logo));
    }
    const QColor big = withLogo ? QColor(255, 0, 0) : QColor(0, 0, 255);
    const QColor behind = withLogo ? QColor(Qt::transparent) : QColor(255, 255, 128);
    label(window, "lblinhaspla1", QRect(5, h / 2 - 150, w - 25, 90), 55, big, behind)->setText(SPLASH_MAKER);
    label(window, "lblinhaspla2", QRect(5, h / 2, w - 25, 90), 55, big, behind)->setText(SPLASH_PHONE);

    const QDate today = platform::clock().today();
    if (today.month() == 12) {
        label(window, "lbfeliznatal", QRect(5, h / 2 + 95, w - 25, 25), 14, Qt::red, Qt::white)
            ->setText(today.day() <= 25 ? QStringLiteral("FLIZ NATAL E PRÓSPERO ANO NOVO!")
                                        : QStringLiteral("PRÓSPERO ANO NOVO!"));
    }
    label(window, "lbindexa", QRect(2, h - 40, w - 10, 22), 12, Qt::red, Qt::white, true)
        ->setText(QStringLiteral("Indexando!"));

    window->move(0, 0);
    const platform::ScreenSize screen = forms::primaryScreenSize();
    window->move((screen.width - w) / 2, (screen.height - h) / 2);
    return window;
}

}  // namespace

void WN_SPLASH(int action) {
    if (action != 1) {
        if (g_splash) {
            // g_splash is cleared before the release, so code that runs during it finds no open
            // splash.
            QWidget* splash = g_splash;
            g_splash = nullptr;
            forms::releaseWindow(splash);
        }
        return;
    }
    // When already open, the window is only minimised and restored; the hooks and the pause do not
    // run a second time.
    if (g_splash) {
        g_splash->showMinimized();
        g_splash->showNormal();
        return;
    }
    g_splash = buildSplash();
    g_splash->show();
    // Without this pass the window could stay unpainted while the hooks below keep the thread
    // busy.
    forms::letPendingMessagesRun();

    WN_FRASEPROFET();
    PARASPLASH();
    ABRE_EMP();
    WN_SPLASH(2);
}

void PARASPLASH() {
    const QDateTime end = platform::clock().now().addSecs(3);
    // The clock has to advance for the loop to end; the 10 ms sleep keeps the wait from using the
    // processor fully.
    while (platform::clock().now() < end) {
        forms::letPendingMessagesRun();
        QThread::msleep(10);
    }
}

void WN_MENSASPLASH(const QString& text) {
    if (!g_splash) {
        return;
    }
    if (auto* status = g_splash->findChild<QLabel*>(QStringLiteral("lbindexa"))) {
        status->setText(text);
        forms::letPendingMessagesRun();
    }
}

void WN_MOSTRAOSDOIS(const QString& text) {
    WN_MENSASPLASH(text);
    WN_MOSTRASTATUS(text);
}

void setApplicationHooks(ApplicationHooks h) {
    hooks() = std::move(h);
}

// The current hooks move into m_previous and come back in the destructor, so nested scopes must
// end in reverse order.
ScopedApplicationHooks::ScopedApplicationHooks(ApplicationHooks h) : m_previous(std::move(hooks())) {
    hooks() = std::move(h);
}

ScopedApplicationHooks::~ScopedApplicationHooks() {
    hooks() = std::move(m_previous);
}

void WN_FRASEPROFET() {
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (hooks().WN_FRASEPROFET) {
        hooks().WN_FRASEPROFET();
    }
}

void ABRE_EMP() {
    if (hooks().ABRE_EMP) {
        hooks().ABRE_EMP();
    }
}

void WN_MOSTRASTATUS(const QString& text) {
    if (hooks().WN_MOSTRASTATUS) {
        hooks().WN_MOSTRASTATUS(text);
    }
}

}  // namespace funcoes

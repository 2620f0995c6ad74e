/*
 * Examines the splash window from the inside, through the application hooks that WN_SPLASH(1) runs
 * while the window is open. That call returns only after the splash has closed, so a hook stores
 * what it sees in a local variable and the test checks it afterwards. The fixture fixes the
 * screen, the program's window size and the clock, which advances by being read, so the
 * three-second pauses need no matching real time. WN_SPLASH(2) closes a splash that is still open.
 */
#include "funcoes/splash.h"

#include "forms/form_registry.h"
#include "funcoes_support.h"
#include "platform/clock.h"
#include "platform/screen.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <optional>

namespace {

using funcoes_test::InTempFolder;

// What the splash looked like while the application's first hook ran.
struct SplashSeen {
    // Stays false when no splash window was found; the other fields then keep their defaults and
    // say nothing about the window.
    bool open = false;
    QRect geometry;
    std::optional<QString> greeting;  // nullopt: no greeting label
    QString status;
    QColor bigText;
    QColor bigBackground;
    // Tells whether the label paints its own background, which it must not do over the picture.
    bool bigFilled = false;
    bool picture = false;
    // Starts true and turns false at the first child that sticks out of the window.
    bool childrenInside = true;
};

// A 1024 x 768 screen and a clock that moves half a second at every reading.
class Splash : public InTempFolder {
  protected:
    void SetUp() override {
        InTempFolder::SetUp();
        m_width = environment::LJANELA;
        m_height = environment::AJANELA;
        environment::LJANELA = 1024;
        // 20 less than the screen height of 768, so a test can tell which of the two heights a
        // calculation used.
        environment::AJANELA = 748;
        // A wait measured on this clock ends after a few readings: three seconds take six steps of
        // 500 ms.
        m_clock.setStep(500);
    }
    void TearDown() override {
        // Closes a splash that an aborted test may have left open, and does nothing if there is
        // none. It runs before the sizes and the temporary folder are given back.
        funcoes::WN_SPLASH(2);
        environment::LJANELA = m_width;
        environment::AJANELA = m_height;
        InTempFolder::TearDown();
    }

    // Must be called from a hook, as the window is gone once WN_SPLASH(1) has returned. The
    // controls are found by their object names.
    static SplashSeen look() {
        SplashSeen seen;
        QWidget* splash = forms::findWindow(QStringLiteral("janelasplash"));
        if (splash == nullptr) {
            return seen;
        }
        seen.open = splash->isVisible();
        seen.geometry = splash->geometry();
        // Without this label greeting stays nullopt, which keeps "no label" apart from "a label
        // with no text".
        if (auto* greeting = splash->findChild<QLabel*>(QStringLiteral("lbfeliznatal"))) {
            seen.greeting = greeting->text();
        }
        if (auto* status = splash->findChild<QLabel*>(QStringLiteral("lbindexa"))) {
            seen.status = status->text();
        }
        if (auto* big = splash->findChild<QLabel*>(QStringLiteral("lblinhaspla1"))) {
            seen.bigText = big->palette().color(QPalette::WindowText);
            seen.bigBackground = big->palette().color(QPalette::Window);
            seen.bigFilled = big->autoFillBackground();
        }
        seen.picture = splash->findChild<QLabel*>(QStringLiteral("fundologotic")) != nullptr;
        for (QWidget* child : splash->findChildren<QWidget*>()) {
            // The child's whole rectangle must fit; one that only touches the edge still counts as
            // inside.
            if (!splash->rect().contains(child->geometry())) {
                seen.childrenInside = false;
            }
        }
        return seen;
    }

    // Shows the splash on day and records it from the first hook.
    SplashSeen showOn(QDate day) {
        // The date is set before the splash opens, because the greeting is chosen for that day.
        m_clock.set(QDateTime(day, QTime(8, 0)));
        SplashSeen seen;
        // Only the first hook is filled in. It writes to seen by reference; hooks is declared
        // later and so is destroyed before seen.
        const funcoes::ScopedApplicationHooks hooks({[&] { seen = look(); }, {}, {}});
        funcoes::WN_SPLASH(1);
        return seen;
    }

    // The clock and the screen are members, so both are already in force when SetUp runs.
    platform::ManualClock m_clock{QDateTime(QDate(2026, 12, 17), QTime(8, 0))};
    platform::ScopedScreenSize m_screen{platform::ScreenSize{1024, 768}};

  private:
    int m_width = 0;
    int m_height = 0;
};

TEST_F(Splash, TheGreetingFollowsTheDayOfDecember) {
    const struct {
        QDate day;
        std::optional<QString> greeting;
    } cases[] = {
        {QDate(2026, 12, 1), QStringLiteral("FLIZ NATAL E PRÓSPERO ANO NOVO!")},
        {QDate(2026, 12, 25), QStringLiteral("FLIZ NATAL E PRÓSPERO ANO NOVO!")},
        {QDate(2026, 12, 26), QStringLiteral("PRÓSPERO ANO NOVO!")},
        {QDate(2026, 12, 31), QStringLiteral("PRÓSPERO ANO NOVO!")},
        {QDate(2026, 11, 30), std::nullopt},
        {QDate(2027, 1, 1), std::nullopt},
    };
    for (const auto& c : cases) {
        const SplashSeen seen = showOn(c.day);
        EXPECT_TRUE(seen.open);
        EXPECT_EQ(seen.greeting, c.greeting) << c.day.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(Splash, ItIsCentredWithItsControlsInsideAndTheStatusLineStartsIndexing) {
    // A day with a greeting, so that this optional label is also checked for lying inside the
    // window.
    const SplashSeen seen = showOn(QDate(2026, 12, 20));
    EXPECT_EQ(seen.geometry.size(), QSize(1024 / 2 + 200, 748 / 2));
    // The size comes from the program's window, 1024 / 2 + 200 = 712 by 748 / 2 = 374, but the
    // centring uses the full screen: (1024 - 712) / 2 = 156 and (768 - 374) / 2 = 197.
    EXPECT_EQ(seen.geometry.topLeft(), QPoint((1024 - 712) / 2, (768 - 374) / 2));
    EXPECT_TRUE(seen.childrenInside);
    EXPECT_EQ(seen.status, QStringLiteral("Indexando!"));
}

TEST_F(Splash, WithoutTheLogoTheLargeLabelsAreBlueOnLightYellowAndWithItRedOnThePicture) {
    SplashSeen seen = showOn(QDate(2026, 11, 5));
    EXPECT_FALSE(seen.picture);
    EXPECT_EQ(seen.bigText, QColor(0, 0, 255));
    EXPECT_TRUE(seen.bigFilled);
    EXPECT_EQ(seen.bigBackground, QColor(255, 255, 128));

    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(path(QStringLiteral("dorix.jpg")), "JPG"));  // found without regard to case
    // The same day again, so the logo file is the only difference. It must be looked for at every
    // opening, not remembered as absent from the first.
    seen = showOn(QDate(2026, 11, 5));
    EXPECT_TRUE(seen.picture);
    EXPECT_EQ(seen.bigText, QColor(255, 0, 0));
    EXPECT_FALSE(seen.bigFilled);
}

TEST_F(Splash, TheHooksRunInOrderThreeSecondsApartAndTheSplashClosesItself) {
    std::vector<QString> calls;
    QDateTime first;
    QDateTime second;
    bool openAtSecond = false;
    const funcoes::ScopedApplicationHooks hooks({[&] {
                                                     calls.push_back(QStringLiteral("WN_FRASEPROFET"));
                                                     // Taken from the same stepped clock that the splash
                                                     // waits on, so the gap is simulated time.
                                                     first = platform::clock().now();
                                                 },
                                                 [&] {
                                                     calls.push_back(QStringLiteral("ABRE_EMP"));
                                                     second = platform::clock().now();
                                                     openAtSecond =
                                                         forms::windowExists(QStringLiteral("janelasplash"));
                                                 },
                                                 {}});
    funcoes::WN_SPLASH(1);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("WN_FRASEPROFET"), QStringLiteral("ABRE_EMP")}));
    // A lower bound, since every reading, this test's own included, adds another 500 ms.
    EXPECT_GE(first.msecsTo(second), 3000);
    EXPECT_TRUE(openAtSecond);
    // No WN_SPLASH(2) was called here, so the splash ended by itself after the second hook.
    EXPECT_FALSE(forms::windowExists(QStringLiteral("janelasplash")));
}

TEST_F(Splash, TheStatusLineChangesOnlyWhileTheSplashIsOpenAndTheApplicationAlwaysHearsOfIt) {
    std::vector<QString> status;
    QString shown;
    const funcoes::ScopedApplicationHooks hooks({[&] {
                                                     // One call has to reach two places: the status line,
                                                     // read back by look() at once, and the application's
                                                     // status hook.
                                                     funcoes::WN_MOSTRAOSDOIS(
                                                         QStringLiteral("Abrindo tabelas"));
                                                     shown = look().status;
                                                 },
                                                 {},
                                                 [&](const QString& text) { status.push_back(text); }});
    funcoes::WN_SPLASH(1);
    EXPECT_EQ(shown, QStringLiteral("Abrindo tabelas"));

    // With the splash closed this changes nothing, and it does not reach the hook either:
    // "fechada" is missing from the list below. WN_MOSTRAOSDOIS still passes on "Pronto".
    funcoes::WN_MENSASPLASH(QStringLiteral("fechada"));
    funcoes::WN_MOSTRAOSDOIS(QStringLiteral("Pronto"));
    funcoes::WN_SPLASH(2);
    EXPECT_FALSE(forms::windowExists(QStringLiteral("janelasplash")));
    EXPECT_EQ(status, (std::vector<QString>{QStringLiteral("Abrindo tabelas"), QStringLiteral("Pronto")}));
}

TEST_F(Splash, TheApplicationsHooksDoNothingUntilSet) {
    // No hooks are installed here, so each of these calls must return without effect, and
    // WN_SPLASH(1) must still run through to its own closing.
    funcoes::WN_FRASEPROFET();
    funcoes::ABRE_EMP();
    funcoes::WN_MOSTRASTATUS(QStringLiteral("x"));
    funcoes::WN_SPLASH(1);
    EXPECT_FALSE(forms::windowExists(QStringLiteral("janelasplash")));
}

}  // namespace

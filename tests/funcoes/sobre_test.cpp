// The About window: caption and title, the year of the rights line, the links and the ways out.
#include <gtest/gtest.h>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>

#include "forms/form_registry.h"
#include "funcoes/sobre.h"
#include "platform/clock.h"
#include "platform/desktop_open.h"

namespace {

const QString kWindow = QStringLiteral("janelasobre");

QLabel* label(const char* name) {
    return forms::control<QLabel>(kWindow, QString::fromLatin1(name));
}

class SobreTest : public ::testing::Test {
  protected:
    // Opens the window with `title` and runs `steps` once it shows; the window must be gone once
    // WN_SOBRE has returned.
    void open(const QString& title, std::function<void()> steps) {
        QTimer::singleShot(0, [steps = std::move(steps)] {
            ASSERT_TRUE(forms::windowExists(kWindow));
            steps();
        });
        bool forced = false;
        QTimer fallback;
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, [&forced] {
            if (QWidget* w = forms::findWindow(kWindow)) {
                forced = true;
                forms::releaseWindow(w);
            }
        });
        fallback.start(3000);
        funcoes::WN_SOBRE(title);
        EXPECT_FALSE(forced) << "the window stayed open";
        EXPECT_FALSE(forms::windowExists(kWindow));
    }

    platform::RecordingDesktopOpener m_opener;
    platform::ManualClock m_clock{QDateTime(QDate(2026, 12, 31), QTime(23, 59, 0))};
};

TEST_F(SobreTest, CaptionAndTitleLineNameTheProgramOrSistema) {
    struct Case {
        QString title;
        QString caption;
        QString line;
    };
    const std::vector<Case> cases{{"Korvine v8.1.1_2023", "Sobre Korvine v8.1.1_2023", "Korvine v8.1.1_2023"},
                                  {"  Korvine  ", "Sobre   Korvine  ", "Korvine"},
                                  {"", "Sobre Sistema", "Sistema"},
                                  {"   ", "Sobre Sistema", "Sistema"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        open(c.title, [&c] {
            EXPECT_EQ(forms::findWindow(kWindow)->windowTitle(), c.caption);
            EXPECT_EQ(label("lbnomeprograma")->text(), c.line);
            EXPECT_EQ(label("lbinforma")->text(), "DORIX Solução em TI");
            funcoes::WN_FECHASOBRE();
        });
    }
}

TEST_F(SobreTest, TheRightsLineEndsWithTheYearOfTheDayItOpens) {
    open("Korvine", [] {
        EXPECT_TRUE(label("lbdireitos")->text().endsWith("2026"));
        funcoes::WN_FECHASOBRE();
    });
    m_clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
    open("Korvine", [] {
        EXPECT_TRUE(label("lbdireitos")->text().endsWith("2027"));
        funcoes::WN_FECHASOBRE();
    });
}

TEST_F(SobreTest, OkEscAndTheCloseBoxEachCloseTheWindow) {
    open("Korvine",
         [] { QTest::mouseClick(forms::control<QPushButton>(kWindow, "botaofechasobre"), Qt::LeftButton); });
    // OK has the keyboard as the window opens: Enter presses it, as Space does.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        open("Korvine", [key] {
            auto* ok = forms::control<QPushButton>(kWindow, "botaofechasobre");
            ASSERT_EQ(forms::findWindow(kWindow)->focusWidget(), ok);
            QTest::keyClick(ok, key);
        });
    }
    open("Korvine", [] { QTest::keyClick(forms::findWindow(kWindow), Qt::Key_Escape); });
    open("Korvine", [] {
        QWidget* w = forms::findWindow(kWindow);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
        w->close();
    });
    // Closing it when it is not open does nothing.
    funcoes::WN_FECHASOBRE();
}

// A host or e-mail domain reserved for examples: example.com and its names, or a name under .example.
bool reserved(const QString& host) {
    return host == "example.com" || host.endsWith(".example.com") || host.endsWith(".example");
}

// What a person sees and what a click opens lead to no one: the maker's data are placeholders.
TEST_F(SobreTest, TheMakersDataLeadNowhere) {
    QString email;
    QString site;
    QString phone;
    open("Korvine", [&] {
        email = label("txemailsobre")->text();
        site = label("txsitesobre")->text();
        phone = label("txfonesobre")->text();
        QTest::mouseClick(label("txemailsobre"), Qt::LeftButton);
        QTest::mouseClick(label("txsitesobre"), Qt::LeftButton);
        funcoes::WN_FECHASOBRE();
    });
    EXPECT_TRUE(reserved(email.section('@', 1))) << email.toStdString();
    EXPECT_TRUE(reserved(site)) << site.toStdString();
    ASSERT_EQ(m_opener.opened.size(), 2u);
    for (const QString& page : m_opener.opened) {
        EXPECT_TRUE(reserved(QUrl(page).host())) << page.toStdString();
    }
    // Digits, all of them zeros: no area code or number that can be dialled.
    const bool zeros = phone.contains('0') && std::all_of(phone.begin(), phone.end(),
                                                          [](QChar c) { return !c.isDigit() || c == '0'; });
    EXPECT_TRUE(zeros) << phone.toStdString();
}

TEST_F(SobreTest, TheLinksOpenTheMakersPagesWithAPointingHand) {
    open("Korvine", [] {
        for (const char* name : {"txemailsobre", "txsitesobre"}) {
            EXPECT_EQ(label(name)->cursor().shape(), Qt::PointingHandCursor);
            QTest::mouseClick(label(name), Qt::LeftButton);
        }
        EXPECT_EQ(label("txfonesobre")->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(label("txfonesobre"), Qt::LeftButton);
        funcoes::WN_FECHASOBRE();
    });
    EXPECT_EQ(m_opener.opened,
              std::vector<QString>({funcoes::makerData().contactPage, funcoes::makerData().siteAddress}));
    EXPECT_EQ(label("txemailsobre"), nullptr);
}

}  // namespace

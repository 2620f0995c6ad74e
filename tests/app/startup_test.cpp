// The whole start-up as the program runs it: the main window comes up and the exit question ends it.
#include "app/korvine.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include "environment/ambiente.h"
#include "forms/form_registry.h"
#include "forms/message_box.h"
#include "forms/release_all.h"
#include "forms/session.h"

namespace {

TEST(Startup, FirstStartShowsTheMaximisedMainWindowTitledWithTheDefaultCompany) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const forms::ScopedInstanceKey key(QStringLiteral("/test/korvine-") +
                                       QUuid::createUuid().toString(QUuid::WithoutBraces));
    forms::ScriptedMessageBoxes boxes;
    std::vector<int> ended;
    const forms::ScopedEndProgramHook endHook([&](int code) { ended.push_back(code); });

    ASSERT_TRUE(app::startUp());

    QWidget* w = forms::findWindow(QStringLiteral("janelaagenda"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Korvine v8.1.1_2023 - EMPRESA PADRÃO"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized());
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("CONFIGDX.INI"))));

    // The message loop ends through the exit question.
    boxes.answers = {forms::MsgResult::Yes};
    QTimer::singleShot(0, [w] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_Escape);
        QCoreApplication::exit(0);  // the end hook returned: leave the loop of this test
    });
    QApplication::exec();
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(ended, std::vector<int>{0});

    QDir::setCurrent(previous);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

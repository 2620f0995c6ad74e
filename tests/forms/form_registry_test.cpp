#include "forms/form_registry.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "forms/release_all.h"
#include "store/workspace.h"

namespace {

QWidget* window(const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

TEST(FormRegistry, WindowsAndControlsAreFoundByNameWithoutRegardToCase) {
    QWidget* w = window("janelarecados");
    auto* box = new QLineEdit(new QWidget(w));
    box->setObjectName(QStringLiteral("txnome"));
    w->show();

    EXPECT_EQ(forms::findWindow(QStringLiteral("JanelaRecados")), w);
    EXPECT_TRUE(forms::windowExists(QStringLiteral("janelarecados")));
    EXPECT_FALSE(forms::windowExists(QStringLiteral("janelaagenda")));
    EXPECT_EQ(forms::control<QLineEdit>(QStringLiteral("janelarecados"), QStringLiteral("TXNOME")), box);
    EXPECT_TRUE(forms::controlExists(QStringLiteral("janelarecados"), QStringLiteral("txnome")));
    EXPECT_FALSE(forms::controlExists(QStringLiteral("janelarecados"), QStringLiteral("txfone")));
    EXPECT_FALSE(forms::controlExists(QStringLiteral("outra"), QStringLiteral("txnome")));

    QPointer<QWidget> guard(w);
    forms::releaseWindow(w);
    EXPECT_FALSE(forms::windowExists(QStringLiteral("janelarecados")));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(guard.isNull());  // deleted later, not at once
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(ReleaseAllWindows, RunsEveryHandlerWithTheMainWindowLastAndEndsWithCodeZero) {
    std::vector<int> ended;
    const forms::ScopedEndProgramHook endHook([&](int code) { ended.push_back(code); });
    std::vector<QString> order;

    QWidget* main = window("janelaagenda");
    QWidget* child = window("janelarecados");
    QWidget* hiddenChild = window("janelaconsulta");
    QWidget* plain = window("janelasobre");
    for (QWidget* w : {main, child, plain}) {
        w->show();
    }
    forms::setMainWindow(main);
    forms::setReleaseHandler(main, [&] {
        order.push_back(QStringLiteral("main"));
        // Windows still exist while the main window's handler runs? They are released already.
        EXPECT_FALSE(forms::windowExists(QStringLiteral("janelarecados")));
    });
    // A handler that releases its own window itself.
    forms::setReleaseHandler(child, [&] {
        order.push_back(QStringLiteral("child"));
        forms::releaseWindow(child);
    });
    forms::setReleaseHandler(hiddenChild, [&] { order.push_back(QStringLiteral("hidden")); });
    QPointer<QWidget> guards[] = {main, child, hiddenChild, plain};
    QTemporaryDir dir;
    const std::string table = dir.filePath(QStringLiteral("agenda.DBF")).toStdString();
    ASSERT_TRUE(store::createTable(table, {{"un_nometel", store::FieldType::Character, 40, 0}}));
    ASSERT_NE(store::workspace().use("agenda", table, store::OpenMode::Shared), nullptr);

    forms::releaseAllWindows();

    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), QStringLiteral("main"));
    EXPECT_EQ(ended, std::vector<int>{0});
    EXPECT_EQ(store::workspace().find("agenda"), nullptr);
    EXPECT_TRUE(forms::releasingAllWindows());
    for (const char* name : {"janelaagenda", "janelarecados", "janelaconsulta", "janelasobre"}) {
        EXPECT_FALSE(forms::windowExists(QString::fromLatin1(name))) << name;
    }
    forms::releaseAllWindows();  // a second call while ending does nothing
    EXPECT_EQ(order.size(), 3u);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& g : guards) {
        EXPECT_TRUE(g.isNull());
    }
}

}  // namespace

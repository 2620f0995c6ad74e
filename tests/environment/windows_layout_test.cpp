// The reorganisation, configuration and About windows: every visible control lies inside its window.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "environment/configagenda.h"
#include "environment/reorganiza.h"
#include "forms/form_registry.h"
#include "funcoes/sobre.h"
#include "globals/globals.h"

namespace {

// Describes each visible control that sticks out of the window, as its name, position and size; an
// empty list means that all fit. In a window 400 wide, a control at 390,10 of 50x20 is listed.
QStringList controlsOutside(QWidget* window) {
    QStringList outside;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->isWindow())
            continue;
        // A control's own position is relative to its parent, so nested ones are mapped to the
        // window before the comparison.
        const QRect r(child->mapTo(window, QPoint(0, 0)), child->size());
        if (!window->rect().contains(r))
            outside << child->objectName() + " " + QString::number(r.x()) + "," + QString::number(r.y()) +
                           " " + QString::number(r.width()) + "x" + QString::number(r.height());
    }
    return outside;
}

TEST(WindowLayout, EveryControlOfTheReorganisationConfigurationAndAboutWindowsLiesInside) {
    QTemporaryDir root;
    environment::C_GERAL = root.path();
    environment::C_EMPRESA = QStringLiteral("EMPRESA");
    // The long folder name tests whether a control that shows the path grows past the edge.
    environment::C_DADOS = root.path() + "/ARQUIVO/" + QString(90, QLatin1Char('x'));
    const std::vector<std::pair<QString, std::function<void()>>> windows{
        {"janelareorganiza", [] { environment::WN_REORGANIZA(); }},
        {"janelaconfigagenda", [] { environment::WN_CONFIGAGENDA(); }},
        {"janelasobre", [] { funcoes::WN_SOBRE(QStringLiteral("Korvine v8.1.1_2023")); }},
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name.toStdString());
        bool checked = false;
        // The timer is set before open(), which runs the event loop the check needs. Releasing the
        // window lets open() return.
        QTimer::singleShot(0, [&name, &checked] {
            QWidget* w = forms::findWindow(name);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(controlsOutside(w), QStringList());
            // A window without controls would pass the check above for nothing.
            EXPECT_GT(w->findChildren<QWidget*>().size(), 1);
            checked = true;
            forms::releaseWindow(w);
        });
        open();
        EXPECT_TRUE(checked);
    }
}

}  // namespace

/*
 * Exercises a tool bar whose buttons also answer to Alt plus the underlined letter of their
 * caption. The fixture puts it in a window whose menus claim some of the same letters, and leaves
 * the focus in a text box, so keys have to reach the buttons from outside the bar. Counters raised
 * by the button actions show what ran, and the active popup shows whether a menu opened. A
 * separate test renders a button to an image and looks for caption pixels at its edges.
 */
#include "forms/tool_bar.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "forms/text_box.h"

namespace {

using forms::ToolBar;

class ToolBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // C and R are claimed by a menu and by a button, U by a menu only, and E by a button only;
        // the tests rely on this split.
        QMenu* cadastro = window.menuBar()->addMenu(QStringLiteral("&Cadastro"));
        cadastro->addAction(QStringLiteral("Agendamento"), [this] { ++menuRuns; });
        window.menuBar()->addMenu(QStringLiteral("&Relatório"))->addAction(QStringLiteral("&Telefones"));
        window.menuBar()->addMenu(QStringLiteral("Aj&uda"))->addAction(QStringLiteral("&Indice"));

        auto* central = new QWidget(&window);
        bar = new ToolBar(central);
        bar->addButton(QStringLiteral("botaoconsulta"), QStringLiteral("&Consulta"), QIcon(),
                       [this] { ++consulta; });
        bar->addButton(
            QStringLiteral("botaorecado"), QStringLiteral("&Recados"), QIcon(), [this] { ++recados; }, true);
        bar->addButton(QStringLiteral("botaoexclui"), QStringLiteral("&Exclui"), QIcon(),
                       [this] { ++exclui; });
        // No layout manages the bar, so it is given a width while keeping its own height.
        bar->setGeometry(0, 0, 600, bar->height());
        box = new forms::TextBox(central);
        box->setGeometry(10, 80, 100, 20);
        window.setCentralWidget(central);
        window.resize(640, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    void TearDown() override {
        // A menu left open would go on taking keyboard and mouse input, so it is closed before the
        // window goes.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    QMainWindow window;
    ToolBar* bar = nullptr;
    forms::TextBox* box = nullptr;
    int consulta = 0;
    int recados = 0;
    int exclui = 0;
    int menuRuns = 0;
};

TEST_F(ToolBarTest, ButtonsAreSeventyByFortyFiveInCreationOrder) {
    ASSERT_EQ(bar->buttons().size(), 3u);
    EXPECT_EQ(bar->button(QStringLiteral("botaoconsulta"))->size(), QSize(70, 45));
    EXPECT_LT(bar->button(QStringLiteral("botaoconsulta"))->x(),
              bar->button(QStringLiteral("botaorecado"))->x());
    // The separator after "Recados" leaves a gap.
    EXPECT_GT(
        bar->button(QStringLiteral("botaoexclui"))->x() - bar->button(QStringLiteral("botaorecado"))->x(),
        70);
    QTest::mouseClick(bar->button(QStringLiteral("botaorecado")), Qt::LeftButton);
    EXPECT_EQ(recados, 1);
}

TEST_F(ToolBarTest, AltLetterRunsTheButtonBeforeTheMenu) {
    // The key goes to the text box, not to the bar, as when a person is filling in a field.
    QTest::keyClick(box, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(consulta, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the Cadastro menu stays shut";
    QTest::keyClick(box, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(recados, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(box->text(), QString()) << "the letter is not typed";
}

TEST_F(ToolBarTest, ADisabledButtonsLetterDoesNothing) {
    bar->button(QStringLiteral("botaoexclui"))->setEnabled(false);
    QTest::keyClick(box, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(exclui, 0);
    // The same key then works, which shows that the earlier silence came from the disabled state
    // and not from a key that never arrived.
    bar->button(QStringLiteral("botaoexclui"))->setEnabled(true);
    QTest::keyClick(box, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(exclui, 1);
}

TEST_F(ToolBarTest, OtherMenuLettersStillOpenTheirMenus) {
    QTest::keyClick(box, Qt::Key_U, Qt::AltModifier);
    // The menu stays open here; TearDown closes it.
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 1000));
}

TEST_F(ToolBarTest, KeysActOnlyInTheButtonsOwnActiveWindow) {
    // A second top-level window in the same application. The bar's window is still visible but no
    // longer active, so its letters must not act.
    QWidget other;
    auto* otherBox = new forms::TextBox(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    otherBox->setFocus();
    QTest::keyClick(otherBox, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(consulta, 0);
}

}  // namespace

namespace {

// True when some pixel of the column, below the bitmap, differs from the button's background.
bool inkInColumn(const QImage& image, int column, QRgb background) {
    // Starts at row 34 to skip the picture; in an image 45 high that leaves rows 34 to 44 for the
    // caption.
    for (int y = 34; y < image.height(); ++y) {
        const QRgb c = image.pixel(column, y);
        // Compares grey levels from 0 to 255 and ignores small differences such as soft shading.
        // Against a background of 240, a pixel of 210 does not count and one of 190 does.
        if (std::abs(qGray(c) - qGray(background)) > 40) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(ToolButtonCaption, ALongCaptionIsNarrowedToFitWholeInsideTheButton) {
    QWidget window;
    auto* bar = new ToolBar(&window);
    // Set before the buttons are added, and compared at the end with the font used for the short
    // caption.
    bar->setFont(QFont(QStringLiteral("Arial"), 10));
    forms::ToolButton* longOne =
        bar->addButton(QStringLiteral("botaoagendar"), QStringLiteral("A&gendamento"), QIcon(), {});
    forms::ToolButton* shortOne =
        bar->addButton(QStringLiteral("botaonovo"), QStringLiteral("&Novo"), QIcon(), {});
    bar->setGeometry(0, 0, 300, bar->height());
    window.resize(320, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage image = longOne->grab().toImage();
    // A point just inside the corner, away from the caption, serves as the background sample.
    const QRgb background = image.pixel(1, 1);
    // Neither end of "Agendamento" is cut off by the button's edges.
    EXPECT_FALSE(inkInColumn(image, 0, background));
    EXPECT_FALSE(inkInColumn(image, image.width() - 1, background));
    // Something was drawn, and a short caption keeps the font as it is.
    bool ink = false;
    // Without this, a button that drew no caption at all would pass the two edge checks.
    for (int x = 0; x < image.width(); ++x) {
        ink = ink || inkInColumn(image, x, background);
    }
    EXPECT_TRUE(ink);
    EXPECT_EQ(shortOne->captionFont(), bar->font());
}

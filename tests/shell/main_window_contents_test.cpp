// The main window's contents: what it holds, where it stands, its keys and its contacts browse.
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>

#include "environment/data_files.h"
#include "forms/data_browse.h"
#include "forms/status_bar.h"
#include "forms/tool_bar.h"
#include "shell/animation_box.h"
#include "support/open_tables.h"

namespace {

using testing_support::OpenTables;

// Adds to the shared fixture a record of the window actions that ran, so a test can check which
// command a key, button or menu item reached.
class MainWindowContents : public OpenTables {
  protected:
    // The actions live in a global object and, after recordActions, hold this fixture's address.
    // They must be emptied before the fixture goes, or a later test could call into a destroyed
    // object.
    void TearDown() override {
        shell::mainWindowActions() = {};
        OpenTables::TearDown();
    }

    // Records which action ran.
    void recordActions() {
        // note returns a new function that appends its name to m_ran. Only the pointer to the name
        // is kept, so it must be given string literals, which last as long as the program.
        auto note = [this](const char* what) { return [this, what] { m_ran.emplace_back(what); }; };
        shell::MainWindowActions& a = shell::mainWindowActions();
        a.agendamento = note("agendamento");
        a.imprimeTelefones = note("imprime");
        a.configuracao = note("configuracao");
        a.reorganizacao = note("reorganizacao");
        a.sobre = note("sobre");
        a.novoContato = note("novo");
        a.alteraContato = note("altera");
        a.consultaContato = note("consulta");
        a.excluiContato = note("exclui");
        a.pesquisaContato = note("pesquisa");
        a.recados = note("recados");
        a.recadosEntregues = note("entregues");
    }

    // Holds the names in the order the actions ran, so an action that runs twice for one key shows
    // up as two entries.
    std::vector<std::string> m_ran;
};

TEST_F(MainWindowContents, BuiltFromTheWindowSize) {
    m_window = shell::createMainWindow();
    shell::buildMainWindowContents(*m_window);
    struct Placed {
        const char* name;
        QRect rect;
    };
    // 1024 x 768 screen: the window is built 1024 x 748. A notice is as high as its font needs.
    const int nh = std::max(22, child<QLabel>("lbtemrecado")->fontMetrics().height() + 2);
    // The numbers agree with the formulas of the next test for a width of 1024: the frame is 1024
    // - 5 wide, the browse 1024 - 7, the second notice starts at 1024 - 300 and the animation at
    // 1024 - 150. The notices start 5 pixels below the browse, at 67 + 567 + 5 = 639.
    const Placed expected[] = {
        {"fundo00", QRect(2, 65, 1019, 599)},     {"browseagenda", QRect(4, 67, 1017, 567)},
        {"lbtemrecado", QRect(14, 639, 250, nh)}, {"lbtemagenda", QRect(724, 639, 250, nh)},
        {"avibarra", QRect(874, 3, 148, 55)},
    };
    for (const Placed& p : expected) {
        QWidget* w = child<QWidget>(p.name);
        // Stops the test when a name is missing, since the next line would follow a null pointer.
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.rect) << p.name;
    }
    auto* bar = child<forms::ToolBar>("barraprincipal");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->pos(), QPoint(0, 0));
    EXPECT_EQ(bar->buttonHeight(), 45);
}

TEST_F(MainWindowContents, EverySizeGivesTheBrowseTheRoomAndKeepsTheNoticesAtTheBottomEdge) {
    buildWindow();
    // The sizes run from larger than the built window to clearly smaller, and the last step
    // shrinks it, so the contents must follow in both directions.
    for (const QSize size : {QSize(1024, 748), QSize(1280, 1004), QSize(1300, 900), QSize(800, 500)}) {
        SCOPED_TRACE(size.width());
        m_window->resize(size);
        // Lets pending resize and layout events run, so that the positions read below belong to
        // the new size.
        QApplication::processEvents();
        const QWidget* client = m_window->centralWidget();
        // Positions are measured within the central widget, so the heights of the menu bar and
        // status bar don't enter the sums.
        const QRect area = client->rect();
        const QRect frame = child<QWidget>("fundo00")->geometry();
        const QRect browse = child<QWidget>("browseagenda")->geometry();
        const QRect recado = child<QWidget>("lbtemrecado")->geometry();
        const QRect agenda = child<QWidget>("lbtemagenda")->geometry();
        const QRect animation = child<QWidget>("avibarra")->geometry();
        // The frame leaves 2 pixels at the left and 3 at the right, hence 5 off the width; 65
        // above and 3 below come off the height.
        EXPECT_EQ(frame, QRect(2, 65, area.width() - 5, area.height() - 3 - 65));
        EXPECT_EQ(browse.topLeft(), QPoint(4, 67));
        EXPECT_EQ(browse.width(), area.width() - 7);
        // QRect::bottom() is the last row inside the rectangle, y + height - 1, so 1 is added to
        // reach the edge before the gap of 5 is counted.
        EXPECT_EQ(recado.y(), browse.bottom() + 1 + 5);
        // Together with the line above this ties the browse's height to the notice's: a taller
        // notice font takes its room from the browse, not from the bottom margin.
        EXPECT_EQ(recado.bottom() + 1, frame.bottom() + 1 - 3);
        EXPECT_EQ(agenda.y(), recado.y());
        EXPECT_EQ(agenda.x(), area.width() - 300);
        EXPECT_EQ(animation, QRect(area.width() - 150, 3, 148, 55));
        // The formulas alone would still hold for parts that stick out of a small window; this
        // catches that.
        for (const QRect& r : {frame, browse, recado, agenda, animation}) {
            EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        }
    }
}

TEST_F(MainWindowContents, StatusBarMenuAndToolBar) {
    buildWindow();
    auto* status = child<forms::StatusBar>("StatusBar");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(m_window->statusBar(), status);
    ASSERT_EQ(status->itemCount(), 7);
    const QStringList texts{"DORIX Solução em TI", "[ KORVINE ]", "NumLock", "CapsLock", "Insert",
                            "16/12/2026"};
    // Items are numbered from 1, while texts starts at 0. The seventh item is left out of the list
    // because it shows the time and changes from run to run.
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(status->itemText(i + 1), texts[i]) << i + 1;
    }
    // Only the form of the time is checked, as the value can't be foretold.
    EXPECT_TRUE(QTime::fromString(status->itemText(7), "hh:mm:ss").isValid())
        << status->itemText(7).toStdString();
    shell::setStatusItem(*m_window, 1, "Excluindo");
    EXPECT_EQ(status->itemText(1), "Excluindo");

    // Menu: popups, items and separators in order.
    QStringList menu;
    // The whole menu is flattened into one list, with each popup's title marked by a colon and
    // each separator by "-", so a single comparison checks the texts, their order and the
    // grouping.
    for (QAction* popup : m_window->menuBar()->actions()) {
        menu << popup->text() + ":";
        for (QAction* item : popup->menu()->actions()) {
            menu << (item->isSeparator() ? QStringLiteral("-") : item->text());
        }
    }
    EXPECT_EQ(menu, QStringList({"&Cadastro:", "Agendamento", "-", "&Finaliza [Alt+F4] [Esc]",
                                 "&Relatório:", "&Telefones", "Aj&uda:", "&Indice", "-", "&Configuração",
                                 "Reor&ganização", "-", "&Sobre o Korvine"}));
    // Other code finds these by object name, as the tests below do with "ajuda", so the names are
    // checked apart from the visible texts.
    EXPECT_NE(m_window->findChild<QMenu*>("ajuda"), nullptr);
    EXPECT_NE(m_window->findChild<QAction*>("cadagendamento"), nullptr);
    EXPECT_NE(m_window->findChild<QAction*>("cadfinaliza"), nullptr);

    // Tool bar: ten buttons 70 x 45 with their bitmaps and captions.
    auto* bar = child<forms::ToolBar>("barraprincipal");
    ASSERT_NE(bar, nullptr);
    QStringList buttons;
    for (forms::ToolButton* b : bar->buttons()) {
        buttons << b->objectName() + "=" + b->text();
        EXPECT_EQ(b->size(), QSize(70, 45)) << b->objectName().toStdString();
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    }
    // The "&" marks each button's Alt letter, so this list also fixes the letters that the key
    // test presses.
    EXPECT_EQ(buttons,
              QStringList({"botaosaida=&Finaliza", "botaonovo=&Novo", "botaoedita=&Altera",
                           "botaoconsulta=&Consulta", "botaoexclui=&Exclui", "botaopesquisa=&Pesquisa",
                           "botaorecado=&Recados", "botaorecadoe=En&tregues", "botaoagendar=A&gendamento",
                           "botaoimprime=&Imprime"}));

    auto* animation = child<shell::AnimationBox>("avibarra");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->frameCount(), 8);
    EXPECT_TRUE(animation->playing());
    // With no contacts or messages added by this test, both notices must stay hidden.
    EXPECT_FALSE(child<QLabel>("lbtemrecado")->isVisible());
    EXPECT_FALSE(child<QLabel>("lbtemagenda")->isVisible());
    EXPECT_TRUE(child<QGroupBox>("fundo00")->title().isEmpty());
}

TEST_F(MainWindowContents, ButtonLettersComeBeforeTheMenuLetters) {
    recordActions();
    buildWindow();
    struct Key {
        Qt::Key key;
        const char* action;
    };
    // C and R are also the marked letters of the menus "&Cadastro" and "&Relatório". There the
    // button has to win, and no popup may open.
    const Key keys[] = {{Qt::Key_C, "consulta"},  {Qt::Key_R, "recados"},     {Qt::Key_N, "novo"},
                        {Qt::Key_A, "altera"},    {Qt::Key_E, "exclui"},      {Qt::Key_P, "pesquisa"},
                        {Qt::Key_T, "entregues"}, {Qt::Key_G, "agendamento"}, {Qt::Key_I, "imprime"}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.action);
        m_ran.clear();
        // The key goes to whichever widget has the focus, as a real key press would, and so must
        // find its way to the button from there.
        QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
        EXPECT_EQ(m_ran, std::vector<std::string>{k.action});
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    // Alt+F asks the exit question (answered No here).
    m_boxes.answers.push_back(forms::MsgResult::No);
    // The answer was queued first, because the question is asked and answered while this key is
    // being handled.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(m_boxes.seen.size(), 1U);
    EXPECT_TRUE(m_boxes.seen[0].text.startsWith("Confirma a saída do sistema?"));
    // m_ended stays empty because answering No must stop the exit.
    EXPECT_TRUE(m_ended.empty());

    // A disabled button's letter does nothing, and still does not open the menu.
    m_ran.clear();
    // C is the telling choice, since "&Cadastro" has the same letter: if a disabled button let the
    // key pass, that menu would open.
    child<QToolButton>("botaoconsulta")->setEnabled(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(m_ran.empty());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Alt+U opens "Aj&uda".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), m_window->findChild<QMenu*>("ajuda"));
    // An open popup keeps taking the keyboard, so it is closed before the fixture is torn down.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
}

TEST_F(MainWindowContents, F10AndTheArrowsReachThePopupsThatTheButtonLettersHide) {
    recordActions();
    buildWindow();
    // F10 opens the first popup of the menu bar without using any letter, which is how "cadastro"
    // stays within reach of the keyboard although its letter belongs to a button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    auto* cadastro = m_window->findChild<QMenu*>("cadastro");
    ASSERT_EQ(QApplication::activePopupWidget(), cadastro);
    // From here on the keys go to the open popup itself, since it holds the keyboard while it is
    // shown.
    QTest::keyClick(cadastro, Qt::Key_Right);
    auto* relatorio = m_window->findChild<QMenu*>("relatorio");
    ASSERT_EQ(QApplication::activePopupWidget(), relatorio);
    // Down makes sure that an item is selected before Return. "&Telefones" is the only one in this
    // popup, so the action that runs must be "imprime".
    QTest::keyClick(relatorio, Qt::Key_Down);
    QTest::keyClick(relatorio, Qt::Key_Return);
    EXPECT_EQ(m_ran, std::vector<std::string>{"imprime"});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MainWindowContents, MenuItemsRunTheirActions) {
    recordActions();
    buildWindow();
    // The texts include their "&" marks because they are compared with the full item text. A text
    // that matches no item leaves m_ran empty and fails the check, so a renamed item can't slip
    // through.
    const std::pair<const char*, const char*> items[] = {{"Agendamento", "agendamento"},
                                                         {"&Telefones", "imprime"},
                                                         {"&Configuração", "configuracao"},
                                                         {"Reor&ganização", "reorganizacao"},
                                                         {"&Sobre o Korvine", "sobre"}};
    for (const auto& [text, action] : items) {
        m_ran.clear();
        for (QAction* popup : m_window->menuBar()->actions()) {
            for (QAction* item : popup->menu()->actions()) {
                if (item->text() == QString::fromUtf8(text)) {
                    // trigger runs the item's action directly, without opening the popup, so this
                    // tests the wiring and not the keyboard.
                    item->trigger();
                }
            }
        }
        EXPECT_EQ(m_ran, std::vector<std::string>{action}) << text;
    }
    // Without a help file "&Indice" does nothing and shows nothing.
    m_window->findChild<QMenu*>("ajuda")->actions().first()->trigger();
    EXPECT_TRUE(m_boxes.seen.empty());
}

TEST_F(MainWindowContents, ActionsNotProvidedDoNothing) {
    buildWindow();
    for (forms::ToolButton* b : child<forms::ToolBar>("barraprincipal")->buttons()) {
        // The exit button is left out because it asks whether to leave, and no answer is queued
        // here.
        if (b->objectName() != "botaosaida") {
            b->click();
        }
    }
    // Return in the browse also leads to an action, "consulta", which is not provided in this test
    // either.
    QTest::keyClick(child<QWidget>("browseagenda"), Qt::Key_Return);
    EXPECT_TRUE(m_boxes.seen.empty());
    EXPECT_TRUE(m_ended.empty());
}

TEST_F(MainWindowContents, BrowseShowsEveryContactInNameOrder) {
    addContact("MARIA DA SILVA", "(11) 99999-0001");
    // The record number is kept for the check of value(). This contact is added second but comes
    // first by name, so record order and name order can't be confused.
    const store::RecNo antonio = addContact("ANTONIO PEREIRA");
    addContact("ÇAIO");  // a stored Ç sorts after the names beginning with A
    addContact("BEATRIZ");
    // Adding leaves the table at some other record; goTop puts it on the first contact by name
    // before the window is built, which is where the browse is expected to stand.
    store::workspace().get("agenda").goTop();
    recordActions();
    buildWindow();

    auto* browse = child<forms::DataBrowse>("browseagenda");
    ASSERT_NE(browse, nullptr);
    QStringList headers;
    for (const forms::BrowseColumn& c : browse->columns()) {
        // Header, width and field are joined into one text per column because several columns
        // share the header "F.Celular" and only the field tells them apart.
        headers << c.header + "/" + QString::number(c.width) + "/" + QString::fromStdString(c.field);
    }
    EXPECT_EQ(headers,
              QStringList({"Nome/400/un_nometel", "F.Celular/160/un_celutel", "F.Celular/160/celutel2",
                           "F.Celular/160/celutel3", "Whatsapp/160/whatsapp", "F.Escritório/160/un_teletel",
                           "F.Residencial/160/un_resetel", "E-Mail/300/un_amaitel"}));
    ASSERT_EQ(browse->rowCount(), 4);
    QStringList names;
    for (int row = 0; row < browse->rowCount(); ++row) {
        // The cell text may carry padding blanks, so it is trimmed before the comparison.
        names << browse->cellText(row, 0).trimmed();
    }
    EXPECT_EQ(names, QStringList({"ANTONIO PEREIRA", "ÇAIO", "BEATRIZ", "MARIA DA SILVA"}));
    EXPECT_EQ(browse->cellText(3, 1).trimmed(), "(11) 99999-0001");
    // value() gives the record number of the current row, not the row's position: the first row
    // here is the second record added.
    EXPECT_EQ(browse->value(), antonio);
    EXPECT_EQ(QApplication::focusWidget(), browse);

    QTest::keyClick(browse, Qt::Key_Return);
    EXPECT_EQ(m_ran, std::vector<std::string>{"consulta"});
    m_ran.clear();
    // The point is half a row down, so it falls in the first row. A double click must do the same
    // as Return, and do it once.
    QTest::mouseDClick(browse->viewport(), Qt::LeftButton, {}, QPoint(50, browse->rowHeight() / 2 + 1));
    EXPECT_EQ(m_ran, std::vector<std::string>{"consulta"});
}

TEST_F(MainWindowContents, EmptyContactsTableGivesNoRowsAndValueZero) {
    buildWindow();
    auto* browse = child<forms::DataBrowse>("browseagenda");
    EXPECT_EQ(browse->rowCount(), 0);
    // With no row there is no current record, and 0 stands for that.
    EXPECT_EQ(browse->value(), 0U);
    // The notice keeps its gap of 5 below the browse even when there are no rows, so the browse's
    // height does not depend on its contents.
    EXPECT_EQ(child<QWidget>("lbtemrecado")->y(), browse->y() + browse->height() + 5);
}

TEST_F(MainWindowContents, ContactDeletedByAnotherProcessDisappearsAtRefresh) {
    addContact("ANA");
    const store::RecNo beto = addContact("BETO");
    addContact("CARLA");
    store::workspace().get("agenda").goTop();
    buildWindow();
    auto* browse = child<forms::DataBrowse>("browseagenda");
    ASSERT_EQ(browse->rowCount(), 3);

    // Worked out before the fork, so the child only has to open the file.
    const std::string path = environment::storePath(dataFile("agenda.DBF"));
    // A real second process is used so that the deletion arrives through the file and its locks,
    // not through memory shared with the window.
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 1;
        {
            // The inner block ends the work area's life before _exit, which runs no destructors.
            store::WorkArea other;
            if (other.open(path, store::OpenMode::Shared)) {
                other.goTo(beto);
                if (other.lockRecord()) {
                    // The record is marked and committed while the lock is held, and unlocked only
                    // afterwards, so that others find the finished change. code turns to 0 only if
                    // the open and the lock both succeeded.
                    other.markDeleted();
                    other.commit();
                    other.unlock();
                    code = 0;
                }
            }
        }
        // A plain return or exit would carry the child on into the parent's test run or its
        // cleanup.
        _exit(code);
    }
    int status = -1;
    // Waiting for the child makes sure that the deletion is on file before the browse is looked
    // at.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(browse->rowCount(), 3);  // nothing changes before the refresh
    browse->refresh();
    // The row count has to be right before the cells are read, so a wrong count ends the test
    // here.
    ASSERT_EQ(browse->rowCount(), 2);
    EXPECT_EQ(browse->cellText(0, 0).trimmed(), "ANA");
    EXPECT_EQ(browse->cellText(1, 0).trimmed(), "CARLA");
}

TEST_F(MainWindowContents, ExitErasesTheTemporaryTable) {
    buildWindow();
    // The name is copied first, so the check after the exit does not depend on what the global
    // holds by then.
    const QString temporary = environment::W_ARQUIV1;
    ASSERT_TRUE(QFile::exists(temporary));
    m_boxes.answers.push_back(forms::MsgResult::Yes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    // The fixture records the exit code instead of ending the process, which lets the test look at
    // what the exit left behind. A second entry would mean that the exit ran twice.
    EXPECT_EQ(m_ended, std::vector<int>{0});
    EXPECT_FALSE(QFile::exists(temporary));
    // Both tables must also be closed: find gives a null pointer for a name that has no open work
    // area.
    EXPECT_EQ(store::workspace().find("agenda"), nullptr);
    EXPECT_EQ(store::workspace().find("auxilia"), nullptr);
}

}  // namespace

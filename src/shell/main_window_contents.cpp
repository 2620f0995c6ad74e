/*
 * Fills the main window with its status bar, menu, tool bar, contacts browse, notices and
 * animation, and keeps them in place when the size changes. Menu items and buttons reach other
 * subsystems through one shared set of actions, read at the moment of the click. The controls are
 * placed once from the window's size; after that an event filter on the client area places them
 * again at each resize. Later calls find the browse and the status bar by object name, so those
 * names are part of the contract.
 */
#include "shell/main_window_contents.h"

#include <QDate>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <algorithm>

#include "environment/ambiente.h"
#include "forms/actions.h"
#include "forms/data_browse.h"
#include "forms/status_bar.h"
#include "forms/tool_bar.h"
#include "forms/tool_buttons.h"
#include "forms/work_area_source.h"
#include "shell/animation_box.h"
#include "shell/main_window.h"
#include "shell/snapshot_hook.h"
#include "store/workspace.h"

namespace shell {

namespace {

// Runs an action that may not have been provided yet.
std::function<void()> run(std::function<void()> MainWindowActions::*action) {
    // Only the pointer to the member is captured, and the action is looked up at each call. A
    // button built before its action is plugged in therefore works as soon as the action is there,
    // and picks up a later replacement too.
    return [action] {
        const std::function<void()>& f = mainWindowActions().*action;
        if (f) {
            f();
        }
    };
}

// The order of the items matters: setStatusItem() counts them from 1, and WRELEASE writes its
// progress into item 1. An item put in front of the first would receive that text instead.
void buildStatusBar(QMainWindow& window) {
    auto* bar = new forms::StatusBar(&window);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setFont(QFont(QStringLiteral("Arial"), 8));
    bar->addItem(QStringLiteral("DORIX Solução em TI"), 120, QIcon(QStringLiteral(":/ICONEAB")));
    bar->addItem(QStringLiteral("[ KORVINE ]"), 230);
    bar->addKeyItem(forms::KeyLamp::NumLock, QStringLiteral("NumLock"), 80);
    bar->addKeyItem(forms::KeyLamp::CapsLock, QStringLiteral("CapsLock"), 85);
    bar->addKeyItem(forms::KeyLamp::Insert, QStringLiteral("Insert"), 60);
    bar->addDateItem(80);
    bar->addClockItem(60);
    window.setStatusBar(bar);
}

QAction* addItem(QMenu* menu, const QString& text, const QString& name, std::function<void()> action) {
    QAction* item = forms::addMenuItem(menu, text, std::move(action));
    item->setObjectName(name);
    return item;
}

// The exit and help items call their functions directly. The items that go through run() depend on
// what has been put into mainWindowActions() and do nothing until then.
void buildMenu(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    QMenu* cadastro = bar->addMenu(QStringLiteral("&Cadastro"));
    cadastro->setObjectName(QStringLiteral("cadastro"));
    addItem(cadastro, QStringLiteral("Agendamento"), QStringLiteral("cadagendamento"),
            run(&MainWindowActions::agendamento));
    cadastro->addSeparator();
    addItem(cadastro, QStringLiteral("&Finaliza [Alt+F4] [Esc]"), QStringLiteral("cadfinaliza"),
            [] { FINALIZA(); });

    QMenu* relatorio = bar->addMenu(QStringLiteral("&Relatório"));
    relatorio->setObjectName(QStringLiteral("relatorio"));
    addItem(relatorio, QStringLiteral("&Telefones"), QStringLiteral("reltelefones"),
            run(&MainWindowActions::imprimeTelefones));

    QMenu* ajuda = bar->addMenu(QStringLiteral("Aj&uda"));
    ajuda->setObjectName(QStringLiteral("ajuda"));
    addItem(ajuda, QStringLiteral("&Indice"), QStringLiteral("ajindice"), [] { environment::showHelp(); });
    ajuda->addSeparator();
    addItem(ajuda, QStringLiteral("&Configuração"), QStringLiteral("ajconfiguracao"),
            run(&MainWindowActions::configuracao));
    addItem(ajuda, QStringLiteral("Reor&ganização"), QStringLiteral("ajreorganizacao"),
            run(&MainWindowActions::reorganizacao));
    ajuda->addSeparator();
    addItem(ajuda, QStringLiteral("&Sobre o Korvine"), QStringLiteral("ajsobre"),
            run(&MainWindowActions::sobre));

    // F10 opens the first popup; the arrows go on from there (Alt+C and Alt+R belong to buttons).
    forms::addShortcut(&window, QKeySequence(Qt::Key_F10),
                       [bar, cadastro] { bar->setActiveAction(cadastro->menuAction()); });
}

forms::ToolBar* buildToolBar(QWidget* client) {
    auto* bar = new forms::ToolBar(client);
    bar->setObjectName(QStringLiteral("barraprincipal"));
    bar->setFont(QFont(QStringLiteral("Arial"), 10));
    // The letters after the ampersands (F, N, A, C, E, P, R, T, G, I) are all different. A new
    // button needs one outside this set, and not U either, which the help menu uses.
    const std::vector<forms::ToolButtonDef> buttons = {
        {"botaosaida", "&Finaliza", "BMPFINALIZA", [] { FINALIZA(); }, true},
        {"botaonovo", "&Novo", "BMPNOVO", run(&MainWindowActions::novoContato), false},
        {"botaoedita", "&Altera", "BMPEDITA", run(&MainWindowActions::alteraContato), false},
        {"botaoconsulta", "&Consulta", "BMPCONSULTA", run(&MainWindowActions::consultaContato), false},
        {"botaoexclui", "&Exclui", "BMPEXCLUI", run(&MainWindowActions::excluiContato), true},
        {"botaopesquisa", "&Pesquisa", "BMPPESQ", run(&MainWindowActions::pesquisaContato), true},
        {"botaorecado", "&Recados", "BMPRECADO", run(&MainWindowActions::recados), false},
        {"botaorecadoe", "En&tregues", "BMPRECADO", run(&MainWindowActions::recadosEntregues), true},
        {"botaoagendar", "A&gendamento", "BMPAGENDA", run(&MainWindowActions::agendamento), true},
        {"botaoimprime", "&Imprime", "BMPPRINT", run(&MainWindowActions::imprimeTelefones), true},
    };
    forms::addToolButtons(bar, buttons);
    return bar;
}

forms::DataBrowse* buildBrowse(QWidget* client) {
    auto* browse = new forms::DataBrowse(client);
    browse->setObjectName(QStringLiteral("browseagenda"));
    browse->setFont(QFont(QStringLiteral("Arial"), 11));
    browse->setGridLines(true);
    std::vector<forms::BrowseColumn> columns;
    // Fields and headers pair up by index: entry 4 gives the field whatsapp the header Whatsapp
    // and the width 160. The loop below counts the fields only, so a shorter header list would be
    // read past its end. The name must stay in column 0, which the snapshot hook writes out.
    const std::pair<const char*, int> fields[] = {
        {"un_nometel", 400}, {"un_celutel", 160}, {"celutel2", 160},   {"celutel3", 160},
        {"whatsapp", 160},   {"un_teletel", 160}, {"un_resetel", 160}, {"un_amaitel", 300}};
    const char* headers[] = {"Nome",     "F.Celular",    "F.Celular",     "F.Celular",
                             "Whatsapp", "F.Escritório", "F.Residencial", "E-Mail"};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        forms::BrowseColumn column;
        column.header = QString::fromUtf8(headers[i]);
        column.width = fields[i].second;
        column.alignment = Qt::AlignLeft;
        column.field = fields[i].first;
        columns.push_back(std::move(column));
    }
    browse->setColumns(std::move(columns));
    // The same table name that selectContactsBrowse() looks up; the record number it selects has
    // meaning only in that table.
    browse->setSource(std::make_unique<forms::WorkAreaSource>("agenda"));
    browse->setDoubleClickAction(run(&MainWindowActions::consultaContato));
    browse->setEnterAction(run(&MainWindowActions::consultaContato));
    return browse;
}

// A notice is 22 high, or as high as its font needs inside its edge.
int noticeHeight(const QLabel* notice) {
    // A font 24 high inside an edge of 1 gives 26; one 16 high would give 18 and is raised to 22.
    return std::max(22, notice->fontMetrics().height() + 2 * notice->frameWidth());
}

// The client area's controls; their places follow every change of its size.
struct Contents {
    forms::ToolBar* toolBar = nullptr;
    QGroupBox* frame = nullptr;
    forms::DataBrowse* browse = nullptr;
    QLabel* recado = nullptr;
    QLabel* agenda = nullptr;
    AnimationBox* animation = nullptr;
};

// The notices and the right-hand controls by the window's edges, the browse in the room between.
void placeAlongEdges(const Contents& c, int w, int t, int b, int noticeRow) {
    // The frame must have its place already, because the others hang on it in a chain: frame x 2
    // gives browse x 4, which gives the left notice x 14. The browse then ends at 4 + w - 7 = w -
    // 3, the same right edge as the frame's 2 + w - 5.
    const int nh = noticeHeight(c.recado);
    // The browse starts 2 below the frame's top and ends 5 above the notices. In a low window that
    // difference goes negative, so the height stops at 0.
    c.browse->setGeometry(c.frame->x() + 2, t + b + 22, w - 7, std::max(0, noticeRow - 5 - (t + b + 22)));
    c.recado->setGeometry(c.browse->x() + 10, noticeRow, 250, nh);
    c.agenda->setGeometry(w - 300, noticeRow, 250, nh);
    c.animation->setGeometry(w - 150, t + 3, 148, b + 10);
}

// Lays the client area out again whenever its size changes: the browse takes the free room, the
// notices keep to the bottom edge and the animation to the right edge.
class ContentsLayout : public QObject {
  public:
    ContentsLayout(QWidget* client, Contents contents) : QObject(client), m_contents(contents) {
        // The client area is also the parent, so the filter lives as long as the widget it
        // watches.
        client->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            layOut(static_cast<QWidget*>(watched)->size());
        }
        // The resize is only observed: the base class gives false, and the client area still
        // handles the event itself.
        return QObject::eventFilter(watched, event);
    }

  private:
    void layOut(QSize size) {
        const Contents& c = m_contents;
        const int w = size.width();
        // Only the width follows the window; the height stays as buildMainWindowContents() set it
        // from the size hint.
        c.toolBar->resize(w, c.toolBar->height());
        const int t = c.toolBar->y();
        const int b = c.toolBar->buttonHeight();
        const int top = t + b + 20;
        // With a client area 1000 x 700, t 0 and b 60, top is 80 and the frame ends at 697, so it
        // is 617 high. Notices 26 high then go to row 668, and the browse gets 668 - 5 - 82 = 581.
        // When the area is too low for this, the frame shrinks to height 0 and the notices stay at
        // top instead of sliding under the tool bar.
        const int frameBottom = std::max(top, size.height() - 3);
        c.frame->setGeometry(2, top, w - 5, frameBottom - top);
        placeAlongEdges(c, w, t, b, std::max(top, frameBottom - 3 - noticeHeight(c.recado)));
    }

    // A copy of the pointers, not ownership: the controls are children of the client area, which
    // deletes them.
    Contents m_contents;
};

QLabel* buildNotice(QWidget* client, const QString& name, const QString& text) {
    auto* label = new QLabel(text, client);
    label->setObjectName(name);
    label->setFont(QFont(QStringLiteral("Arial"), 14));
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Needed for the yellow below to show: a child widget otherwise leaves its background to its
    // parent.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    palette.setColor(QPalette::Window, QColor(255, 255, 0));
    label->setPalette(palette);
    // Stays hidden until the checks in the notices code have looked into the tables and decide
    // that there is something to tell.
    label->hide();
    return label;
}

}  // namespace

// One object for the whole program, created at the first call. The caller gets a reference it may
// change, which is how the actions are plugged in.
MainWindowActions& mainWindowActions() {
    static MainWindowActions actions;
    return actions;
}

void buildMainWindowContents(QMainWindow& window) {
    // The window has been given its size but is not shown yet, so these are the measures
    // createMainWindow() set. The client area has no useful size of its own at this point.
    const int w = window.width();
    const int h = window.height();

    buildStatusBar(window);
    buildMenu(window);

    auto* client = new QWidget(&window);
    client->setObjectName(QStringLiteral("areacliente"));
    window.setCentralWidget(client);

    forms::ToolBar* toolBar = buildToolBar(client);
    toolBar->move(0, 0);
    toolBar->resize(w, toolBar->sizeHint().height());
    const int t = toolBar->y();
    const int b = toolBar->buttonHeight();

    Contents c;
    c.toolBar = toolBar;
    c.frame = new QGroupBox(client);
    c.frame->setObjectName(QStringLiteral("fundo00"));
    // Must come before the first placeAlongEdges() call, which reads the frame's x.
    c.frame->setGeometry(2, t + b + 20, w - 5, h - b - 104);

    c.browse = buildBrowse(client);
    c.recado = buildNotice(client, QStringLiteral("lbtemrecado"), QStringLiteral("Existem Recados"));
    c.agenda = buildNotice(client, QStringLiteral("lbtemagenda"), QStringLiteral("Existem Agendamentos"));
    c.animation = new AnimationBox(QStringLiteral("DORIXAVI"), 1000, client);
    c.animation->setObjectName(QStringLiteral("avibarra"));
    // First from the window's size; then from the client area's, whenever it changes.
    placeAlongEdges(c, w, t, b, t + b + 22 + (h - b - 136) + 5);
    // Created after all the controls, because a resize makes it use every pointer in c without
    // checking for null.
    new ContentsLayout(client, c);

    installSnapshotHook(window);
}

void selectContactsBrowse(QMainWindow& window) {
    // Found by the name buildBrowse() gave it. A changed name would raise no error here: the
    // function would just return and leave the browse unselected.
    auto* browse = window.findChild<forms::DataBrowse*>(QStringLiteral("browseagenda"));
    store::WorkArea* agenda = store::workspace().find("agenda");
    if (browse == nullptr || agenda == nullptr) {
        return;
    }
    // At the end of the table, as when it is empty, there is no current record, so 0 stands for no
    // selection.
    browse->setValue(agenda->eof() ? 0 : agenda->recNo());
    browse->setFocus();
    browse->refresh();
}

void setStatusItem(QMainWindow& window, int item, const QString& text) {
    if (auto* bar = window.findChild<forms::StatusBar*>(QStringLiteral("StatusBar"))) {
        bar->setItemText(item, text);
    }
}

}  // namespace shell

/*
 * Runs the appointments list: builds its window with tool bar and browse, gives other code access
 * to the highlighted record, and closes it again. No pointer to the window is stored; each routine
 * finds the window and its controls by name, so a closed list simply yields nothing. The list and
 * the editor depend on each other: while an editor exists the list cannot be left, is built
 * disabled, and passes activation back to the editor. On leaving, the highlighted record becomes
 * the current one of "agendar", and this must happen while the browse still exists.
 */
#include "appointments/list_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

#include "appointments/appointment_delete.h"
#include "appointments/appointment_state.h"
#include "appointments/editor.h"
#include "appointments/list_columns.h"
#include "forms/actions.h"
#include "forms/data_browse.h"
#include "forms/form_registry.h"
#include "forms/message_pump.h"
#include "forms/tool_bar.h"
#include "forms/tool_buttons.h"
#include "forms/window_setup.h"
#include "forms/work_area_source.h"
#include "globals/globals.h"
#include "store/work_area.h"

namespace appointments {

namespace {

const QString kWindow = QStringLiteral("janelaagendamento");
const QString kBrowse = QStringLiteral("browseagendamento");

// Held inside a function so that it is constructed on first use, even when setPrintAction is
// called during the start-up of another module.
std::function<void()>& printAction() {
    static std::function<void()> action;
    return action;
}

// The list window; a close request from the desktop leaves it as Esc does.
class ListWindow : public QWidget {
  public:
    explicit ListWindow(QWidget* parent) : QWidget(parent) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        forms::closeThroughRoutine(this, event, [] { WN_FECHAAGENDAMENTO(); });
    }

    // While the editor is open the list is inert; brought to the front it would hide the editor
    // whole, so it hands the front back to the editor.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && isActiveWindow() && editorExists()) {
            // The switch of front window waits until the current activation event has been
            // handled. The editor is looked up again at that point because it may have closed in
            // between, and with the list as context the call is dropped if the list is destroyed
            // first.
            QTimer::singleShot(0, this, [] {
                if (QWidget* editor = editorWindow()) {
                    editor->raise();
                    editor->activateWindow();
                }
            });
        }
    }
};

void buildToolBar(QWidget* w, int width) {
    auto* bar = new forms::ToolBar(w);
    bar->setObjectName(QStringLiteral("barraagendamento"));
    bar->setFont(forms::arial(10));
    const std::vector<forms::ToolButtonDef> buttons = {
        {"botaonovo", "&Novo", "BMPNOVO", [] { WN_EDAGENDAMENTO(1); }, false},
        {"botaoedita", "&Altera", "BMPEDITA", [] { WN_EDAGENDAMENTO(2); }, false},
        {"botaoexclui", "&Exclui", "BMPEXCLUI", [] { WN_EXAGENDAMENTO(); }, true},
        {"botaoimprime", "&Imprimir", "BMPPRINT",
         [] {
             // Tested at each click, so an action set or replaced after the list was built takes
             // effect without rebuilding the tool bar.
             if (printAction()) {
                 printAction()();
             }
         },
         true},
        {"botaosaida", "&Retorna", "BMPRETORNA", [] { WN_FECHAAGENDAMENTO(); }, true},
    };
    forms::addToolButtons(bar, buttons, QSize(65, 45));
    bar->setGeometry(0, 0, width, bar->height());
}

forms::DataBrowse* buildBrowse(QWidget* w, int width, int height) {
    auto* browse = new forms::DataBrowse(w);
    browse->setObjectName(kBrowse);
    browse->setFont(forms::arial(10));
    browse->setGeometry(0, forms::ToolButton::kHeight + 21, width - 7, height - 45 - 100);
    // The columns and the row colours read "agendar" directly, not through the source, so all
    // three must go on naming the same table; otherwise the texts and colours would not belong to
    // the rows shown.
    browse->setColumns(listColumns());
    browse->setRowColors(&rowColors);
    browse->setSource(std::make_unique<forms::WorkAreaSource>("agendar"));
    browse->setDoubleClickAction([] { WN_EDAGENDAMENTO(2); });
    return browse;
}

QWidget* listWindow() {
    return forms::findWindow(kWindow);
}

}  // namespace

void setPrintAction(std::function<void()> action) {
    printAction() = std::move(action);
}

bool listWindowExists() {
    return listWindow() != nullptr;
}

forms::DataBrowse* listBrowse() {
    return forms::control<forms::DataBrowse>(kWindow, kBrowse);
}

// Callers can use this without checking for the window first, since 0 covers a closed list too.
store::RecNo listValue() {
    forms::DataBrowse* browse = listBrowse();
    return browse ? browse->value() : 0;
}

void syncList(store::RecNo recno) {
    if (forms::DataBrowse* browse = listBrowse()) {
        // The record is set before the refresh so that the redraw already starts from the new
        // position.
        browse->setValue(recno);
        browse->window()->activateWindow();
        browse->setFocus();
        browse->refresh();
    }
}

void WN_AGENDAMENTO() {
    if (QWidget* open = listWindow()) {
        forms::bringToFront(open);
        return;
    }
    const int width = environment::LJANELA - 50;
    const int height = environment::AJANELA - 150;
    QPointer<ListWindow> w = new ListWindow(forms::mainWindow());
    forms::prepareChildWindow(w, kWindow, QStringLiteral("Controle de Agendamento e Ligações"), width,
                              height);
    forms::addShortcut(w, QKeySequence(Qt::Key_Escape), [] { WN_FECHAAGENDAMENTO(); });
    buildToolBar(w, width);
    forms::DataBrowse* browse = buildBrowse(w, width, height);
    if (editorExists()) {
        // Has to follow the building of the tool bar and the browse: BOTAOPRINC finds the controls
        // by name and silently passes over those that do not exist yet.
        BOTAOPRINC(2);
    }
    browse->setFocus();
    browse->refresh();
    forms::centre(w);
    w->show();
    forms::letPendingMessagesRun();
}

void WN_FECHAAGENDAMENTO() {
    QWidget* w = listWindow();
    if (w == nullptr || editorExists()) {
        return;
    }
    // The highlighted record is read from the browse, so this comes before the window is released;
    // afterwards listBrowse would have nothing to return.
    if (forms::DataBrowse* browse = listBrowse()) {
        agendar().goTo(browse->value());
    }
    forms::releaseWindow(w);
    forms::letPendingMessagesRun();
}

bool BOTAOPRINC(int mode) {
    QWidget* w = listWindow();
    if (w == nullptr) {
        return true;
    }
    const bool enabled = mode == 1;
    // These names must match those given in buildToolBar; a button renamed there alone would stay
    // enabled while the editor is open.
    for (const char* name : {"botaonovo", "botaoedita", "botaoimprime", "botaoexclui", "botaosaida"}) {
        if (QWidget* c = forms::findControl(kWindow, QString::fromLatin1(name))) {
            c->setEnabled(enabled);
        }
    }
    if (forms::DataBrowse* browse = listBrowse()) {
        browse->setEnabled(enabled);
    }
    return true;
}

}  // namespace appointments

/*
 * Finds contacts by name, telephone or e-mail and opens the view window on the one picked. The
 * search window supplies kind and text, the scan fills "auxilia" with the hits, and a modal result
 * window lets the person choose among them. Closing that window moves "agenda" to the pick, and
 * the search routine then reads the choice from there. The steps therefore depend on the position
 * of both work areas as much as on their contents. A flag shared by the search and the close
 * routine stops a second search, or a close, while the scan lets window messages run.
 */
#include "contacts/search.h"

#include <QCloseEvent>
#include <QDialog>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>

#include "contacts/contact_fields.h"
#include "contacts/contact_view.h"
#include "contacts/main_browse.h"
#include "contacts/search_scan.h"
#include "contacts/window_parts.h"
#include "forms/busy.h"
#include "forms/combo_box.h"
#include "forms/data_browse.h"
#include "forms/form_registry.h"
#include "forms/message_pump.h"
#include "forms/text_box.h"
#include "forms/tool_bar.h"
#include "forms/work_area_source.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/blanks.h"
#include "platform/codepage.h"
#include "store/workspace.h"

namespace contacts {

namespace {

const QString kSearchWindow = QStringLiteral("janelapesquisa");
const QString kResultWindow = QStringLiteral("janelaconsulta");
constexpr std::string_view kAuxilia = "auxilia";
constexpr int kButtonWidth = 65;
constexpr int kButtonHeight = 45;

// True while WN_EFETUAPESQUISA runs: the search window then stays open whatever is asked of it.
bool g_searching = false;

// Both ways out of the dialog go through FECHAPESQUISA, which can decline while a search runs.
class SearchWindow : public QDialog {
  public:
    using QDialog::QDialog;

  protected:
    void closeEvent(QCloseEvent* event) override { forms::closeThroughRoutine(this, event, &FECHAPESQUISA); }
    void reject() override { forms::leaveThroughRoutine(this, &FECHAPESQUISA); }
};

// There is no cancel here: closing the window by its frame or by Escape also takes the highlighted
// hit, since both end in WN_FECHACONSULTA.
class ResultWindow : public QDialog {
  public:
    using QDialog::QDialog;

  protected:
    void closeEvent(QCloseEvent* event) override {
        forms::closeThroughRoutine(this, event, &WN_FECHACONSULTA);
    }
    void reject() override { forms::leaveThroughRoutine(this, &WN_FECHACONSULTA); }
};

SearchWindow* searchWindow() {
    return dynamic_cast<SearchWindow*>(forms::findWindow(kSearchWindow));
}

ResultWindow* resultWindow() {
    return dynamic_cast<ResultWindow*>(forms::findWindow(kResultWindow));
}

store::WorkArea& area(std::string_view alias) {
    return store::workspace().get(std::string(alias));
}

void setBackground(QWidget* w, const QColor& colour) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour);
    // Controls that paint with the Button role need this as well as the Window role.
    palette.setColor(QPalette::Button, colour);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

forms::ToolBar* addToolBar(QWidget* w, const char* name) {
    auto* bar = new forms::ToolBar(w);
    bar->setObjectName(QString::fromLatin1(name));
    return bar;
}

void addToolButton(forms::ToolBar* bar, const char* name, const QString& caption, const QString& bitmap,
                   void (*action)()) {
    // The function pointer is captured by value, so the button does not depend on this call's
    // parameters.
    forms::ToolButton* button =
        bar->addButton(QString::fromLatin1(name), caption, QIcon(bitmap), [action] { action(); });
    button->setFont(QFont(QStringLiteral("Arial"), 10));
    button->setFixedSize(kButtonWidth, kButtonHeight);
}

void buildSearchWindow(QDialog* w) {
    setBackground(w, QColor(128, 128, 128));

    auto* kind = new forms::ComboBox(w);
    kind->setObjectName(QStringLiteral("lbnomepe"));
    // The list's value is cast straight to SearchKind, so the order of these items has to agree
    // with the numbers of that enumeration.
    kind->setItems({QStringLiteral("Contato"), QStringLiteral("Telefone"), QStringLiteral("E-Mail")});
    kind->setGeometry(10, 30, 100, kind->sizeHint().height());
    setBackground(kind, QColor(128, 128, 128));

    // 10 pixels right of the list, and as wide as leaves the same 10 pixels at the window's right edge.
    const int boxWidth = w->width() - 120 - 10;
    auto* text = new forms::TextBox(w);
    text->setObjectName(QStringLiteral("txnomepe"));
    text->setGeometry(120, 30, boxWidth, 20);
    text->setMaxLength(50);
    // Capitals are forced for the three kinds alike; the search turns the text to lower case again
    // for e-mail.
    text->setCaseForcing(forms::CaseForcing::Upper);
    text->setEnterAction([] { WN_EFETUAPESQUISA(); });

    auto* progress = new QLabel(w);
    progress->setObjectName(QStringLiteral("lbnomepesq"));
    progress->setTextFormat(Qt::PlainText);  // contacts' names, never markup
    progress->setGeometry(120, 55, boxWidth, 20);
    progress->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    progress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setBackground(progress, QColor(255, 210, 210));
    // Appears when a search with some text in it starts.
    progress->hide();

    forms::ToolBar* bar = addToolBar(w, "barrapesquisa");
    addToolButton(bar, "botaolocaliza", QStringLiteral("&Pesquisa"), QStringLiteral(":/BMPPESQ"),
                  WN_EFETUAPESQUISA);
    addToolButton(bar, "botaosaida", QStringLiteral("&Retorna"), QStringLiteral(":/BMPRETORNA"),
                  FECHAPESQUISA);
    bar->setGeometry(0, w->height() - bar->height(), w->width(), bar->height());

    addShortcuts(w, {QKeySequence(Qt::Key_Escape)}, FECHAPESQUISA);
    text->setFocus();
}

void buildResultWindow(QDialog* w) {
    forms::ToolBar* bar = addToolBar(w, "barraconsulta");
    addToolButton(bar, "botaosaida", QStringLiteral("&Retorna"), QStringLiteral(":/BMPRETORNA"),
                  WN_FECHACONSULTA);
    bar->setGeometry(0, 0, w->width(), bar->height());

    auto* browse = new forms::DataBrowse(w);
    browse->setObjectName(QStringLiteral("browseconsulta"));
    browse->setFont(QFont(QStringLiteral("Arial"), 12));
    const int width = w->width() - 7;
    // In a window 600 high the browse starts at 45 + 21 = 66 and is 600 - 45 - 100 = 455 high,
    // ending at 521.
    browse->setGeometry(0, kButtonHeight + 21, width, w->height() - kButtonHeight - 100);
    const auto column = [](const char* header, int columnWidth, const char* field) {
        return forms::BrowseColumn{QString::fromUtf8(header), columnWidth, Qt::AlignLeft, field, {}, {}};
    };
    // The four telephone columns take 640, so the name column leaves 20 pixels over: a browse 993
    // wide gives the name 333, and the five add up to 973.
    browse->setColumns({column("Nome", width - 660, "un_nometel"), column("F.Escritório", 160, "un_teletel"),
                        column("F.Celular", 160, "un_celutel"), column("F.Residencial", 160, "un_resetel"),
                        column("FAX", 160, "un_numefax")});
    browse->setSource(std::make_unique<forms::WorkAreaSource>(std::string(kAuxilia)));
    // Closing is the way to pick: the close routine reads the highlighted row itself, so nothing
    // has to be passed.
    browse->setDoubleClickAction([] { WN_FECHACONSULTA(); });
    browse->setEnterAction([] { WN_FECHACONSULTA(); });  // as a double-click

    addShortcuts(w, {QKeySequence(Qt::Key_Escape)}, WN_FECHACONSULTA);
}

// Clears g_searching however the search ends.
struct SearchRun {
    SearchRun() { g_searching = true; }
    ~SearchRun() { g_searching = false; }
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;
};

}  // namespace

void WN_PESQUISATEL() {
    if (QWidget* open = forms::findWindow(kSearchWindow)) {
        bringToFront(open);
        return;
    }
    QPointer<SearchWindow> w = new SearchWindow(forms::findWindow(QStringLiteral("janelaagenda")));
    prepareWindow(w, kSearchWindow, QStringLiteral("Pesquisa Contato"), 500, 200);
    buildSearchWindow(w);
    runWindow(w);
}

void WN_EFETUAPESQUISA() {
    QPointer<SearchWindow> w = searchWindow();
    // Messages handled during the scan could call this routine again; a second run would empty
    // "auxilia" under the first.
    if (w == nullptr || g_searching) {
        return;
    }
    store::WorkArea& agenda = area(kAgenda);
    store::WorkArea& auxilia = area(kAuxilia);
    bool searched = false;
    {
        const SearchRun run;
        auto* kindBox = w->findChild<forms::ComboBox*>(QStringLiteral("lbnomepe"));
        auto* textBox = w->findChild<forms::TextBox*>(QStringLiteral("txnomepe"));
        QPointer<QLabel> progress = w->findChild<QLabel*>(QStringLiteral("lbnomepesq"));
        // Without the list the kind falls back to value 1.
        const auto kind = static_cast<SearchKind>(kindBox ? kindBox->value() : 1);
        QString typed = textBox ? textBox->text() : QString();
        // The box has forced capitals, so the text is lowered before it is compared with e-mail
        // fields.
        if (kind == SearchKind::EMail) {
            typed = platform::ansiLower(typed);
        }

        // The last search's hits go first, before the text is looked at, so a blank text also
        // leaves the table empty.
        auxilia.zap();
        auxilia.commit();

        const std::string text = platform::trimBlanks(std::string_view(platform::toAnsi(typed)));
        // A blank text is no search: no message is shown, but the search window still closes
        // further down.
        if (!text.empty()) {
            searched = true;
            if (progress) {
                progress->setText(QStringLiteral("Pesquisando o Contato. Aguarde!"));
                progress->show();
            }
            // The wait lasts as long as the scan: window messages run before it and then on a time
            // budget, hits or not; the person's input is dropped meanwhile, the search window's close
            // request included.
            const forms::BusyWindows busy;
            forms::MessagePump pump;
            pump.run();
            scanContacts(
                agenda, auxilia, kind, text,
                [&progress, &pump](const std::string& name) {
                    // Messages run during the scan and could destroy the label; the QPointer is
                    // then null and the scan goes on without showing names.
                    if (progress) {
                        progress->setText(platform::fromAnsi(name));
                    }
                    pump.tick();
                },
                [&pump] { pump.tick(); });
            // The scan leaves both areas on the last records it touched. From the top, eof on
            // "auxilia" means there were no hits, and "agenda" has a defined position for the
            // browse if nothing is picked.
            agenda.goTop();
            auxilia.goTop();
        }
    }
    // The answer is an ordinary modal window or box, out of the wait.
    bool shown = false;
    if (searched) {
        if (!auxilia.eof()) {
            // Returns after the result window has been closed, with "agenda" already moved to the
            // pick.
            WN_MOSTRACONSULTA();
            shown = true;
        } else {
            funcoes::ERRO(QStringLiteral("Não há Contato que atenda a solicitação."));
        }
    }
    // Modal windows have run since the pointer was taken, so the search window may be gone by now.
    if (w) {
        forms::releaseWindow(w);
    }
    // Kept before the browse is synchronised, because the comparison below needs the record asked
    // for, not the one the browse settled on.
    const store::RecNo picked = agenda.recNo();
    syncBrowse(picked);
    forms::letPendingMessagesRun();
    if (shown) {
        // A pick deleted elsewhere since the scan leaves the browse on another contact, which
        // must not open in its place: the pick is no contact any more.
        if (mainWindowExists() && browseValue() != picked) {
            funcoes::ERRO(QStringLiteral("Não há Contato para Consultar."));
        } else {
            // The view opens on the browse's value, which is why the browse had to be moved to the
            // pick first.
            WN_CONSULTACONTATO();
        }
    }
}

void FECHAPESQUISA() {
    if (g_searching) {
        return;
    }
    // The window may be missing; the browse is still brought back to the current "agenda" record
    // and given the focus.
    if (SearchWindow* w = searchWindow()) {
        forms::releaseWindow(w);
    }
    if (mainWindowExists()) {
        syncBrowse(area(kAgenda).recNo());
    }
}

void WN_MOSTRACONSULTA() {
    if (QWidget* open = forms::findWindow(kResultWindow)) {
        bringToFront(open);
        return;
    }
    QWidget* main = forms::findWindow(QStringLiteral("janelaagenda"));
    // Sized from the main window, or from the global dimensions when it does not exist.
    const int width = (main ? main->width() : environment::LJANELA) - 50;
    const int height = (main ? main->height() : environment::AJANELA) - 100;
    // The search window is still open when a search calls this, so it becomes the parent;
    // otherwise the main window does.
    QWidget* owner = forms::findWindow(kSearchWindow);
    QPointer<ResultWindow> w = new ResultWindow(owner ? owner : main);
    prepareWindow(w, kResultWindow, QStringLiteral("Resultado da Pesquisa"), width, height);
    buildResultWindow(w);
    if (auto* browse = w->findChild<forms::DataBrowse*>(QStringLiteral("browseconsulta"))) {
        // After a search this is the first hit, since the caller has just gone to the top.
        browse->setValue(area(kAuxilia).recNo());
        browse->setFocus();
        browse->refresh();
    }
    runWindow(w);
}

void WN_FECHACONSULTA() {
    ResultWindow* w = resultWindow();
    if (w == nullptr) {
        return;
    }
    auto* browse = w->findChild<forms::DataBrowse*>(QStringLiteral("browseconsulta"));
    store::WorkArea& auxilia = area(kAuxilia);
    auxilia.goTo(browse ? browse->value() : 0);
    // "registro" holds the contact's record number in "agenda": a highlighted hit with registro 57
    // moves "agenda" to record 57. With no hit under the highlight the number is 0.
    const long long registro = auxilia.eof() ? 0 : auxilia.getN("registro");
    area(kAgenda).goTo(static_cast<store::RecNo>(registro > 0 ? registro : 0));
    // Released last, as the browse that tells the pick belongs to this window.
    forms::releaseWindow(w);
}

}  // namespace contacts

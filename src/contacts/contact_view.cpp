/*
 * Shows one contact read-only in a modal window while its record stays locked. The opening routine
 * locks the highlighted record first, builds the labels and the tool bar, copies the fields into
 * the labels and then runs the window. The grid table is shared with the editor, so a label is
 * found again by the name its entry gives for the box. Button, keys and the window's own close all
 * lead to FECHACONSULTA, which gives the lock back.
 */
#include "contacts/contact_view.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPointer>

#include "contacts/contact_fields.h"
#include "contacts/contact_layout.h"
#include "contacts/highlighted_contact.h"
#include "contacts/main_browse.h"
#include "contacts/window_parts.h"
#include "forms/form_registry.h"
#include "forms/message_pump.h"
#include "forms/tool_bar.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/codepage.h"
#include "store/workspace.h"

namespace contacts {

namespace {

constexpr int kWindowHeight = 580;

// Qt can close a dialog through closeEvent or through reject; both are routed to FECHACONSULTA,
// because a plain close would leave the record locked and the browse out of step.
class ContactViewWindow : public QDialog {
  public:
    using QDialog::QDialog;

  protected:
    void closeEvent(QCloseEvent* event) override { forms::closeThroughRoutine(this, event, &FECHACONSULTA); }
    void reject() override { forms::leaveThroughRoutine(this, &FECHACONSULTA); }
};

ContactViewWindow* openWindow() {
    // A null result doubles as the test for "not open", on which the routines below rely.
    return dynamic_cast<ContactViewWindow*>(forms::findWindow(QStringLiteral("janelaconscontato")));
}

// A value label: sunken, pink, left-aligned, showing stored text as it is.
QWidget* addValue(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // stored text, never markup
    label->setFont(QFont(QStringLiteral("Arial"), 10));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without this the label would not paint the Window colour set below.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 210, 210));
    label->setPalette(palette);
    return label;
}

void buildView(ContactViewWindow* w, int clientWidth) {
    // There is nothing to run between captions and boxes, hence the empty function; the entry is
    // ignored because the value labels are made alike.
    buildContactGrid(w, clientWidth, kViewCaptions, {}, [w](const ContactControl&) { return addValue(w); });
}

void buildToolBar(ContactViewWindow* w, int clientWidth, int clientHeight) {
    auto* bar = new forms::ToolBar(w);
    bar->setObjectName(QStringLiteral("barraedcontato"));
    bar->addButton(QStringLiteral("botaoretorna"), QStringLiteral("&Retorna"),
                   QIcon(QStringLiteral(":/BMPRETORNA")), [] { FECHACONSULTA(); });
    styleToolBar(bar);
    // The bar sits on the bottom edge: with a height of 50 its top would be at 580 - 50 = 530.
    bar->setGeometry(0, clientHeight - bar->height(), clientWidth, bar->height());
}

}  // namespace

QDialog* contactView() {
    return openWindow();
}

void WN_CONSULTACONTATO() {
    // One view at a time: a second request raises the open window and leaves its record and lock
    // as they are.
    if (ContactViewWindow* open = openWindow()) {
        bringToFront(open);
        return;
    }
    store::WorkArea& agenda = store::workspace().get(std::string(kAgenda));
    // The box explaining a refusal has already been shown when this returns false. On success the
    // lock lasts until FECHACONSULTA.
    if (!lockHighlightedContact(agenda, QStringLiteral("Não há Contato para Consultar."),
                                QStringLiteral("O Contato não pode ser Consultado."))) {
        return;
    }

    QPointer<ContactViewWindow> w = new ContactViewWindow(forms::findWindow(QStringLiteral("janelaagenda")));
    const int width = environment::LJANELA - 150;
    prepareWindow(w, QStringLiteral("janelaconscontato"), QStringLiteral("Contato - Consulta"), width,
                  kWindowHeight);
    buildView(w, width);
    buildToolBar(w, width, kWindowHeight);
    addShortcuts(w, {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                 [] { FECHACONSULTA(); });
    // Must come before runWindow, which does not return until the window has been closed.
    ATUALIZA2();
    runWindow(w);
}

void ATUALIZA2() {
    ContactViewWindow* w = openWindow();
    if (w == nullptr) {
        return;
    }
    const store::WorkArea& agenda = store::workspace().get(std::string(kAgenda));
    for (const ContactControl& b : kContactGrid) {
        if (auto* label = w->findChild<QLabel*>(QString::fromLatin1(b.box.data()))) {
            // The table holds ANSI bytes, so they are converted for display.
            label->setText(platform::fromAnsi(agenda.getC(b.field)));
        }
    }
    forms::letPendingMessagesRun();
}

void FECHACONSULTA() {
    ContactViewWindow* w = openWindow();
    // A repeated call finds no window and ends here, so the unlock is not done twice for one view.
    if (w == nullptr) {
        return;
    }
    store::WorkArea& agenda = store::workspace().get(std::string(kAgenda));
    agenda.unlock();
    if (mainWindowExists()) {
        syncBrowse(agenda.recNo());
    }
    forms::releaseWindow(w);
}

}  // namespace contacts

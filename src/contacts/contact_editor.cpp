/*
 * Runs the modal editor for a new contact or for the highlighted one. For an alteration the record
 * is locked before the window is built, then its fields are copied into the boxes, and the modal
 * loop starts last. Cancel, Escape and the desktop's close request all lead to FECHAALTERA, which
 * unlocks the record, re-syncs the browse and releases the window. The other routines find the
 * editor by its registered name and do nothing, or give null or 0, when it is not open.
 */
#include "contacts/contact_editor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <utility>

#include "contacts/cep_fill.h"
#include "contacts/contact_fields.h"
#include "contacts/contact_layout.h"
#include "contacts/contact_save.h"
#include "contacts/highlighted_contact.h"
#include "contacts/main_browse.h"
#include "contacts/window_parts.h"
#include "forms/actions.h"
#include "forms/form_registry.h"
#include "forms/message_pump.h"
#include "forms/push_button.h"
#include "forms/text_box.h"
#include "forms/tool_bar.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/blanks.h"
#include "platform/codepage.h"
#include "store/workspace.h"

namespace contacts {

namespace {

constexpr int kWindowHeight = 580;

// The replacement for the postal-code lookup, empty by default. It is a static inside a function,
// so it is constructed at first use whatever the order in which other statics are set up.
std::function<void()>& postalCodeAction() {
    static std::function<void()> action;
    return action;
}

// The modal editor window; every close request goes through FECHAALTERA.
class ContactEditorWindow : public QDialog {
  public:
    ContactEditorWindow(int mode, QWidget* parent) : QDialog(parent), m_mode(mode) {}
    int mode() const { return m_mode; }

  protected:
    void closeEvent(QCloseEvent* event) override { forms::closeThroughRoutine(this, event, &FECHAALTERA); }
    // QDialog would answer reject() by hiding itself, which would leave the record locked and the
    // browse out of step; the override sends it through the closing routine.
    void reject() override { forms::leaveThroughRoutine(this, &FECHAALTERA); }

  private:
    int m_mode;
};

ContactEditorWindow* openWindow() {
    // Null both when no window has that name and when the window found is of another class.
    return dynamic_cast<ContactEditorWindow*>(forms::findWindow(QStringLiteral("janelaedcontato")));
}

int rightOf(const QWidget* w) {
    // The first pixel to the right of the widget: x 5 and width 140 give 145, where QRect::right()
    // would give 144.
    return w->geometry().x() + w->geometry().width();
}

// Builds the controls of the editor: the captions and the postal-code button first, then the boxes.
void buildEditor(ContactEditorWindow* w, int clientWidth) {
    const auto addCepButton = [w] {
        const QWidget* lbcep = w->findChild<QLabel*>(QStringLiteral("lbcep"));
        auto* cepButton = new forms::PushButton(QStringLiteral("Busca Cep"), w);
        cepButton->setObjectName(QStringLiteral("btpesqcep"));
        cepButton->setFont(QFont(QStringLiteral("Arial"), 7));
        // Leaves room for the box, which starts 5 past the caption and is 120 wide: it ends 125
        // past the caption, and the button follows 15 pixels later.
        cepButton->setGeometry(rightOf(lbcep) + 140, lbcep->y(), 80, 20);
        forms::onClick(cepButton, [] {
            // Looked up at the click and not when the window is built, so a replacement set or
            // removed while the editor is open takes effect at once.
            if (postalCodeAction()) {
                postalCodeAction()();
            } else {
                WN_PESQUISACEP();
            }
        });
    };
    const auto addBox = [w](const ContactControl& c) -> QWidget* {
        auto* box = new forms::TextBox(w);
        box->setMaxLength(c.maxLength);
        box->setCaseForcing(c.forcing);
        box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return box;
    };
    buildContactGrid(w, clientWidth, {}, addCepButton, addBox);

    const int mode = w->mode();
    if (auto* obs2 = w->findChild<forms::TextBox*>(QStringLiteral("txobserva2"))) {
        // The last box of the form: Enter there saves. The mode is captured by value because the
        // action outlives this function.
        obs2->setEnterAction([mode] { WN_AGENDAGRAVA(mode); });
    }
    if (auto* pais = w->findChild<forms::TextBox*>(QStringLiteral("txpais"))) {
        // A default for new contacts; for an alteration ATUALIZA later overwrites it with the
        // stored country.
        pais->setText(QStringLiteral("BRASIL"));
    }
}

// The tool bar along the bottom edge: buttons 150 x 35, Arial 8, a separator after each.
void buildToolBar(ContactEditorWindow* w, int clientWidth, int clientHeight) {
    auto* bar = new forms::ToolBar(w);
    bar->setObjectName(QStringLiteral("barraedcontato"));
    const int mode = w->mode();
    bar->addButton(
        QStringLiteral("botaograva"), QStringLiteral("&Grava"), QIcon(QStringLiteral(":/BMPGRAVA")),
        [mode] { WN_AGENDAGRAVA(mode); }, true);
    bar->addButton(
        QStringLiteral("botaocance"), QStringLiteral("&Cancela"), QIcon(QStringLiteral(":/BMPCANCELA")),
        [] { FECHAALTERA(); }, true);
    // Styled before being placed, since the bar's height decides how far above the bottom edge it
    // starts.
    styleToolBar(bar);
    bar->setGeometry(0, clientHeight - bar->height(), clientWidth, bar->height());
}

forms::TextBox* box(const char* name) {
    ContactEditorWindow* w = openWindow();
    return w ? w->findChild<forms::TextBox*>(QString::fromLatin1(name)) : nullptr;
}

}  // namespace

QDialog* contactEditor() {
    return openWindow();
}

int contactEditorMode() {
    ContactEditorWindow* w = openWindow();
    // 0 is neither of the two modes, so callers can tell that no editor is open.
    return w ? w->mode() : 0;
}

// Keeps the action it displaces, so scopes can be nested, provided they end in the reverse order
// of their creation.
ScopedPostalCodeAction::ScopedPostalCodeAction(std::function<void()> action)
    : m_previous(std::exchange(postalCodeAction(), std::move(action))) {}

ScopedPostalCodeAction::~ScopedPostalCodeAction() {
    postalCodeAction() = std::move(m_previous);
}

void releaseContactEditor() {
    forms::releaseWindow(openWindow());
}

void WN_EDITACONTATO(int mode) {
    if (ContactEditorWindow* open = openWindow()) {
        bringToFront(open);
        return;
    }
    store::WorkArea& agenda = store::workspace().get(std::string(kAgenda));
    if (mode == 2) {
        // On failure the editor is not opened, so no window is left showing a record without its
        // lock.
        if (!lockHighlightedContact(agenda, QStringLiteral("Não há Contato para Alterar/Consultar."),
                                    QStringLiteral("O Contato não pode ser Alterado/Consultado."))) {
            return;
        }
    } else {
        // A new contact needs no lock; the move makes a cancelled entry re-sync the browse on the
        // contact that was highlighted.
        agenda.goTo(browseValue());
    }

    QPointer<ContactEditorWindow> w =
        new ContactEditorWindow(mode, forms::findWindow(QStringLiteral("janelaagenda")));
    const int width = environment::LJANELA - 150;
    prepareWindow(w, QStringLiteral("janelaedcontato"),
                  mode == 1 ? QStringLiteral("Contato - Inclusão") : QStringLiteral("Contato - Alteração"),
                  width, kWindowHeight);
    buildEditor(w, width);
    buildToolBar(w, width, kWindowHeight);
    addShortcuts(w, {QKeySequence(Qt::Key_Escape)}, [] { FECHAALTERA(); });

    if (forms::TextBox* nome = w->findChild<forms::TextBox*>(QStringLiteral("txnome"))) {
        nome->setFocus();
    }
    // Must come after the boxes exist and before runWindow, which returns once the editor has been
    // closed.
    if (mode == 2) {
        ATUALIZA();
    }
    runWindow(w);
}

void ATUALIZA() {
    if (openWindow() == nullptr) {
        return;
    }
    const store::WorkArea& agenda = store::workspace().get(std::string(kAgenda));
    for (const ContactBox& b : kTableOrder) {
        // data() can serve as a C string here because the names in kTableOrder are whole string
        // literals and so end in a null.
        if (forms::TextBox* edit = box(b.box.data())) {
            // Removes the padding on the right and keeps leading blanks as stored.
            edit->setText(platform::trimRightBlanks(platform::fromAnsi(agenda.getC(b.field))));
        }
    }
    forms::letPendingMessagesRun();
}

void FECHAALTERA() {
    if (openWindow() == nullptr) {
        return;
    }
    store::WorkArea& agenda = store::workspace().get(std::string(kAgenda));
    // Runs for both modes, before the window goes, so that leaving the editor does not keep the
    // contact locked for others.
    agenda.unlock();
    if (mainWindowExists()) {
        syncBrowse(agenda.recNo());
    }
    releaseContactEditor();
    forms::letPendingMessagesRun();
}

}  // namespace contacts

#include "contacts/contact_editor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <utility>

#include "contacts/cep_fill.h"
#include "contacts/contact_fields.h"
#include "contacts/contact_save.h"
#include "contacts/highlighted_contact.h"
#include "contacts/main_browse.h"
#include "contacts/window_parts.h"
#include "forms/actions.h"
#include "forms/form_registry.h"
#include "forms/text_box.h"
#include "forms/tool_bar.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/codepage.h"
#include "store/workspace.h"

namespace contacts {

namespace {

constexpr int kWindowHeight = 580;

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
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        FECHAALTERA();
    }
    void reject() override { FECHAALTERA(); }

  private:
    int m_mode;
};

ContactEditorWindow* openWindow() {
    return dynamic_cast<ContactEditorWindow*>(forms::findWindow(QStringLiteral("janelaedcontato")));
}

forms::TextBox* addBox(QWidget* parent, const char* name, int col, int row, int width, int maxLength,
                       forms::CaseForcing forcing) {
    auto* box = new forms::TextBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(col, row, width, 22);
    box->setMaxLength(maxLength);
    box->setCaseForcing(forcing);
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return box;
}

int rightOf(const QWidget* w) {
    return w->geometry().x() + w->geometry().width();
}

// Builds the controls of the editor: labels and the postal-code button first, then the boxes.
void buildEditor(ContactEditorWindow* w) {
    const int row1 = 14;
    const int row2 = row1 + 24 + 3;    // 41
    const int row3 = row2 + 24 + 3;    // 68
    const int row4 = row3 + 24 + 3;    // 95
    const int row5 = row4 + 24 + 3;    // 122
    const int row6 = row5 + 24 + 3;    // 149, the Whatsapp check label (20 high)
    const int row7 = row6 + 20 + 3;    // 172
    const int row8 = row7 + 24 + 3;    // 199
    const int row9 = row8 + 24 + 3;    // 226
    const int row10 = row9 + 24 + 3;   // 253
    const int row11 = row10 + 24 + 3;  // 280
    const int row12 = row11 + 24 + 3;  // 307
    const int row13 = row12 + 24 + 3;  // 334
    const int row14 = row13 + 24 + 3;  // 361
    const int row15 = row14 + 24 + 3;  // 388
    const int row16 = row15 + 24 + 3;  // 415

    addCaption(w, "lbnome", QStringLiteral("Nome"), 5, row1, 140);
    addCaption(w, "lbescritorio", QStringLiteral("Fone do Escritório"), 5, row2, 140);
    QLabel* lbramal = addCaption(w, "lbramal", QStringLiteral("Ramal"), 345, row2, 80);
    addCaption(w, "lbcelular", QStringLiteral("Fone Celular"), 5, row3, 140);
    addCaption(w, "lbcelular2", QStringLiteral("Fone Celular"), 5, row4, 140);
    addCaption(w, "lbcelular3", QStringLiteral("Fone Celular"), 5, row5, 140);

    addWhatsappMark(w, row6);

    addCaption(w, "lbfax", QStringLiteral("FAX"), 5, row7, 140);
    addCaption(w, "lbresidencia", QStringLiteral("Fone Residencial"), 5, row8, 140);
    addCaption(w, "lboutros", QStringLiteral("Outros Telefones"), 5, row9, 140);
    addCaption(w, "lbemail", QStringLiteral("E-Mail"), 5, row10, 140);
    addCaption(w, "lbendereco", QStringLiteral("Endereço"), 5, row11, 140);
    QLabel* lbnumero = addCaption(w, "lbnumero", QStringLiteral("N°"), 565, row11, 0, 22);
    QLabel* lbcomplemento =
        addCaption(w, "lbcomplemento", QStringLiteral("Complemento"), rightOf(lbnumero) + 80, row11, 140);
    addCaption(w, "lbbairro", QStringLiteral("Bairro"), 5, row12, 140);
    QLabel* lbcep = addCaption(w, "lbcep", QStringLiteral("CEP"), 465, row12, 0, 22);
    addCaption(w, "lbcidade", QStringLiteral("Cidade"), 5, row13, 140);
    QLabel* lbestado = addCaption(w, "lbestado", QStringLiteral("Estado"), 495, row13, 60);
    addCaption(w, "lbpais", QStringLiteral("País"), 5, row14, 140);
    QLabel* lbnascimento =
        addCaption(w, "lbnascimento", QStringLiteral("Data de Nascimento"), 395, row14, 140);
    addCaption(w, "lbrefere", QStringLiteral("Referência"), 5, row15, 140);
    addCaption(w, "lbobserva", QStringLiteral("Observação"), 5, row16, 140);

    auto* cepButton = new QPushButton(QStringLiteral("Busca Cep"), w);
    cepButton->setObjectName(QStringLiteral("btpesqcep"));
    cepButton->setFont(QFont(QStringLiteral("Arial"), 7));
    cepButton->setAutoDefault(false);
    cepButton->setDefault(false);
    cepButton->setGeometry(rightOf(lbcep) + 140, row12, 80, 20);
    forms::onClick(cepButton, [] {
        if (postalCodeAction()) {
            postalCodeAction()();
        } else {
            WN_PESQUISACEP();
        }
    });

    const int col = 150;
    addBox(w, "txnome", col, row1, 500, 50, forms::CaseForcing::Upper);
    addBox(w, "txescritorio", col, row2, 170, 17, forms::CaseForcing::Upper);
    addBox(w, "txramal", rightOf(lbramal) + 5, row2, 70, 5, forms::CaseForcing::Upper);
    addBox(w, "txcelular", col, row3, 170, 17, forms::CaseForcing::Upper);
    addBox(w, "txcelular2", col, row4, 170, 17, forms::CaseForcing::Upper);
    addBox(w, "txcelular3", col, row5, 170, 17, forms::CaseForcing::Upper);
    addBox(w, "txwhatsapp", col, row6, 170, 17, forms::CaseForcing::Upper);
    addBox(w, "txfax", col, row7, 170, 17, forms::CaseForcing::Upper);
    addBox(w, "txresidencia", col, row8, 170, 17, forms::CaseForcing::Upper);
    addBox(w, "txoutros", col, row9, 340, 30, forms::CaseForcing::Upper);
    // The field holds 35 characters: the box takes no more.
    addBox(w, "txemail", col, row10, 500, 35, forms::CaseForcing::Lower);
    addBox(w, "txendereco", col, row11, 400, 50, forms::CaseForcing::Upper);
    addBox(w, "txnumero", rightOf(lbnumero) + 5, row11, 60, 8, forms::CaseForcing::Upper);
    addBox(w, "txcomplemento", rightOf(lbcomplemento) + 5, row11, 200, 30, forms::CaseForcing::Upper);
    addBox(w, "txbairro", col, row12, 300, 40, forms::CaseForcing::Upper);
    addBox(w, "txcep", rightOf(lbcep) + 5, row12, 120, 12, forms::CaseForcing::Upper);
    addBox(w, "txcidade", col, row13, 300, 50, forms::CaseForcing::Upper);
    addBox(w, "txestado", rightOf(lbestado) + 5, row13, 60, 2, forms::CaseForcing::Upper);
    forms::TextBox* pais = addBox(w, "txpais", col, row14, 200, 20, forms::CaseForcing::Upper);
    addBox(w, "txnascimento", rightOf(lbnascimento) + 5, row14, 80, 5, forms::CaseForcing::Upper);
    addBox(w, "txrefere", col, row15, 300, 30, forms::CaseForcing::Upper);
    forms::TextBox* obs1 = addBox(w, "txobserva1", col, row16, 500, 50, forms::CaseForcing::Upper);
    forms::TextBox* obs2 =
        addBox(w, "txobserva2", col, obs1->geometry().bottom() + 1 + 5, 500, 50, forms::CaseForcing::Upper);
    const int mode = w->mode();
    obs2->setEnterAction([mode] { WN_AGENDAGRAVA(mode); });
    pais->setText(QStringLiteral("BRASIL"));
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
    return w ? w->mode() : 0;
}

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
        if (!lockHighlightedContact(agenda, QStringLiteral("Não há Contato para Alterar/Consultar."),
                                    QStringLiteral("O Contato não pode ser Alterado/Consultado."))) {
            return;
        }
    } else {
        agenda.goTo(browseValue());
    }

    QPointer<ContactEditorWindow> w =
        new ContactEditorWindow(mode, forms::findWindow(QStringLiteral("janelaagenda")));
    const int width = environment::LJANELA - 150;
    prepareWindow(w, QStringLiteral("janelaedcontato"),
                  mode == 1 ? QStringLiteral("Contato - Inclusão") : QStringLiteral("Contato - Alteração"),
                  width, kWindowHeight);
    buildEditor(w);
    buildToolBar(w, width, kWindowHeight);
    addShortcuts(w, {QKeySequence(Qt::Key_Escape)}, [] { FECHAALTERA(); });

    if (forms::TextBox* nome = w->findChild<forms::TextBox*>(QStringLiteral("txnome"))) {
        nome->setFocus();
    }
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
        if (forms::TextBox* edit = box(b.box.data())) {
            edit->setText(platform::fromAnsi(trimRight(agenda.getC(b.field))));
        }
    }
    QCoreApplication::processEvents();
}

void FECHAALTERA() {
    if (openWindow() == nullptr) {
        return;
    }
    store::WorkArea& agenda = store::workspace().get(std::string(kAgenda));
    agenda.unlock();
    if (mainWindowExists()) {
        syncBrowse(agenda.recNo());
    }
    releaseContactEditor();
    QCoreApplication::processEvents();
}

}  // namespace contacts

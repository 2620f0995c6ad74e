#include "contacts/contact_view.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPointer>

#include "contacts/contact_fields.h"
#include "contacts/highlighted_contact.h"
#include "contacts/main_browse.h"
#include "contacts/window_parts.h"
#include "forms/form_registry.h"
#include "forms/tool_bar.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/codepage.h"
#include "store/workspace.h"

namespace contacts {

namespace {

constexpr int kWindowHeight = 580;

class ContactViewWindow : public QDialog {
  public:
    using QDialog::QDialog;

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        FECHACONSULTA();
    }
    void reject() override { FECHACONSULTA(); }
};

ContactViewWindow* openWindow() {
    return dynamic_cast<ContactViewWindow*>(forms::findWindow(QStringLiteral("janelaconscontato")));
}

QLabel* addValue(QWidget* parent, const char* name, int col, int row, int width) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);  // stored text, never markup
    label->setFont(QFont(QStringLiteral("Arial"), 10));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 210, 210));
    label->setPalette(palette);
    label->setGeometry(col, row, width, 22);
    return label;
}

// A value label 5 pixels right of its caption.
QLabel* addValueAfter(QWidget* parent, const char* name, const QLabel* caption, int width) {
    const QRect g = caption->geometry();
    return addValue(parent, name, g.x() + g.width() + 5, g.y(), width);
}

void buildView(ContactViewWindow* w) {
    const int row1 = 14;
    const int row2 = row1 + 27;    // 41
    const int row3 = row2 + 27;    // 68
    const int row4 = row3 + 27;    // 95
    const int row5 = row4 + 27;    // 122
    const int row6 = row5 + 27;    // 149, the Whatsapp check label (20 high)
    const int row7 = row6 + 23;    // 172
    const int row8 = row7 + 27;    // 199
    const int row9 = row8 + 27;    // 226
    const int row10 = row9 + 27;   // 253
    const int row11 = row10 + 27;  // 280
    const int row12 = row11 + 27;  // 307
    const int row13 = row12 + 27;  // 334
    const int row14 = row13 + 27;  // 361
    const int row15 = row14 + 27;  // 388
    const int row16 = row15 + 27;  // 415

    QLabel* c = addCaption(w, "lbnome", QStringLiteral("Nome"), 5, row1, 140);
    addValueAfter(w, "txnome", c, 500);
    c = addCaption(w, "lbescritorio", QStringLiteral("Fone do Escritório"), 5, row2, 140);
    addValueAfter(w, "txescritorio", c, 170);
    c = addCaption(w, "lbramal", QStringLiteral("Ramal"), 145 + 200, row2, 80);
    addValueAfter(w, "txramal", c, 70);
    c = addCaption(w, "lbcelular", QStringLiteral("Fone Celular"), 5, row3, 140);
    addValueAfter(w, "txcelular", c, 170);
    c = addCaption(w, "lbcelular2", QStringLiteral("Fone Celular"), 5, row4, 140);
    addValueAfter(w, "txcelular2", c, 170);
    c = addCaption(w, "lbcelular3", QStringLiteral("Fone Celular"), 5, row5, 140);
    addValueAfter(w, "txcelular3", c, 170);

    addWhatsappMark(w, row6);
    addValue(w, "txwhatsapp", 150, row6, 170);

    c = addCaption(w, "lbfax", QStringLiteral("FAX"), 5, row7, 140);
    addValueAfter(w, "txfax", c, 170);
    c = addCaption(w, "lbresidencia", QStringLiteral("Fone Residencial"), 5, row8, 140);
    addValueAfter(w, "txresidencia", c, 170);
    c = addCaption(w, "lboutros", QStringLiteral("Outros Telefones"), 5, row9, 140);
    addValueAfter(w, "txoutros", c, 340);
    c = addCaption(w, "lbemail", QStringLiteral("E-Mail"), 5, row10, 140);
    addValueAfter(w, "txemail", c, 500);
    c = addCaption(w, "lbendereco", QStringLiteral("Endereço"), 5, row11, 140);
    addValueAfter(w, "txendereco", c, 400);
    QLabel* numero = addCaption(w, "lbnumero", QStringLiteral("N°"), 145 + 420, row11, 0);
    addValueAfter(w, "txnumero", numero, 60);
    const int numeroRight = numero->geometry().x() + numero->geometry().width();
    c = addCaption(w, "lbcomplemento", QStringLiteral("Complemento"), numeroRight + 80, row11, 0);
    addValueAfter(w, "txcomplemento", c, 200);
    c = addCaption(w, "lbbairro", QStringLiteral("Bairro"), 5, row12, 140);
    addValueAfter(w, "txbairro", c, 300);
    c = addCaption(w, "lbcep", QStringLiteral("CEP"), 145 + 350, row12, 60);
    addValueAfter(w, "txcep", c, 120);
    c = addCaption(w, "lbcidade", QStringLiteral("Cidade"), 5, row13, 140);
    addValueAfter(w, "txcidade", c, 300);
    c = addCaption(w, "lbestado", QStringLiteral("Estado"), 145 + 350, row13, 60);
    addValueAfter(w, "txestado", c, 60);
    c = addCaption(w, "lbpais", QStringLiteral("País"), 5, row14, 140);
    addValueAfter(w, "txpais", c, 200);
    c = addCaption(w, "lbnascimento", QStringLiteral("Data de Nacimento"), 145 + 250, row14, 140);
    addValueAfter(w, "txnascimento", c, 80);
    c = addCaption(w, "lbrefere", QStringLiteral("Referência"), 5, row15, 140);
    addValueAfter(w, "txrefere", c, 300);
    c = addCaption(w, "lbobserva", QStringLiteral("Observação"), 5, row16, 140);
    QLabel* obs1 = addValueAfter(w, "txobserva1", c, 500);
    addValue(w, "txobserva2", obs1->x(), obs1->y() + obs1->height() + 5, 500);
}

void buildToolBar(ContactViewWindow* w, int clientWidth, int clientHeight) {
    auto* bar = new forms::ToolBar(w);
    bar->setObjectName(QStringLiteral("barraedcontato"));
    bar->addButton(QStringLiteral("botaoretorna"), QStringLiteral("&Retorna"),
                   QIcon(QStringLiteral(":/BMPRETORNA")), [] { FECHACONSULTA(); });
    styleToolBar(bar);
    bar->setGeometry(0, clientHeight - bar->height(), clientWidth, bar->height());
}

}  // namespace

QDialog* contactView() {
    return openWindow();
}

void WN_CONSULTACONTATO() {
    if (ContactViewWindow* open = openWindow()) {
        bringToFront(open);
        return;
    }
    store::WorkArea& agenda = store::workspace().get(std::string(kAgenda));
    if (!lockHighlightedContact(agenda, QStringLiteral("Não há Contato para Consultar."),
                                QStringLiteral("O Contato não pode ser Consultado."))) {
        return;
    }

    QPointer<ContactViewWindow> w = new ContactViewWindow(forms::findWindow(QStringLiteral("janelaagenda")));
    const int width = environment::LJANELA - 150;
    prepareWindow(w, QStringLiteral("janelaconscontato"), QStringLiteral("Contato - Consulta"), width,
                  kWindowHeight);
    buildView(w);
    buildToolBar(w, width, kWindowHeight);
    addShortcuts(w, {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                 [] { FECHACONSULTA(); });
    ATUALIZA2();
    runWindow(w);
}

void ATUALIZA2() {
    ContactViewWindow* w = openWindow();
    if (w == nullptr) {
        return;
    }
    const store::WorkArea& agenda = store::workspace().get(std::string(kAgenda));
    for (const ContactBox& b : kFormOrder) {
        if (auto* label = w->findChild<QLabel*>(QString::fromLatin1(b.box.data()))) {
            label->setText(platform::fromAnsi(agenda.getC(b.field)));
        }
    }
    QCoreApplication::processEvents();
}

void FECHACONSULTA() {
    ContactViewWindow* w = openWindow();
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

/*
 * Builds and runs the non-modal window in which the user picks a period and a situation for the
 * appointments report. Opening it notes the record "agendar" stands on and fills the caption
 * lists, and the controls are then built from those lists. The controls are later looked up by
 * object name, so the names set here must match those used for the lookup. Changing the situation
 * rewrites the date caption beside it. Closing is refused while a report runs; otherwise it
 * releases the window and, with no editor open, puts "agendar" back on the noted record.
 */
#include "appointments/report_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QWidget>

#include "appointments/editor.h"
#include "appointments/list_window.h"
#include "appointments/report_print.h"
#include "forms/actions.h"
#include "forms/combo_box.h"
#include "forms/date_box.h"
#include "forms/form_registry.h"
#include "forms/guarded.h"
#include "forms/message_pump.h"
#include "forms/tool_bar.h"
#include "forms/window_setup.h"
#include "platform/clock.h"
#include "store/work_area.h"
#include "store/workspace.h"

namespace appointments {

// Written when the window opens and read when it closes. It holds a record number and not a
// position in an order, so it still finds the record after the order has changed.
store::RecNo RECNOAGENDAR = 0;
// Runs parallel to VETTIPODATA: the combo box index of a situation is also the index of its date
// caption, so an entry added to one list needs its partner in the other.
QStringList VETSITUACAON;
QStringList VETTIPODATA;

namespace {

const QString kWindow = QStringLiteral("janelaimprimeagendamento");
constexpr int kWidth = 600;
constexpr int kHeight = 350;
constexpr int kButtonHeight = 45;

// The selection window; a close request from the desktop leaves it as "&Retorna" does.
class SelectionWindow : public QWidget {
  public:
    explicit SelectionWindow(QWidget* parent) : QWidget(parent) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        // The desktop's close request takes the same path as the button, so the record and the
        // list are restored on either way out.
        forms::closeThroughRoutine(this, event, [] { WN_FECHAIMPAGENDAMENTO(); });
    }
};

// Qt leaves a child label's background unpainted unless auto-fill is on, so without the last call
// the yellow of the palette would not show.
void yellowPanel(QLabel* label) {
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 0));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

// Position comes as row, then column, the reverse of the x, y order of setGeometry. Plain text
// format keeps Qt from reading a caption as rich text.
QLabel* addLabel(QWidget* w, const char* name, const QString& text, int row, int col, int width, int height,
                 bool bold = false) {
    auto* label = new QLabel(text, w);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Arial"), 10);
    font.setBold(bold);
    label->setFont(font);
    label->setGeometry(col, row, width, height);
    return label;
}

forms::DateBox* addDateBox(QWidget* w, const char* name, int row, int col) {
    auto* box = new forms::DateBox(w);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(QFont(QStringLiteral("Arial"), 10));
    // Both date boxes start on today, so a period left untouched covers that single day.
    box->setDate(platform::clock().today());
    box->setGeometry(col, row, 100, 20);
    return box;
}

// Reads VETSITUACAON and VETTIPODATA, which must be filled before the call.
void buildWindow(QWidget* w) {
    auto* bar = new forms::ToolBar(w);
    bar->setObjectName(QStringLiteral("barraimprimeagendamento"));
    const auto addButton = [bar](const char* name, const char* caption, const char* bitmap, const char* tip,
                                 void (*action)()) {
        forms::ToolButton* b = bar->addButton(
            QString::fromLatin1(name), QString::fromUtf8(caption), QIcon(QString::fromLatin1(bitmap)),
            [action] { action(); }, true);
        b->setFixedSize(150, kButtonHeight);
        b->setFont(QFont(QStringLiteral("Arial"), 9));
        b->setToolTip(QString::fromUtf8(tip));
    };
    addButton("botaoimprime", "&Imprime", ":/BMPPRINT", "Imprime o Relatório de Agendamentos e Ligações",
              WN_IMPAGENDA);
    addButton("botaosaida", "&Retorna", ":/BMPRETORNA",
              "Fecha a janela de Relatório de Agendamentos e Ligações", WN_FECHAIMPAGENDAMENTO);
    // Placed after the buttons are added, because the size hint follows from what the bar
    // contains.
    bar->setGeometry(0, 0, kWidth, bar->sizeHint().height());

    // Base row for everything under the tool bar: the captions stand at 66, 94 and 122, the
    // preview box at 147 and the progress line at 192.
    const int top = kButtonHeight + 21;  // 66
    const auto caption = [w](const char* name, const char* text, int row) {
        addLabel(w, name, QString::fromUtf8(text), row, 5, 80, 20)
            ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    caption("lbdatainicial", "Data Inicial", top);
    caption("lbdatafinal", "Data Final", top + 28);
    caption("lbsituacao", "Situação", top + 56);
    QLabel* progress =
        addLabel(w, "lbimprimir", QStringLiteral("Imprimir"), top + 126, 5, kWidth - 20, 20, true);
    progress->setAlignment(Qt::AlignCenter);
    yellowPanel(progress);

    addDateBox(w, "txdatainicial", top + 5, 90);
    addDateBox(w, "txdatafinal", top + 33, 90);
    auto* situation = new forms::ComboBox(w);
    situation->setObjectName(QStringLiteral("txsituacao"));
    situation->setFont(QFont(QStringLiteral("Arial"), 10));
    situation->setItems(VETSITUACAON);
    situation->setValue(1);
    situation->setGeometry(90, top + 56, 100, 22);
    situation->setMaxVisibleItems(static_cast<int>(VETSITUACAON.size()));
    // Connected after the items and the starting value are set, so filling the combo box does not
    // run WN_TESTATPDATA while `lbtipodata` is still to be created.
    QObject::connect(situation, &QComboBox::currentIndexChanged, w, forms::guarded([] { WN_TESTATPDATA(); }));

    QLabel* dateKind = addLabel(w, "lbtipodata", VETTIPODATA.value(0), top + 56, 200, 150, 20, true);
    yellowPanel(dateKind);

    auto* preview = new QCheckBox(QStringLiteral("Visualizar antes de imprimir"), w);
    preview->setObjectName(QStringLiteral("txvisualizar"));
    preview->setFont(QFont(QStringLiteral("Arial"), 12));
    QPalette palette = preview->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    preview->setPalette(palette);
    preview->setChecked(false);
    preview->setGeometry(5, top + 81, 250, 20);
}

}  // namespace

void WN_IMPRIMEAGENDA() {
    // A second request returns before RECNOAGENDAR is written, so the record noted at the first
    // opening is kept.
    if (QWidget* open = forms::findWindow(kWindow)) {
        forms::bringToFront(open);
        return;
    }
    RECNOAGENDAR = store::workspace().get("agendar").recNo();
    // Index 1, "Concluído", pairs with "Data de Ligação"; the other two situations pair with "Data
    // de Agendamento".
    VETSITUACAON = {QStringLiteral("Aberto"), QStringLiteral("Concluído"), QStringLiteral("Todos")};
    VETTIPODATA = {QStringLiteral("Data de Agendamento"), QStringLiteral("Data de Ligação"),
                   QStringLiteral("Data de Agendamento")};

    // A child window of the main window, without a system menu: no close box.
    auto* w = new SelectionWindow(forms::mainWindow());
    forms::prepareChildWindow(w, kWindow, QStringLiteral("Relatório de Agendamentos e Ligações"), kWidth,
                              kHeight);
    buildWindow(w);
    forms::centre(w);
    // Shown without a modal loop: the routine returns while the window is still open, and closing
    // is handled later by WN_FECHAIMPAGENDAMENTO.
    w->show();
    forms::letPendingMessagesRun();
}

void WN_TESTATPDATA() {
    auto* situation = forms::control<forms::ComboBox>(kWindow, QStringLiteral("txsituacao"));
    auto* dateKind = forms::control<QLabel>(kWindow, QStringLiteral("lbtipodata"));
    if (situation == nullptr || dateKind == nullptr) {
        return;
    }
    // value() gives an empty text for an index outside the list, such as the -1 of a combo box
    // with no choice.
    dateKind->setText(VETTIPODATA.value(situation->currentIndex()));
    forms::letPendingMessagesRun();
}

void WN_FECHAIMPAGENDAMENTO() {
    QWidget* w = forms::findWindow(kWindow);
    // A running report still uses this window, so the request is dropped and has to be repeated
    // once the run has ended.
    if (w == nullptr || reportRunning()) {
        return;
    }
    forms::releaseWindow(w);
    // An open editor holds its own record and keeps the list disabled: neither is touched then.
    // Otherwise the list, where the report was asked for, takes the keyboard.
    if (!editorExists()) {
        store::WorkArea& agendar = store::workspace().get("agendar");
        agendar.goTo(RECNOAGENDAR);
        if (listWindowExists()) {
            BOTAOPRINC(1);
            // Uses the position after goTo, so the list highlights the restored record.
            syncList(agendar.recNo());
        }
    }
    forms::letPendingMessagesRun();
}

}  // namespace appointments

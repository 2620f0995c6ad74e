#include "appointments/editor.h"

#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>
#include <algorithm>

#include "appointments/appointment_save.h"
#include "appointments/appointment_state.h"
#include "appointments/list_window.h"
#include "forms/actions.h"
#include "forms/combo_box.h"
#include "forms/date_box.h"
#include "forms/form_registry.h"
#include "forms/guarded.h"
#include "forms/masked_box.h"
#include "forms/memo_box.h"
#include "forms/message_pump.h"
#include "forms/text_box.h"
#include "forms/tool_bar.h"
#include "forms/tool_buttons.h"
#include "forms/window_setup.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "store/record_lock.h"
#include "store/work_area.h"

namespace appointments {

namespace {

const QString kWindow = QStringLiteral("janelaedagendamento");

// The editor window; a close request from the desktop leaves it as Esc does.
class EditorWindow : public QWidget {
  public:
    EditorWindow(int mode, QWidget* parent) : QWidget(parent), m_mode(mode) {}
    int mode() const { return m_mode; }

  protected:
    void closeEvent(QCloseEvent* event) override {
        forms::closeThroughRoutine(this, event, [] { WN_FECHAEDAGENDAMENTO(); });
    }

  private:
    int m_mode;
};

// Runs WN_GERASITUACAO when the situation box loses the focus to another control.
class LostFocusWatch : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                forms::guarded([] { WN_GERASITUACAO(); })();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

EditorWindow* openEditor() {
    return dynamic_cast<EditorWindow*>(forms::findWindow(kWindow));
}

template <class T>
T* input(const char* name) {
    EditorWindow* w = openEditor();
    return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

QString fieldText(const store::WorkArea& area, const char* field) {
    return platform::fromAnsi(trimRight(area.getC(field)));
}

QDate fieldDate(const store::WorkArea& area, const char* field) {
    return QDate::fromString(QString::fromLatin1(area.getD(field)), QStringLiteral("yyyyMMdd"));
}

std::string dateText(const char* name) {
    auto* box = input<forms::DateBox>(name);
    const QDate date = box ? box->date() : QDate();
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")).toStdString() : std::string();
}

void setDate(const char* name, const QDate& date) {
    if (auto* box = input<forms::DateBox>(name)) {
        box->setDate(date);
    }
}

// An empty time box gives an empty time; a partly typed one is kept as it stands.
QString timeText(const char* name) {
    auto* box = input<forms::MaskedBox>(name);
    return box == nullptr || box->isEmpty() ? QString() : box->value();
}

void setTime(const char* name, const QString& time) {
    if (auto* box = input<forms::MaskedBox>(name)) {
        box->setValue(time);
    }
}

// A kind or situation that the list has no item for (another program's) shows as item 1 and is
// given back as stored until the person picks an item.
constexpr const char* kUnlisted = "unlistedNumber";

int choice(const char* name) {
    auto* box = input<forms::ComboBox>(name);
    if (box == nullptr) {
        return 1;
    }
    const QVariant unlisted = box->property(kUnlisted);
    return unlisted.isValid() ? unlisted.toInt() : box->value();
}

void setChoice(const char* name, long long item) {
    if (auto* box = input<forms::ComboBox>(name)) {
        const bool listed = item >= 1 && item <= box->count();
        // 0 is an empty field, item 1 by the list's own rule.
        box->setProperty(kUnlisted, listed || item == 0 ? QVariant() : QVariant(static_cast<int>(item)));
        box->setValue(listed ? static_cast<int>(item) : 1);
    }
}

QString textOf(const char* name) {
    auto* box = input<forms::TextBox>(name);
    return box ? box->text() : QString();
}

void setTextOf(const char* name, const QString& text) {
    if (auto* box = input<forms::TextBox>(name)) {
        box->setText(text);
    }
}

QString subjectText() {
    auto* box = input<forms::MemoBox>("txassunto");
    return box ? box->value() : QString();
}

void setSubject(const QString& text) {
    if (auto* box = input<forms::MemoBox>("txassunto")) {
        box->setValue(text);
    }
}

QLabel* addLabel(QWidget* w, const char* name, const char* caption, int row) {
    auto* label = new QLabel(QString::fromUtf8(caption), w);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(forms::arial(10));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(5, row, 80, 20);
    return label;
}

template <class T>
T* place(T* control, const char* name, int row, int width, int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setFont(forms::arial(10));
    control->setGeometry(90, row, width, height);
    return control;
}

forms::TextBox* addText(QWidget* w, const char* name, int row, int width) {
    auto* box = place(new forms::TextBox(w), name, row, width, 20);
    box->setMaxLength(40);
    box->setCaseForcing(forms::CaseForcing::Upper);
    return box;
}

forms::MaskedBox* addTime(QWidget* w, const char* name, int row) {
    return place(new forms::MaskedBox(QStringLiteral("99:99"), w), name, row, 50, 20);
}

// A drop-down list on item 1, its list 120 pixels high; 100 pixels wide, or as wide as its longest
// item needs so that no item shows cut.
forms::ComboBox* addList(QWidget* w, const char* name, int row, const QStringList& items) {
    auto* box = place(new forms::ComboBox(w), name, row, 100, 20);
    box->setItems(items);
    box->resize(std::max(100, box->sizeHint().width()), 20);
    box->setMaxVisibleItems(std::max(1, 120 / std::max(1, box->fontMetrics().height() + 4)));
    box->setValue(1);
    QObject::connect(box, &QComboBox::activated, box, [box] { box->setProperty(kUnlisted, QVariant()); });
    return box;
}

void buildInputs(EditorWindow* w) {
    constexpr int kStep = 25;
    int row = 14;
    addLabel(w, "lbdata", "Data", row);
    place(new forms::DateBox(w), "txdata", row, 100, 20);
    row += kStep;
    addLabel(w, "lbhorario", "Horário", row);
    addTime(w, "txhorario", row);
    row += kStep;
    addLabel(w, "lbcliente", "Cliente", row);
    addText(w, "txcliente", row, 400);
    row += kStep;
    addLabel(w, "lbtipo", "Tipo", row);
    addList(w, "txtipo", row, environment::VETAGENDA);
    row += kStep;
    addLabel(w, "lbassunto", "Assunto", row);
    auto* subject = place(new forms::MemoBox(w), "txassunto", row, 700, 150);
    subject->setMaxLength(400);
    row += 20 + 140;
    addLabel(w, "lbfuncio", "Atendente", row);
    addText(w, "txfuncio", row, 400);
    row += kStep;
    addLabel(w, "lbsituacao", "Situação", row);
    forms::ComboBox* situation = addList(w, "txsituacao", row, environment::VETSITUACAO);
    situation->installEventFilter(new LostFocusWatch(situation));
    row += kStep;
    addLabel(w, "lbdataliga", "Data Ligação", row);
    place(new forms::DateBox(w), "txdataliga", row, 100, 20);
    row += kStep;
    addLabel(w, "lbhoraliga", "Hora Ligação", row);
    addTime(w, "txhoraliga", row);
}

void buildToolBar(EditorWindow* w, int width, int height) {
    auto* bar = new forms::ToolBar(w);
    bar->setObjectName(QStringLiteral("barraedagendamento"));
    const int mode = w->mode();
    bar->addButton(
        QStringLiteral("botaograva"), QStringLiteral("&Grava"), QIcon(QStringLiteral(":/BMPGRAVA")),
        [mode] { WN_AGENDAMENTOGRAVA(mode); }, true);
    bar->addButton(
        QStringLiteral("botaocance"), QStringLiteral("&Cancela"), QIcon(QStringLiteral(":/BMPCANCELA")),
        [] { WN_FECHAEDAGENDAMENTO(); }, true);
    forms::sizeToolButtons(bar, QSize(150, 35), 9);
    bar->setGeometry(0, height - bar->height(), width, bar->height());
}

// The highlighted appointment locked for a change; false, after its message, when it cannot be.
bool lockForChange(store::WorkArea& area) {
    const QString nothing = QStringLiteral("Não há Agendamento para para Alterar.");
    if (area.getD("data").empty()) {
        funcoes::ERRO(nothing);
        return false;
    }
    switch (store::lockLiveRecord(area)) {
        case store::RecordLock::Taken:
            return true;
        case store::RecordLock::Held:
            funcoes::ERRO(QStringLiteral("O Agendamento não pode ser Alterado."));
            return false;
        case store::RecordLock::Gone:
            // Deleted elsewhere since the list was last refreshed: no appointment to change.
            funcoes::ERRO(nothing);
            area.goTo(REGAGENDAR);
            syncList(area.recNo());
            return false;
    }
    return false;
}

}  // namespace

bool editorExists() {
    return openEditor() != nullptr;
}

QWidget* editorWindow() {
    return openEditor();
}

int editorMode() {
    EditorWindow* w = openEditor();
    return w ? w->mode() : 0;
}

void releaseEditor() {
    forms::releaseWindow(openEditor());
}

void focusInput(const char* name) {
    if (QWidget* c = input<QWidget>(name)) {
        c->setFocus();
        // As when the box is reached by Tab: what is typed first replaces what it shows.
        if (auto* box = qobject_cast<QLineEdit*>(c)) {
            box->selectAll();
        }
    }
}

AppointmentInput editorInput() {
    AppointmentInput in;
    in.data = dateText("txdata");
    in.hora = timeText("txhorario");
    in.cliente = textOf("txcliente");
    in.tipo = choice("txtipo");
    in.assunto = subjectText();
    in.nomefunc = textOf("txfuncio");
    in.situacao = choice("txsituacao");
    in.dataliga = dateText("txdataliga");
    in.horaliga = timeText("txhoraliga");
    return in;
}

void WN_EDAGENDAMENTO(int mode) {
    if (EditorWindow* open = openEditor()) {
        forms::bringToFront(open);
        return;
    }
    store::WorkArea& area = agendar();
    REGAGENDAR = listValue();
    area.goTo(REGAGENDAR);
    REGAGENDARA = area.recNo();
    if (mode == 2 && !lockForChange(area)) {
        return;
    }
    BOTAOPRINC(2);

    const int width = environment::LJANELA - 150;
    const int height = environment::AJANELA - 250;
    QPointer<EditorWindow> w = new EditorWindow(mode, forms::mainWindow());
    forms::prepareChildWindow(
        w, kWindow,
        mode == 1 ? QStringLiteral("Agendamento - Inclusão") : QStringLiteral("Agendamento - Alteração"),
        width, height);
    forms::addShortcut(w, QKeySequence(Qt::Key_Escape), [] { WN_FECHAEDAGENDAMENTO(); });
    buildInputs(w);
    buildToolBar(w, width, height);

    setDate("txdata", platform::clock().today());
    setTextOf("txcliente", fieldText(area, "cliente"));
    setTextOf("txfuncio", fieldText(area, "nomefunc"));
    if (mode == 2) {
        ATUALIZA();
    }
    focusInput("txdata");
    forms::centre(w);
    w->show();
    w->activateWindow();
    forms::letPendingMessagesRun();
}

void ATUALIZA() {
    if (!editorExists()) {
        return;
    }
    const store::WorkArea& area = agendar();
    setDate("txdata", fieldDate(area, "data"));
    setTime("txhorario", fieldText(area, "hora"));
    setTextOf("txcliente", fieldText(area, "cliente"));
    setChoice("txtipo", area.getN("tipo"));
    setSubject(fieldText(area, "assunto"));
    setTextOf("txfuncio", fieldText(area, "nomefunc"));
    setChoice("txsituacao", area.getN("situacao"));
    setDate("txdataliga", fieldDate(area, "dataliga"));
    setTime("txhoraliga", fieldText(area, "horaliga"));
}

void WN_GERASITUACAO() {
    if (!editorExists()) {
        return;
    }
    if (choice("txsituacao") == 2) {
        const QDateTime now = platform::clock().now();
        setDate("txdataliga", now.date());
        setTime("txhoraliga", now.time().toString(QStringLiteral("HH:mm")));
    } else {
        setDate("txdataliga", QDate());
        setTime("txhoraliga", QString());
    }
}

void WN_FECHAEDAGENDAMENTO() {
    EditorWindow* w = openEditor();
    if (w == nullptr) {
        return;
    }
    store::WorkArea& area = agendar();
    if (w->mode() == 2) {
        area.unlock();
    }
    area.goTo(REGAGENDAR);
    releaseEditor();
    if (listWindowExists()) {
        BOTAOPRINC(1);
        syncList(area.recNo());
    }
    forms::letPendingMessagesRun();
}

}  // namespace appointments

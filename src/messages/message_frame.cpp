/*
 * Builds the window that a FrameSpec describes and switches it between browsing and editing.
 * buildFrame lays the parts out from top to bottom, each step reading the geometry of the one
 * before, so the order of the calls fixes the layout. The inputs get their object names from
 * kInputs, and setBrowseState, clearInputs and loadInputs find them again by those names instead
 * of keeping pointers. A caller builds the frame, sets the browse state, highlights a record and
 * then shows the window.
 */
#include "messages/message_frame.h"

#include <QCloseEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>

#include "forms/actions.h"
#include "forms/bitmap_button.h"
#include "forms/data_browse.h"
#include "forms/date_box.h"
#include "forms/form_registry.h"
#include "forms/masked_box.h"
#include "forms/text_box.h"
#include "forms/tool_bar.h"
#include "forms/tool_buttons.h"
#include "forms/window_setup.h"
#include "forms/work_area_source.h"
#include "globals/globals.h"
#include "messages/message_fields.h"
#include "platform/codepage.h"
#include "store/work_area.h"

namespace messages {

namespace {

constexpr int kToolWidth = 65;
constexpr int kToolHeight = 45;
constexpr int kCaptionLeft = 10;
constexpr int kCaptionWidth = 120;
constexpr int kRowHeight = 22;
constexpr int kOwnerSide = 30;

// One caption row; its index in kRows is also the index in kInputs, where the box name and the
// field stand.
struct InputDef {
    const char* caption;
    const char* label;
    int width;
    int maxLength;
};

// Captions and inputs, row by row in the order of kInputs.
constexpr InputDef kRows[] = {
    {"Data", "lbdata", 100, 10},           {"Hora", "lbhora", 60, 5},
    {"Recado De:", "lbnomeorig", 400, 50}, {"Recado Para:", "lbnomedest", 400, 50},
    {"Recado", "lbrecado", 800, 150},      {"Recebido Por:", "lbrecebido", 300, 40},
};

using forms::arial;

QString name(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

forms::ToolBar* buildToolBar(MessageFrame* w, const FrameSpec& spec) {
    auto* bar = new forms::ToolBar(w);
    bar->setObjectName(spec.toolBar);
    bar->setFont(arial(10));
    forms::addToolButtons(bar, spec.toolButtons, QSize(kToolWidth, kToolHeight));
    bar->setGeometry(0, 0, w->width(), bar->height());
    return bar;
}

forms::DataBrowse* buildBrowse(MessageFrame* w, const FrameSpec& spec, const forms::ToolBar* bar) {
    auto* browse = new forms::DataBrowse(w);
    browse->setObjectName(spec.browse);
    browse->setFont(arial(12));
    const struct {
        const char* header;
        int width;
        const char* field;
    } columns[] = {{"Data", 90, "data"},
                   {"Hora", 70, "hora"},
                   {"Recado De:", 200, "nomeorig"},
                   {"Recado Para:", 200, "nomedest"},
                   {"Recado", 500, "recado"},
                   {"Recebido Por:", 150, "recebido"}};
    std::vector<forms::BrowseColumn> list;
    for (const auto& c : columns) {
        forms::BrowseColumn column;
        column.header = QString::fromUtf8(c.header);
        column.width = c.width;
        column.alignment = Qt::AlignLeft;
        column.field = c.field;
        list.push_back(std::move(column));
    }
    browse->setColumns(std::move(list));
    // The bar's height cancels out, so the browse ends 229 above the bottom of the window whatever
    // the bar measures. With a window 600 high and a bar of 45, top is 66 and the height 305,
    // which ends at 371 and leaves the rest to the input rows.
    const int top = bar->y() + bar->height() + 21;
    browse->setGeometry(0, top, w->width() - 7, w->height() - bar->height() - 250);
    browse->setSource(std::make_unique<forms::WorkAreaSource>(spec.alias));
    return browse;
}

QLabel* addCaption(QWidget* w, const InputDef& def, int row) {
    auto* label = new QLabel(QString::fromUtf8(def.caption), w);
    label->setObjectName(QString::fromLatin1(def.label));
    label->setFont(arial(12));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(kCaptionLeft, row, kCaptionWidth, kRowHeight);
    return label;
}

forms::TextBox* addInput(QWidget* w, std::string_view box, const InputDef& def, const QLabel* caption) {
    forms::TextBox* input = nullptr;
    if (box == "txdata") {
        input = new forms::DateBox(w);
    } else if (box == "txhora") {
        input = new forms::MaskedBox(QStringLiteral("99:99"), w);
    } else {
        input = new forms::TextBox(w);
        input->setCaseForcing(forms::CaseForcing::Upper);
        input->setMaxLength(def.maxLength);
    }
    input->setObjectName(name(box));
    input->setFont(arial(12));
    const QRect c = caption->geometry();
    input->setGeometry(c.x() + c.width() + 5, c.y(), def.width, kRowHeight);
    return input;
}

}  // namespace

// close is taken by value: the window keeps its own copy, which outlives the FrameSpec it was
// built from.
MessageFrame::MessageFrame(std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_close(std::move(close)) {}

void MessageFrame::closeEvent(QCloseEvent* event) {
    forms::closeThroughRoutine(this, event, m_close);
}

MessageFrame* buildFrame(const FrameSpec& spec) {
    auto* w = new MessageFrame(spec.close, forms::findWindow(QStringLiteral("janelaagenda")));
    // The size is passed before any part is made, as the tool bar and the browse measure
    // themselves against w.
    forms::prepareChildWindow(w, spec.window, spec.title, environment::LJANELA - 50,
                              environment::AJANELA - 50);
    w->move(0, 0);

    forms::addShortcut(w, QKeySequence(Qt::Key_Escape), spec.close);

    const forms::ToolBar* bar = buildToolBar(w, spec);
    const forms::DataBrowse* browse = buildBrowse(w, spec, bar);

    std::vector<QLabel*> captions;
    // Rows are 22 + 5 = 27 apart: in a window 600 high they start at 386, 413 and so on to 521,
    // and the last ends at 543.
    int row = browse->y() + browse->height() + 15;
    for (const InputDef& def : kRows) {
        QLabel* caption = addCaption(w, def, row);
        captions.push_back(caption);
        row = caption->y() + caption->height() + 5;
    }
    QWidget* last = nullptr;
    // kRows and captions are read up to the count of kInputs, so a new input needs its row in
    // kRows too, or these reads run past the end.
    for (std::size_t i = 0; i < kInputs.size(); ++i) {
        last = addInput(w, kInputs[i].box, kRows[i], captions[i]);
    }
    // last begins as the txrecebido input, whose left edge is 10 + 120 + 5 = 135, so the first
    // button stands at 135 + 300 + 10 = 445 and the next at 445 + 30 + 10 = 485.
    for (const FrameOwnerButton& def : spec.ownerButtons) {
        auto* button = new forms::BitmapButton(
            QString::fromUtf8(def.caption), QIcon(QStringLiteral(":/") + QString::fromLatin1(def.bitmap)), w);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setToolTip(QString::fromUtf8(def.toolTip));
        button->setGeometry(last->x() + last->width() + 10, last->y(), kOwnerSide, kOwnerSide);
        forms::onClick(button, def.action);
        last = button;
    }
    return w;
}

MessageFrame* openFrame(const QString& window) {
    return qobject_cast<MessageFrame*>(forms::findWindow(window));
}

// Searched by type, since the object name of the browse comes from the spec and differs between
// windows.
forms::DataBrowse* frameBrowse(QWidget* w) {
    return w->findChild<forms::DataBrowse*>();
}

void setBrowseState(QWidget* w, bool browsing) {
    if (auto* bar = w->findChild<forms::ToolBar*>()) {
        for (forms::ToolButton* b : bar->buttons()) {
            b->setEnabled(browsing);
        }
    }
    if (forms::DataBrowse* browse = frameBrowse(w)) {
        browse->setEnabled(browsing);
    }
    for (const MessageInput& input : kInputs) {
        if (QWidget* box = w->findChild<QWidget*>(name(input.box))) {
            box->setEnabled(!browsing);
        }
    }
    for (forms::BitmapButton* b : w->findChildren<forms::BitmapButton*>()) {
        b->setEnabled(!browsing);
    }
}

void clearInputs(QWidget* w) {
    for (const MessageInput& input : kInputs) {
        // DateBox and MaskedBox are tried before TextBox because they are TextBoxes too: findChild
        // for the base type would match them and the last branch would take every input.
        if (auto* date = w->findChild<forms::DateBox*>(name(input.box))) {
            date->setDate(QDate());
        } else if (auto* masked = w->findChild<forms::MaskedBox*>(name(input.box))) {
            masked->setValue(QString());
        } else if (auto* box = w->findChild<forms::TextBox*>(name(input.box))) {
            box->clear();
        }
    }
}

void loadInputs(QWidget* w, const store::WorkArea& area) {
    for (const MessageInput& input : kInputs) {
        if (auto* date = w->findChild<forms::DateBox*>(name(input.box))) {
            // A blank stored date does not parse and gives a null QDate, the value that
            // clearInputs sets; 20240307 gives 7 March 2024.
            date->setDate(QDate::fromString(QString::fromStdString(area.getD(input.field)),
                                            QStringLiteral("yyyyMMdd")));
        } else if (auto* box = w->findChild<forms::TextBox*>(name(input.box))) {
            std::string text = area.getC(input.field);
            // Blanks at the end go, those at the start stay: "ANA  " is shown as "ANA". The time
            // box takes this branch as well.
            while (!text.empty() && text.back() == ' ') {
                text.pop_back();
            }
            box->setText(platform::fromAnsi(text));
        }
    }
}

void focusInput(QWidget* w, const char* input) {
    if (auto* box = w->findChild<QLineEdit*>(QString::fromLatin1(input))) {
        box->setFocus();
        // As when the box is reached by Tab: what is typed first replaces what it shows.
        box->selectAll();
    }
}

// The browse must be enabled first, since a disabled widget does not take the focus.
void highlight(QWidget* w, store::RecNo recno) {
    if (forms::DataBrowse* browse = frameBrowse(w)) {
        browse->setValue(recno);
        browse->setFocus();
        browse->refresh();
    }
}

void showFrame(MessageFrame* w) {
    // Centred before it is shown, so that it does not appear at the 0, 0 given by buildFrame and
    // then jump.
    forms::centre(w);
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace messages

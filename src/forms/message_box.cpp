/*
 * Turns a request into one modal question and its answer. showMessage() passes the request to the
 * installed handler if there is one; otherwise it builds a QMessageBox, runs it and maps the
 * clicked button back to a result. The buttons, the default answer and the answer of a closed box
 * all come from the table in buttonDefs(). Handlers share one global pointer that each installer
 * saves and puts back, so they must be destroyed in the reverse order of their installation.
 */
#include "forms/message_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "forms/modal_window.h"

namespace forms {

namespace {

MessageBoxHandler* g_handler = nullptr;

// A message box that, when not closable, ignores Esc and close requests.
class Box : public QMessageBox {
  public:
    Box(QWidget* parent, bool closable) : QMessageBox(parent), m_closable(closable) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // QMessageBox answers Esc with its escape button when it finds one, so the key must be
        // stopped before the base class sees it.
        if (!m_closable && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!m_closable) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

  private:
    bool m_closable;
};

QMessageBox::Icon boxIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Stop:
            return QMessageBox::Critical;
    }
    // Reached just for a value outside the enumeration; without a default case, compilers can warn
    // when an icon is added and not handled.
    return QMessageBox::NoIcon;
}

struct ButtonDef {
    QMessageBox::StandardButton button;
    const char* caption;
    MsgResult result;
};

// The order counts: defaultButton is an index into this list and closedAnswer() takes the last
// entry, so a new set of buttons must end with the one that stands for closing the box.
std::vector<ButtonDef> buttonDefs(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return {{QMessageBox::Ok, "OK", MsgResult::Ok}};
        case MsgButtons::YesNo:
            // As on Windows, the underlined letter answers the box without Alt.
            return {{QMessageBox::Yes, "&Sim", MsgResult::Yes}, {QMessageBox::No, "&Não", MsgResult::No}};
        case MsgButtons::OkCancel:
            return {{QMessageBox::Ok, "OK", MsgResult::Ok},
                    {QMessageBox::Cancel, "Cancelar", MsgResult::Cancel}};
    }
    return {};
}

// The answer of a box closed without a button (the last button: OK, No or Cancel).
MsgResult closedAnswer(MsgButtons buttons) {
    // back() needs a list that is not empty, so each value of MsgButtons must have its entries in
    // buttonDefs().
    return buttonDefs(buttons).back().result;
}

}  // namespace

MsgResult defaultAnswer(const MessageRequest& request) {
    const std::vector<ButtonDef> defs = buttonDefs(request.buttons);
    // A negative number becomes a very large unsigned one, so a single bound test covers both
    // sides. For YesNo, 1 gives No, while 2 or -1 falls back to the first button, Yes.
    const auto index = static_cast<std::size_t>(request.defaultButton);
    return index < defs.size() ? defs[index].result : defs.front().result;
}

MsgResult showMessage(const MessageRequest& request) {
    // Answered by the person or by a handler, the box is its owner's, which gets the keyboard back.
    const KeyboardBack back;
    if (g_handler != nullptr) {
        return g_handler->answer(request);
    }

    // Made on the heap because an owner destroyed during exec() deletes its children, which must
    // not happen to a box on the stack. The QPointer turns null in that case.
    QPointer<Box> box = new Box(back.owner(), request.closable);
    box->setWindowTitle(request.title);
    // Keeps Qt from guessing the format, so that text that looks like markup is shown as written.
    box->setTextFormat(Qt::PlainText);
    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setText(text);
    box->setIcon(boxIcon(request.icon));

    const std::vector<ButtonDef> defs = buttonDefs(request.buttons);
    QMessageBox::StandardButtons standard;
    for (const ButtonDef& def : defs) {
        standard |= def.button;
    }
    box->setStandardButtons(standard);
    // The buttons exist once setStandardButtons() has made them, so the captions come after it.
    // They are UTF-8 for the sake of "&Não".
    for (const ButtonDef& def : defs) {
        box->button(def.button)->setText(QString::fromUtf8(def.caption));
    }
    const auto index = static_cast<std::size_t>(request.defaultButton);
    box->setDefaultButton(defs[index < defs.size() ? index : 0].button);

    Qt::WindowFlags flags = box->windowFlags();
    if (!request.closable) {
        // CustomizeWindowHint turns off the default title bar hints, so the title is asked for
        // again explicitly.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        flags &= ~Qt::WindowCloseButtonHint;
    }
    flags.setFlag(Qt::WindowStaysOnTopHint, request.onTop);
    // Changing the flags hides a widget that is already visible, so this is settled before exec()
    // shows the box.
    box->setWindowFlags(flags);

    if (request.beep) {
        QApplication::beep();
    }
    box->exec();

    // The owner may have taken the box with it while it was open.
    if (box.isNull()) {
        return closedAnswer(request.buttons);
    }
    // This answer stays when the clicked button matches no entry of the table.
    MsgResult result = closedAnswer(request.buttons);
    const QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
    for (const ButtonDef& def : defs) {
        if (def.button == clicked) {
            result = def.result;
        }
    }
    // Otherwise the closed box would live on as a child until its owner went, or leak if it had
    // none.
    delete box.data();
    return result;
}

// The handler is borrowed, not owned, and must outlive this object.
ScopedMessageBoxHandler::ScopedMessageBoxHandler(MessageBoxHandler& handler) : m_previous(g_handler) {
    g_handler = &handler;
}

ScopedMessageBoxHandler::~ScopedMessageBoxHandler() {
    g_handler = m_previous;
}

MessageBoxHandler* messageBoxHandler() {
    return g_handler;
}

ScriptedMessageBoxes::ScriptedMessageBoxes() : m_previous(g_handler) {
    g_handler = this;
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    g_handler = m_previous;
}

MsgResult ScriptedMessageBoxes::answer(const MessageRequest& request) {
    seen.push_back(request);
    const QWidget* owner = dialogOwner();
    // A box without an owner adds an empty name, so that owners and seen keep the same index for
    // the same box.
    owners << (owner != nullptr ? owner->objectName() : QString());
    if (answers.empty()) {
        return defaultAnswer(request);
    }
    // The scripted answer is not compared with the request's buttons, so a script must follow the
    // order and kind of the boxes.
    const MsgResult result = answers.front();
    answers.pop_front();
    return result;
}

QStringList ScriptedMessageBoxes::texts() const {
    QStringList out;
    for (const MessageRequest& r : seen)
        out << r.text;
    return out;
}

}  // namespace forms

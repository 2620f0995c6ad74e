#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace forms {

enum class MsgIcon { Information, Question, Exclamation, Stop };
enum class MsgButtons { Ok, YesNo, OkCancel };
enum class MsgResult { Ok, Yes, No, Cancel };

struct MessageRequest {
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::Information;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 0;  // 0: the first button, 1: the second
    bool onTop = false;     // stays above other applications' windows
    bool beep = false;      // a short beep before the box opens
    bool closable = true;   // false: no close box and no Esc (only the buttons answer)
};

// Shows one modal box owned by dialogOwner(); returns when it is closed, with the keyboard back in
// the owner.
MsgResult showMessage(const MessageRequest& request);

// The answer a box gives when Enter is pressed at once: its default button.
MsgResult defaultAnswer(const MessageRequest& request);

// Test seam: while a handler is installed, boxes are not shown; the handler answers them.
class MessageBoxHandler {
  public:
    virtual ~MessageBoxHandler() = default;
    virtual MsgResult answer(const MessageRequest& request) = 0;
};
MessageBoxHandler* messageBoxHandler();  // nullptr: real boxes

// Installs handler for its lifetime; the previous one comes back when it goes.
class ScopedMessageBoxHandler {
  public:
    explicit ScopedMessageBoxHandler(MessageBoxHandler& handler);
    ~ScopedMessageBoxHandler();
    ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
    ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

  private:
    MessageBoxHandler* m_previous;
};

// Records every box and answers from a script (the box's default button when the script is empty).
// Installs itself for its lifetime.
class ScriptedMessageBoxes : public MessageBoxHandler {
  public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;
    MsgResult answer(const MessageRequest& request) override;
    // The texts of the boxes seen, in order.
    QStringList texts() const;
    std::deque<MsgResult> answers;
    std::vector<MessageRequest> seen;
    QStringList owners;  // the name of each box's owner (dialogOwner()) as it opened

  private:
    MessageBoxHandler* m_previous;
};

}  // namespace forms

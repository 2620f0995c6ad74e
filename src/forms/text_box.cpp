/*
 * Keeps a line edit's content within the ANSI code page, the forced case and the maximum length by
 * rewriting it in a validator that never refuses. The event handlers raise m_userEdit around the
 * base class call, which lets the validator cut a person's entry but not other changes;
 * textChanged then records the accepted text in m_previous for the next comparison. Key presses
 * are screened before QLineEdit sees them: Enter, Insert and characters that cannot be held are
 * dealt with here. The insert and focus settings are globals shared by all boxes.
 */
#include "forms/text_box.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QValidator>

#include "forms/enter_key.h"
#include "forms/guarded.h"
#include "platform/codepage.h"

namespace forms {
namespace {

bool g_enterMovesFocus = true;
bool g_insertMode = true;

bool typedText(const QKeyEvent* event) {
    // Keys such as Backspace or Esc can carry a control character as text; the isPrint() test
    // below keeps them from counting as typing.
    if (event->text().isEmpty() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return false;
    }
    for (const QChar c : event->text()) {
        if (!c.isPrint()) {
            return false;
        }
    }
    return true;
}

bool holdable(QChar c) {
    // Tabs and line breaks are not printable, so they are dropped from entered text as well.
    return c.isPrint() && platform::ansiCanHold(c);
}

}  // namespace

void setEnterMovesFocus(bool on) {
    g_enterMovesFocus = on;
}
bool enterMovesFocus() {
    return g_enterMovesFocus;
}
void setInsertMode(bool on) {
    g_insertMode = on;
}
bool insertMode() {
    return g_insertMode;
}

// Every change of the text passes here: typed, pasted, dropped, set by the program, undone.
class TextBoxValidator : public QValidator {
  public:
    // The box is also the QObject parent, so the validator is destroyed with it and m_box needs no
    // check.
    explicit TextBoxValidator(TextBox* box) : QValidator(box), m_box(box) {}

    State validate(QString& input, int& pos) const override {
        // With an input mask the text is left to the mask: removing characters would shift its
        // fixed positions.
        if (!m_box->inputMask().isEmpty()) {
            return Acceptable;
        }
        QString out;
        out.reserve(input.size());
        int cursor = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (holdable(input.at(i))) {
                out.append(input.at(i));
            } else if (i < pos) {
                // Each character dropped before the cursor pulls it back by one: with pos 4 and
                // the character at index 1 dropped, it ends at 3, still behind the same character.
                --cursor;
            }
        }
        out = m_box->conform(out);
        // Text already longer than the maximum may keep its length but not grow: with a maximum of
        // 5 and 8 characters before the change, the limit is 8.
        const int limit = std::max(m_box->m_maxLength, static_cast<int>(m_box->m_previous.size()));
        if (m_box->m_userEdit && m_box->m_maxLength > 0 && out.size() > limit) {
            // The user's insertion ends at the cursor: keep only what fits.
            const int excess = static_cast<int>(out.size()) - limit;
            const int from = std::max(0, cursor - excess);
            out.remove(from, cursor - from);
            cursor = from;
        }
        input = out;
        pos = std::clamp(cursor, 0, static_cast<int>(out.size()));
        return Acceptable;
    }

  private:
    TextBox* m_box;
};

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    setValidator(new TextBoxValidator(this));
    // The signal comes after validation, so validate() still finds the text from before the change
    // in m_previous.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { m_previous = text; });
}

TextBox::~TextBox() = default;

void TextBox::setCaseForcing(CaseForcing forcing) {
    m_forcing = forcing;
    // Puts the present content under the new forcing. QLineEdit::setText also clears the undo
    // history and moves the cursor to the end.
    setText(conform(text()));
}

void TextBox::setMaxLength(int length) {
    // A negative length becomes 0, no limit. The present content stays as it is.
    m_maxLength = std::max(0, length);
}

void TextBox::setText(const QString& text) {
    // Filtering and case forcing come from the validator, so a call through a QLineEdit pointer
    // gets them too.
    QLineEdit::setText(text);
}

void TextBox::setEnterAction(std::function<void()> action) {
    m_enterAction = userAction(this, std::move(action));
}

QString TextBox::conform(const QString& text) const {
    switch (m_forcing) {
        case CaseForcing::Upper:
            return platform::ansiUpper(text);
        case CaseForcing::Lower:
            return platform::ansiLower(text);
        case CaseForcing::None:
            break;
    }
    return text;
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (handleEnterKey(this, event, m_enterAction)) {
        return;
    }
    // The keypad's Insert toggles too. Shift+Insert keeps its modifier and goes on to the base
    // class as a paste.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
        setInsertMode(!insertMode());
        event->accept();
        return;
    }
    // Handled before m_userEdit is raised. Otherwise undoing a deletion in an overlong text would
    // be cut, because m_previous already holds the shortened text.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Raised for the other keys too, since a paste shortcut reaches the base class through the
    // else branch.
    m_userEdit = true;
    if (typedText(event) && inputMask().isEmpty()) {
        for (const QChar c : event->text()) {
            if (!holdable(c)) {
                // The flag must come down on this early return as well, or the next text set by
                // the program would be cut.
                m_userEdit = false;
                event->accept();
                QApplication::beep();
                return;
            }
        }
        const QString forced = conform(event->text());
        // Overwriting selects the characters about to be replaced, so the base class's insertion
        // takes their place: X typed at position 1 of ABCD selects B and gives AXCD. With a
        // selection, or at the end of the text, typing inserts as usual.
        if (!insertMode() && !hasSelectedText() && cursorPosition() < text().size()) {
            setSelection(cursorPosition(), static_cast<int>(forced.size()));
        }
        // A QKeyEvent's text cannot be changed, so a copy carries the forced text. Its accepted
        // state is copied back because Qt looks at the original event.
        QKeyEvent typed(event->type(), event->key(), event->modifiers(), forced, event->isAutoRepeat(),
                        static_cast<quint16>(event->count()));
        QLineEdit::keyPressEvent(&typed);
        event->setAccepted(typed.isAccepted());
    } else {
        QLineEdit::keyPressEvent(event);
    }
    m_userEdit = false;
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    // Composed text arrives here and not as key presses, so the length limit needs the flag here
    // too.
    m_userEdit = true;
    QLineEdit::inputMethodEvent(event);
    m_userEdit = false;
}

void TextBox::dropEvent(QDropEvent* event) {
    m_userEdit = true;
    QLineEdit::dropEvent(event);
    m_userEdit = false;
}

void TextBox::mouseReleaseEvent(QMouseEvent* event) {
    m_userEdit = true;  // middle-button paste of the selection
    QLineEdit::mouseReleaseEvent(event);
    m_userEdit = false;
}

void TextBox::contextMenuEvent(QContextMenuEvent* event) {
    m_userEdit = true;  // the menu's Paste runs inside
    QLineEdit::contextMenuEvent(event);
    m_userEdit = false;
}

}  // namespace forms

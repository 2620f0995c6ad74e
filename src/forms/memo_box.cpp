/*
 * Filters and measures what enters a plain text edit by key, input method, paste or program.
 * held() drops what the box cannot hold and makes each line break a single '\n', room() tells how
 * much may still be stored, and fitting() cuts to that, a break costing two in both. A typed key
 * is taken or refused whole, a commit or a paste is cut to fit, and setValue() filters without a
 * limit.
 */
#include "forms/memo_box.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <climits>

#include "platform/codepage.h"

namespace forms {
namespace {

// toPlainText() separates lines with '\n' but a cursor's selectedText() uses the paragraph
// separator; room() subtracts one from the other, so both must count alike.
bool isBreak(QChar c) {
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Cuts `text` to at most `room` stored characters, never inside a line break.
QString fitting(const QString& text, int room) {
    int used = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        // For "a\nbc", a room of 3 keeps "a\n" (1 + 2), while a room of 2 keeps just "a", since
        // half a break cannot be stored.
        const int width = isBreak(text.at(i)) ? 2 : 1;
        if (used + width > room) {
            break;
        }
        used += width;
    }
    return text.left(i);
}

}  // namespace

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

void MemoBox::setMaxLength(int length) {
    // A negative length becomes 0, which room() takes as no limit.
    m_maxLength = std::max(0, length);
}

int MemoBox::storedLength(const QString& text) {
    int n = 0;
    for (const QChar c : text) {
        n += isBreak(c) ? 2 : 1;
    }
    return n;
}

QString MemoBox::value() const {
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void MemoBox::setValue(const QString& text) {
    setPlainText(held(text));
}

QString MemoBox::held(const QString& text) const {
    QString lines = text;
    // The pairs go first: replacing a lone CR before them would make two breaks of each CR LF.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    QString out;
    out.reserve(lines.size());
    for (const QChar c : lines) {
        if (c == u'\n' || (c.isPrint() && platform::ansiCanHold(c))) {
            out.append(c);
        }
    }
    return out;
}

int MemoBox::room() const {
    if (m_maxLength == 0) {
        return INT_MAX;
    }
    // The selection counts as free because the insertion replaces it: with a limit of 10, 10
    // stored and 4 of them selected, 4 may come in. Text set by the program can exceed the limit,
    // and the result then stays at 0.
    const int used = storedLength(toPlainText()) - storedLength(textCursor().selectedText());
    return std::max(0, m_maxLength - used);
}

void MemoBox::keyPressEvent(QKeyEvent* event) {
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    QString typed;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        typed = QStringLiteral("\n");
    } else if (plain && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        typed = event->text();
    }
    // Nothing to insert means an editing key or a shortcut, left to the base class; a paste
    // started there arrives in insertFromMimeData().
    if (typed.isEmpty()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (held(typed) != typed || storedLength(typed) > room()) {
        QApplication::beep();
        return;
    }
    insertPlainText(typed);
    ensureCursorVisible();
}

void MemoBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty()) {
        const QString kept = fitting(held(commit), room());
        if (kept != commit) {
            // The replacement range is passed again because setCommitString() sets it to zero when
            // it is left out.
            event->setCommitString(kept, event->replacementStart(), event->replacementLength());
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) {
        return;
    }
    const QString text = held(source->text());
    const QString kept = fitting(text, room());
    if (kept.size() < text.size()) {
        QApplication::beep();
    }
    // With a selection the insertion runs even when nothing was kept, and the selected text is
    // removed.
    if (!kept.isEmpty() || textCursor().hasSelection()) {
        insertPlainText(kept);
        ensureCursorVisible();
    }
}

}  // namespace forms

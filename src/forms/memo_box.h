#pragma once

#include <QPlainTextEdit>

namespace forms {

// Multi-line box: lines wrap at its width (vertical scroll bar only), it holds only what
// Windows-1252 can hold, and typing and pasting stop at the maximum length; text set by the program
// is never cut. A line break is stored as CR LF, so it counts as two characters. Tab moves the
// focus on; Enter starts a new line.
//
//   auto* assunto = new forms::MemoBox(window);
//   assunto->setMaxLength(400);
//   assunto->setValue(fieldText);   // "\r\n" or "\n" between lines
//   QString text = assunto->value(); // "\r\n" between lines, at most 400 characters when typed
class MemoBox : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit MemoBox(QWidget* parent = nullptr);

    void setMaxLength(int length);  // 0: no limit
    int maxLength() const { return m_maxLength; }

    QString value() const;
    void setValue(const QString& text);

    // Characters `text` takes as stored (a line break counts two).
    static int storedLength(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    int room() const;  // characters that may still be typed or pasted over the selection
    QString held(const QString& text) const;

    int m_maxLength = 0;
};

}  // namespace forms

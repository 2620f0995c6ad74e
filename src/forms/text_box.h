#pragma once

#include <QLineEdit>
#include <functional>

namespace forms {

enum class CaseForcing { None, Upper, Lower };

// Program-wide keyboard settings of the form library.
// Enter in a box moves the focus on (after the box's own Enter action). On by default.
void setEnterMovesFocus(bool on);
bool enterMovesFocus();
// Insert (true) or overwrite (false) typing; the Insert key in a box toggles it.
void setInsertMode(bool on);
bool insertMode();

// Text box: holds only what Windows-1252 can hold, forces the case of every letter that enters it
// (typed, pasted or set by the program) and limits typing and pasting to a maximum length; text set
// by the program is never cut.
class TextBox : public QLineEdit {
    Q_OBJECT

  public:
    explicit TextBox(QWidget* parent = nullptr);
    ~TextBox() override;

    void setCaseForcing(CaseForcing forcing);
    CaseForcing caseForcing() const { return m_forcing; }

    // 0: no limit. Replaces QLineEdit's limit, which would also cut the program's text.
    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }

    // Program-set text: forced and filtered, never cut.
    void setText(const QString& text);

    // Runs on Enter; afterwards the focus moves on unless the action put it elsewhere.
    void setEnterAction(std::function<void()> action);
    bool hasEnterAction() const { return static_cast<bool>(m_enterAction); }

    // The text as this box would hold it: unrepresentable characters dropped, case forced.
    QString conform(const QString& text) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    friend class TextBoxValidator;

    CaseForcing m_forcing = CaseForcing::None;
    int m_maxLength = 0;
    bool m_userEdit = false;  // the change under way is typing, pasting or dropping
    QString m_previous;       // text before the change under way
    std::function<void()> m_enterAction;
};

}  // namespace forms

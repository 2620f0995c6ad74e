#pragma once

#include <QFrame>
#include <QIcon>
#include <QString>
#include <QToolButton>
#include <functional>
#include <vector>

class QHBoxLayout;

namespace forms {

// Flat tool button: the bitmap above the caption.
class ToolButton : public QToolButton {
    Q_OBJECT

  public:
    static constexpr int kWidth = 70;
    static constexpr int kHeight = 45;
    explicit ToolButton(QWidget* parent = nullptr);

    // The caption's font: the button's own, narrowed when the caption would not fit its width.
    QFont captionFont() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Tool bar of flat buttons in a sunken border. The letter after "&" in a caption, pressed with Alt,
// presses the button while its window is active and the button is enabled (a disabled button's
// letter does nothing); these keys take precedence over the window's menu letters.
class ToolBar : public QFrame {
    Q_OBJECT

  public:
    explicit ToolBar(QWidget* parent = nullptr);
    ~ToolBar() override;

    ToolButton* addButton(const QString& name, const QString& caption, const QIcon& icon,
                          std::function<void()> action, bool separatorAfter = false);
    ToolButton* button(const QString& name) const;
    const std::vector<ToolButton*>& buttons() const { return m_buttons; }
    int buttonHeight() const { return ToolButton::kHeight; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ToolButton* buttonForKey(int key) const;

    QHBoxLayout* m_layout;
    std::vector<ToolButton*> m_buttons;
};

}  // namespace forms

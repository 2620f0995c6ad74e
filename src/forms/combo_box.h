#pragma once

#include <QComboBox>
#include <QStringList>
#include <functional>

namespace forms {

// Drop-down list: accepts no typed text, holds only what Windows-1252 can hold, and follows the
// Enter rule of the text boxes (its own Enter action first, then the focus moves on). Its value is
// the number of the chosen item, from 1.
//
//   auto* tipo = new forms::ComboBox(window);
//   tipo->setItems(VETAGENDA);
//   tipo->setValue(record.tipo);       // item 1 when the number is 0 or out of range
//   int chosen = tipo->value();        // 1..count, 0 when the list is empty
//   tipo->setEnterAction([] { ... });  // optional
class ComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit ComboBox(QWidget* parent = nullptr);

    // Replaces the items; characters Windows-1252 cannot hold are dropped.
    void setItems(const QStringList& items);

    int value() const { return currentIndex() + 1; }
    void setValue(int number);

    void setEnterAction(std::function<void()> action);
    bool hasEnterAction() const { return static_cast<bool>(m_enterAction); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::function<void()> m_enterAction;
};

}  // namespace forms

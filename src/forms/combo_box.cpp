/*
 * Fills a drop-down list and translates between its index, from 0, and the item number, from 1.
 */
#include "forms/combo_box.h"

#include <QKeyEvent>

#include "forms/enter_key.h"
#include "forms/guarded.h"
#include "platform/codepage.h"

namespace forms {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
}

void ComboBox::setItems(const QStringList& items) {
    clear();
    for (const QString& item : items) {
        // An item that loses all its characters is still added, so the numbers keep matching the
        // caller's list.
        QString held;
        for (const QChar c : item) {
            if (c.isPrint() && platform::ansiCanHold(c)) {
                held.append(c);
            }
        }
        addItem(held);
    }
    setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void ComboBox::setValue(int number) {
    if (count() == 0) {
        return;
    }
    // With 3 items, number 3 selects index 2, while 0 and 4 both select index 0.
    setCurrentIndex(number >= 1 && number <= count() ? number - 1 : 0);
}

void ComboBox::setEnterAction(std::function<void()> action) {
    m_enterAction = userAction(this, std::move(action));
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
    if (!handleEnterKey(this, event, m_enterAction)) {
        QComboBox::keyPressEvent(event);
    }
}

}  // namespace forms

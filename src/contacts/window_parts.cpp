/*
 * Builds the shared parts of the contact windows as children of the window they are given, so Qt
 * deletes them together with it. A window goes through prepareWindow, then gets its captions, mark
 * and shortcuts, and runWindow finally shows it and holds the caller until it closes.
 */
#include "contacts/window_parts.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QShortcut>

#include "forms/actions.h"
#include "forms/form_registry.h"
#include "forms/message_pump.h"
#include "forms/modal_window.h"

namespace contacts {

QLabel* addCaption(QWidget* parent, const char* name, const QString& caption, int col, int row, int width,
                   int height) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(QFont(QStringLiteral("Arial"), 10));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (width <= 0) {
        // Measured with the label's own font, so the font has to be set before this point; 4
        // pixels are added to the text's width.
        width = QFontMetrics(label->font()).horizontalAdvance(caption) + 4;
    }
    label->setGeometry(col, row, width, height);
    return label;
}

void prepareWindow(QDialog* w, const QString& name, const QString& title, int width, int height) {
    forms::prepareWindow(w, name, title, width, height,
                         Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    w->setModal(true);
}

QWidget* addWhatsappMark(QWidget* w, int y) {
    auto* whats = new QCheckBox(QStringLiteral("Whatsapp"), w);
    whats->setObjectName(QStringLiteral("lbwhatsapp"));
    whats->setFont(QFont(QStringLiteral("Arial"), 10));
    // Right-to-left layout puts the caption on the left of the box.
    whats->setLayoutDirection(Qt::RightToLeft);
    whats->setIcon(QIcon(QStringLiteral(":/BMPWHATS")));
    whats->setChecked(true);
    whats->setFocusPolicy(Qt::NoFocus);
    whats->setGeometry(5, y, 140, 20);
    return whats;
}

void addShortcuts(QWidget* w, std::initializer_list<QKeySequence> keys, std::function<void()> action) {
    for (const QKeySequence& key : keys) {
        forms::addShortcut(w, key, action);
    }
}

void runWindow(QDialog* w) {
    const forms::KeyboardBack back;
    // The pointer turns null if the dialog is deleted while exec runs, so the check below does not
    // touch a destroyed window.
    QPointer<QDialog> window = w;
    centre(window);
    window->exec();
    if (window) {
        forms::releaseWindow(window);
    }
    forms::letPendingMessagesRun();
}

}  // namespace contacts

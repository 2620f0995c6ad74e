/*
 * Takes the contact editor's boxes into an "agenda" record and then either empties the editor or
 * closes it. Boxes are looked up by object name under the dialog, and kContactGrid pairs them with
 * fields for the store and again for the clearing. The refusals come before the first field is
 * written and return with the editor open and the focus on the name. After the store, the record
 * is committed and unlocked before the main browse is moved onto it.
 */
#include "contacts/contact_save.h"

#include <QDialog>

#include "contacts/contact_editor.h"
#include "contacts/contact_fields.h"
#include "contacts/contact_layout.h"
#include "contacts/main_browse.h"
#include "forms/message_pump.h"
#include "forms/text_box.h"
#include "funcoes/msgbox.h"
#include "platform/blanks.h"
#include "platform/codepage.h"
#include "store/workspace.h"

namespace contacts {

namespace {

forms::TextBox* editorBox(QDialog* editor, std::string_view name) {
    return editor->findChild<forms::TextBox*>(
        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void focusName(QDialog* editor) {
    if (forms::TextBox* nome = editorBox(editor, "txnome")) {
        nome->setFocus();
    }
}

}  // namespace

void WN_AGENDAGRAVA(int mode) {
    QDialog* editor = contactEditor();
    if (editor == nullptr) {
        return;
    }
    store::WorkArea& agenda = store::workspace().get(std::string(kAgenda));
    forms::TextBox* nome = editorBox(editor, "txnome");
    const QString name = nome ? nome->text() : QString();

    if (platform::isAllBlanks(name)) {
        // In mode 2 nothing is unlocked here: the editor stays open on its record, so a lock held
        // for that edit has to last.
        if (mode == 1) {
            agenda.unlock();
        }
        funcoes::ERRO(QStringLiteral("O Nome do Contato é obrigatório. Por favor digite-o."));
        focusName(editor);
        return;
    }

    if (mode == 1) {
        agenda.unlock();
        // A name already present is a question, not a refusal: a yes goes on to append a second
        // record of the same name.
        if (agenda.seek(platform::toAnsi(name)) &&
            !funcoes::CONFIRMA(
                QStringLiteral("O Nome do Contato digitado já existe. Deseja cadastrar novamente?"))) {
            focusName(editor);
            return;
        }
        // No lock is tried on the current record when the append failed.
        if (!agenda.append() || !agenda.lockRecord()) {
            agenda.unlock();
            funcoes::ERROREDE(QStringLiteral("Agenda"));
            focusName(editor);
            return;
        }
    }

    // Mode 2 gets here without moving the work area, so the fields go into the record "agenda"
    // already stands on; mode 1 writes into the one just appended.
    for (const ContactControl& b : kContactGrid) {
        forms::TextBox* edit = editorBox(editor, b.box);
        // A box that is not found stores an empty text in its field.
        agenda.putC(b.field, platform::toAnsi(edit ? edit->text() : QString()));
    }
    agenda.commit();
    agenda.unlock();

    const store::RecNo recno = agenda.recNo();
    agenda.goTo(recno);
    if (mainWindowExists()) {
        syncBrowse(recno);
    }

    if (mode == 1) {
        for (const ContactControl& b : kContactGrid) {
            if (forms::TextBox* edit = editorBox(editor, b.box)) {
                edit->clear();
            }
        }
        // The loop above emptied the country too, so its preset is put back for the next contact.
        if (forms::TextBox* pais = editorBox(editor, "txpais")) {
            pais->setText(QStringLiteral("BRASIL"));
        }
        focusName(editor);
    } else {
        releaseContactEditor();
    }
    forms::letPendingMessagesRun();
}

}  // namespace contacts

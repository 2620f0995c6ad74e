#pragma once
// Shared set-up of the appointments window tests: the tables open as at start-up, the real main
// window with its notices, a fixed clock (16/12/2026 14:30), scripted message boxes, and helpers that
// add appointments, read them back through a handle of their own and drive the two windows.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <string>

#include "appointments/appointment_state.h"
#include "appointments/editor.h"
#include "appointments/list_window.h"
#include "forms/combo_box.h"
#include "forms/data_browse.h"
#include "forms/form_registry.h"
#include "forms/masked_box.h"
#include "forms/memo_box.h"
#include "forms/text_box.h"
#include "globals/globals.h"
#include "store/work_area.h"
#include "store/workspace.h"
#include "support/field_text.h"
#include "support/gui_driving.h"
#include "support/open_tables.h"
#include "support/other_workstation.h"
#include "support/table_reads.h"

namespace appointments_test {

using forms::MsgResult;
using testing_support::activate;
using testing_support::altKey;
using testing_support::ansi;
using testing_support::key;
using testing_support::OtherWorkstation;
using testing_support::padded;
using testing_support::RawRecordLock;
using testing_support::retype;
using testing_support::type;
using testing_support::waitFor;

struct Appointment {
    const char* data = "";  // yyyymmdd
    const char* hora = "";
    const char* cliente = "";
    int tipo = 1;
    int situacao = 1;
    const char* nomefunc = "";
    const char* assunto = "";
    const char* dataliga = "";
    const char* horaliga = "";
};

inline const QString kList = QStringLiteral("janelaagendamento");
inline const QString kEditor = QStringLiteral("janelaedagendamento");

// A control of a window by name.
template <class T = QWidget>
inline T* in(QWidget* window, const char* name) {
    return testing_support::child<T>(window, name);
}
inline QString text(QWidget* editor, const char* name) {
    if (auto* subject = qobject_cast<forms::MemoBox*>(in(editor, name))) {
        return subject->value();
    }
    if (auto* list = qobject_cast<forms::ComboBox*>(in(editor, name))) {
        return list->currentText();
    }
    if (auto* masked = qobject_cast<forms::MaskedBox*>(in(editor, name))) {
        return masked->value();
    }
    return in<QLineEdit>(editor, name)->text();
}
// Chooses an item of a drop-down list by its keys, as a person would.
inline void choose(QWidget* editor, const char* name, int item) {
    auto* list = in<forms::ComboBox>(editor, name);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 1; i < item; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
    }
}

class AppointmentsTest : public testing_support::OpenTables {
  protected:
    void SetUp() override {
        OpenTables::SetUp();
        environment::VETAGENDA = {QStringLiteral("Agendamento"), QStringLiteral("Ligação")};
        environment::VETSITUACAO = {QStringLiteral("Aberto"), QStringLiteral("Concluído")};
        appointments::REGAGENDAR = 0;
        appointments::REGAGENDARA = 0;
        m_table = dataFile(QStringLiteral("agencli.DBF")).toStdString();
    }

    void TearDown() override {
        for (const QString& name : {kEditor, kList}) {
            if (QWidget* w = forms::findWindow(name)) {
                forms::releaseWindow(w);
            }
        }
        QCoreApplication::processEvents();
        OpenTables::TearDown();
    }

    // Appends an appointment through the open "agendar" area, as a save would; gives its record number.
    store::RecNo add(const Appointment& a) {
        store::WorkArea& area = store::workspace().get("agendar");
        EXPECT_TRUE(area.append());
        area.putD("data", a.data);
        area.putC("hora", a.hora);
        area.putC("cliente", ansi(QString::fromUtf8(a.cliente)));
        area.putN("tipo", a.tipo);
        area.putN("situacao", a.situacao);
        area.putC("nomefunc", ansi(QString::fromUtf8(a.nomefunc)));
        area.putC("assunto", ansi(QString::fromUtf8(a.assunto)));
        area.putD("dataliga", a.dataliga);
        area.putC("horaliga", a.horaliga);
        area.commit();
        area.unlock();
        return area.recNo();
    }

    // A field of a record read through a handle of its own, without trailing blanks.
    std::string stored(store::RecNo recno, const char* field) {
        store::WorkArea area;
        EXPECT_TRUE(area.open(m_table, store::OpenMode::Shared));
        area.goTo(recno);
        std::string s =
            area.fields()[static_cast<std::size_t>(area.fieldIndex(field))].type == store::FieldType::Date
                ? area.getD(field)
                : area.getC(field);
        while (!s.empty() && s.back() == ' ') {
            s.pop_back();
        }
        return s;
    }
    bool storedDeleted(store::RecNo recno) { return testing_support::storedDeleted(m_table, recno); }
    store::RecNo recordCount() { return testing_support::storedRecordCount(m_table); }
    // True when another handle can lock the record at once (nobody holds it).
    bool lockFree(store::RecNo recno) { return testing_support::recordLockFree(m_table, recno); }

    // Another workstation marks the record deleted, as its delete would, behind this list's back.
    void deleteElsewhere(store::RecNo recno) {
        store::WorkArea other;
        ASSERT_TRUE(other.open(m_table, store::OpenMode::Shared));
        other.goTo(recno);
        ASSERT_TRUE(other.lockRecord());
        other.markDeleted();
        other.commit();
        other.unlock();
    }

    // The main window built and the list opened on it.
    QWidget* openList() {
        if (m_window == nullptr) {
            buildWindow();
        }
        appointments::WN_AGENDAMENTO();
        QWidget* w = forms::findWindow(kList);
        EXPECT_NE(w, nullptr);
        if (w != nullptr) {
            activate(w);
        }
        return w;
    }
    forms::DataBrowse* browse() { return appointments::listBrowse(); }
    // Highlights a record, as a click on its row would.
    void select(store::RecNo recno) {
        browse()->setValue(recno);
        QCoreApplication::processEvents();
    }
    QToolButton* listButton(const char* name) {
        return forms::control<QToolButton>(kList, QString::fromLatin1(name));
    }
    // The editor opened from the list by a tool button; nullptr when it did not open.
    QWidget* openEditor(const char* button) {
        listButton(button)->click();
        QWidget* w = forms::findWindow(kEditor);
        if (w != nullptr) {
            activate(w);
        }
        return w;
    }

    std::string m_table;
};

}  // namespace appointments_test

#pragma once
// Shared set-up of the contacts window tests: a data folder with agenda.DBF and its index open
// as "agenda", a stand-in main window with its contacts browse, and helpers that drive modal
// windows and play the part of another workstation.

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "environment/table_layouts.h"
#include "forms/data_browse.h"
#include "forms/form_registry.h"
#include "forms/message_box.h"
#include "forms/work_area_source.h"
#include "globals/globals.h"
#include "store/types.h"
#include "store/work_area.h"
#include "store/workspace.h"
#include "support/desktop_globals.h"
#include "support/field_text.h"
#include "support/gui_driving.h"
#include "support/other_workstation.h"
#include "support/table_reads.h"

namespace contacts_test {

using Field = std::pair<std::string, QString>;

using testing_support::ansi;
using testing_support::padded;

using testing_support::activate;
using testing_support::altKey;
using testing_support::child;
using testing_support::drawnAsPlainText;
using testing_support::key;
using testing_support::openWindow;
using testing_support::retype;
using testing_support::stepWithDeadline;
using testing_support::type;
using testing_support::waitFor;
using testing_support::whenWindow;

using testing_support::OtherWorkstation;
using testing_support::RawRecordLock;

// Data folder with an agenda table and its name index, open as "agenda" with deleted records
// hidden, and a stand-in main window `janelaagenda` with the browse `browseagenda`.
class ContactsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        testing_support::setDesktopGlobals();
        const auto& layout = environment::sharedTable("agenda");
        m_table = m_dir.filePath(QStringLiteral("agenda.DBF")).toStdString();
        m_index = m_dir.filePath(QStringLiteral("agenda1.NTX")).toStdString();
        ASSERT_TRUE(store::createTable(m_table, layout.fields));
        store::WorkArea* area = store::workspace().use("agenda", m_table, store::OpenMode::Shared);
        ASSERT_NE(area, nullptr);
        area->createIndex(m_index, "un_nometel");
        area->setIndex({m_index});
        area->setOrder(1);
    }

    void TearDown() override {
        delete m_main;
        store::workspace().closeAll();
        QCoreApplication::processEvents();
    }

    store::WorkArea& agenda() { return store::workspace().get("agenda"); }

    // Appends a contact with the given fields through a separate handle; gives its record number.
    store::RecNo addContact(const QString& name, const std::vector<Field>& more = {}) {
        store::WorkArea area;
        EXPECT_TRUE(area.open(m_table, store::OpenMode::Shared));
        area.setIndex({m_index});
        EXPECT_TRUE(area.append());
        area.putC("un_nometel", ansi(name));
        for (const auto& [field, value] : more) {
            area.putC(field, ansi(value));
        }
        area.commit();
        const store::RecNo recno = area.recNo();
        area.unlock();
        return recno;
    }

    // A field of a record, read through a fresh handle as another program would.
    std::string stored(store::RecNo recno, const std::string& field) {
        store::WorkArea area;
        EXPECT_TRUE(area.open(m_table, store::OpenMode::Shared));
        area.goTo(recno);
        return area.getC(field);
    }

    // Another workstation marks a contact deleted, as its delete would, behind our browse's back.
    void deleteContact(store::RecNo recno) {
        store::WorkArea area;
        ASSERT_TRUE(area.open(m_table, store::OpenMode::Shared));
        area.setIndex({m_index});
        area.goTo(recno);
        ASSERT_TRUE(area.lockRecord());
        area.markDeleted();
        area.commit();
        area.unlock();
    }

    bool storedDeleted(store::RecNo recno) { return testing_support::storedDeleted(m_table, recno); }
    store::RecNo recordCount() { return testing_support::storedRecordCount(m_table); }

    // Names in index order as a fresh handle sees them (deleted ones hidden).
    std::vector<std::string> namesInOrder() {
        store::WorkArea area;
        EXPECT_TRUE(area.open(m_table, store::OpenMode::Shared));
        area.setIndex({m_index});
        std::vector<std::string> names;
        for (area.goTop(); !area.eof(); area.skip()) {
            std::string n = area.getC("un_nometel");
            while (!n.empty() && n.back() == ' ') {
                n.pop_back();
            }
            names.push_back(n);
        }
        return names;
    }

    // True when another handle can lock the record at once (nobody holds it).
    bool lockFree(store::RecNo recno) { return testing_support::recordLockFree(m_table, recno); }

    // The stand-in main window with its contacts browse, on the current record of "agenda".
    void showMainWindow() {
        m_main = new QMainWindow;
        m_main->setObjectName(QStringLiteral("janelaagenda"));
        m_main->resize(900, 500);
        m_browse = new forms::DataBrowse(m_main);
        m_browse->setObjectName(QStringLiteral("browseagenda"));
        m_browse->setColumns(
            {forms::BrowseColumn{QStringLiteral("Nome"), 400, Qt::AlignLeft, "un_nometel", {}, {}}});
        m_browse->setSource(std::make_unique<forms::WorkAreaSource>("agenda"));
        m_main->setCentralWidget(m_browse);
        forms::setMainWindow(m_main);
        m_main->show();
        QCoreApplication::processEvents();
    }
    // Highlights a record, as a click on its row would.
    void select(store::RecNo recno) {
        m_browse->setValue(recno);
        QCoreApplication::processEvents();
    }
    store::RecNo browseValue() const { return m_browse->value(); }
    // The name on the browse's highlighted row, without trailing blanks.
    QString highlightedName() const {
        const int row = m_browse->highlightedRow();
        return row < 0 ? QString() : m_browse->cellText(row, 0).trimmed();
    }

    QTemporaryDir m_dir;
    std::string m_table;
    std::string m_index;
    QMainWindow* m_main = nullptr;
    forms::DataBrowse* m_browse = nullptr;
};

}  // namespace contacts_test

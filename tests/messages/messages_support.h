#pragma once
// Shared set-up of the messages window tests: a data folder with the received and the delivered
// messages tables open as "recado" and "recadoen", a stand-in main window with its notice, a clock
// that stands still, keys and clicks as a person gives them, and another workstation that holds a
// record's lock from its own process.

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "environment/table_layouts.h"
#include "forms/data_browse.h"
#include "forms/form_registry.h"
#include "forms/message_box.h"
#include "globals/globals.h"
#include "platform/clock.h"
#include "store/types.h"
#include "store/work_area.h"
#include "store/workspace.h"
#include "support/desktop_globals.h"
#include "support/field_text.h"
#include "support/gui_driving.h"
#include "support/other_workstation.h"
#include "support/table_reads.h"

namespace messages_test {

using testing_support::ansi;
using testing_support::padded;

using testing_support::altKey;
using testing_support::child;
using testing_support::key;
using testing_support::type;
using testing_support::waitFor;

// Puts the focus in a box, empties it as a person would and types text into it.
inline void retypeIn(QWidget* box, const QString& text) {
    box->setFocus();
    testing_support::retype(box, text);
}

inline void click(QWidget* window, const char* button) {
    if (auto* b = child<QAbstractButton>(window, button)) {
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

// A clock one second later at every reading, today() included, in use for its lifetime: started just
// before midnight, a second reading for the same stamp gives the next day.
class TickingClock : public platform::Clock {
  public:
    explicit TickingClock(const QDateTime& start) : m_next(start), m_use(*this) {}
    QDateTime now() const override {
        const QDateTime reading = m_next;
        m_next = m_next.addSecs(1);
        return reading;
    }

  private:
    mutable QDateTime m_next;
    platform::ScopedClock m_use;
};

// Another workstation that takes the record's lock byte itself, so that it can hold that of a record
// still to be appended too.
struct OtherWorkstation : testing_support::OtherWorkstation {
    OtherWorkstation(const std::string& table, store::RecNo recno)
        : testing_support::OtherWorkstation(table, recno, Hold::LockByte) {}
};

// One message as the tables hold it.
struct Message {
    std::string data;  // yyyymmdd or ""
    std::string hora;
    QString nomeorig;
    QString nomedest;
    QString recado;
    QString recebido;
};

enum class Table { Recado, RecadoEn };

// Data folder with both message tables and their indexes, open with deleted records hidden and on
// their first message, a stand-in main window with its notice, and a clock standing at
// 05/03/2026 14:15:30.
class MessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        testing_support::setDesktopGlobals();
        for (Table t : {Table::Recado, Table::RecadoEn}) {
            const auto& layout = environment::sharedTable(alias(t));
            ASSERT_TRUE(store::createTable(path(t), layout.fields));
            store::WorkArea* area = store::workspace().use(alias(t), path(t), store::OpenMode::Shared);
            ASSERT_NE(area, nullptr);
            area->createIndex(index(t), layout.indexes.at(0).key);
            area->setIndex({index(t)});
            area->setOrder(1);
        }
    }

    void TearDown() override {
        for (const char* name : {"janelarecados", "janelarecadosentregue"}) {
            while (QWidget* w = forms::findWindow(QString::fromLatin1(name))) {
                forms::releaseWindow(w);
            }
        }
        QCoreApplication::processEvents();
        delete m_main;
        store::workspace().closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    static const char* alias(Table t) { return t == Table::Recado ? "recado" : "recadoen"; }
    std::string path(Table t) const {
        return m_dir
            .filePath(t == Table::Recado ? QStringLiteral("recado.DBF") : QStringLiteral("recadoen.DBF"))
            .toStdString();
    }
    std::string index(Table t) const {
        return m_dir
            .filePath(t == Table::Recado ? QStringLiteral("recado1.NTX") : QStringLiteral("recadoe1.NTX"))
            .toStdString();
    }
    store::WorkArea& area(Table t) { return store::workspace().get(alias(t)); }

    // Appends a message through a separate handle; gives its record number.
    store::RecNo addMessage(Table t, const Message& m) {
        store::WorkArea a;
        EXPECT_TRUE(a.open(path(t), store::OpenMode::Shared));
        a.setIndex({index(t)});
        EXPECT_TRUE(a.append());
        a.putD("data", m.data);
        a.putC("hora", m.hora);
        a.putC("nomeorig", ansi(m.nomeorig));
        a.putC("nomedest", ansi(m.nomedest));
        a.putC("recado", ansi(m.recado));
        a.putC("recebido", ansi(m.recebido));
        a.commit();
        const store::RecNo recno = a.recNo();
        a.unlock();
        return recno;
    }
    store::RecNo addReceived(const std::string& data, const std::string& hora, const QString& text) {
        return addMessage(Table::Recado, {data, hora, QStringLiteral("DE"), QStringLiteral("PARA"), text,
                                          QStringLiteral("QUEM")});
    }

    // Marks a message deleted as another workstation would.
    void deleteElsewhere(Table t, store::RecNo recno) {
        store::WorkArea a;
        ASSERT_TRUE(a.open(path(t), store::OpenMode::Shared));
        a.setIndex({index(t)});
        a.goTo(recno);
        ASSERT_TRUE(a.lockRecord());
        a.markDeleted();
        a.commit();
        a.unlock();
    }

    // A field of a record, read through a fresh handle as another program would.
    std::string stored(Table t, store::RecNo recno, const std::string& field) {
        store::WorkArea a;
        EXPECT_TRUE(a.open(path(t), store::OpenMode::Shared));
        a.goTo(recno);
        const int i = a.fieldIndex(field);
        return i < 0 ? std::string() : a.getRaw(i);
    }
    bool storedDeleted(Table t, store::RecNo recno) { return testing_support::storedDeleted(path(t), recno); }
    store::RecNo recordCount(Table t) { return testing_support::storedRecordCount(path(t)); }
    // Record numbers in index order as a fresh handle sees them (deleted ones hidden).
    std::vector<store::RecNo> inOrder(Table t) {
        store::WorkArea a;
        EXPECT_TRUE(a.open(path(t), store::OpenMode::Shared));
        a.setIndex({index(t)});
        std::vector<store::RecNo> order;
        for (a.goTop(); !a.eof(); a.skip()) {
            order.push_back(a.recNo());
        }
        return order;
    }
    // True when another handle can lock every record of the table at once (nobody holds one).
    bool locksFree(Table t) {
        store::WorkArea a;
        EXPECT_TRUE(a.open(path(t), store::OpenMode::Shared));
        for (store::RecNo r = 1; r <= a.recCount(); ++r) {
            a.goTo(r);
            if (!a.lockRecord()) {
                return false;
            }
            a.unlock();
        }
        return true;
    }

    // The stand-in main window with the notice lbtemrecado, hidden as it is built.
    void showMainWindow() {
        m_main = new QMainWindow;
        m_main->setObjectName(QStringLiteral("janelaagenda"));
        m_main->resize(1024, 748);
        m_notice = new QLabel(QStringLiteral("Existem Recados"), m_main);
        m_notice->setObjectName(QStringLiteral("lbtemrecado"));
        m_notice->hide();
        forms::setMainWindow(m_main);
        m_main->show();
        QCoreApplication::processEvents();
    }
    bool noticeShown() const { return m_notice != nullptr && !m_notice->isHidden(); }

    QTemporaryDir m_dir;
    platform::ManualClock m_clock{QDateTime(QDate(2026, 3, 5), QTime(14, 15, 30))};
    QMainWindow* m_main = nullptr;
    QLabel* m_notice = nullptr;
};

// The open window of that name, or nullptr.
inline QWidget* window(const char* name) {
    return forms::findWindow(QString::fromLatin1(name));
}

inline forms::DataBrowse* browseOf(QWidget* w) {
    return w->findChild<forms::DataBrowse*>();
}

// Highlights a record, as a click on its row would.
inline void select(QWidget* w, store::RecNo recno) {
    browseOf(w)->setValue(recno);
    QCoreApplication::processEvents();
}

// Every visible control lies inside its window's client area.
inline void expectControlsInside(QWidget* w) {
    const QRect client(QPoint(0, 0), w->size());
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (c->parentWidget() != w || c->isHidden()) {
            continue;
        }
        EXPECT_TRUE(client.contains(c->geometry()))
            << c->objectName().toStdString() << " at " << c->geometry().x() << "," << c->geometry().y();
    }
}

}  // namespace messages_test

/*
 * Checks WN_TESTAVERSAO, which compares the first record of the version table with C_VERSAO and
 * returns true only when they are equal. A missing or empty table first gets a record with 1. A
 * difference in either direction starts UPDATE.EXE from the current folder, whereas a table that
 * cannot be opened gives a message box and no updater. Boxes and started programs go to recording
 * objects that are set up before the call, and C_VERSAO is global, so the fixture puts it back.
 */
#include "funcoes/versao.h"
#include "funcoes/globais.h"

#include "forms/message_box.h"
#include "funcoes_support.h"
#include "platform/desktop_open.h"
#include "support/table_holder.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using funcoes_test::InTempFolder;

// The current folder holds the updater's place; the version table lives in "dados" under it.
class WnTestaversao : public InTempFolder {
  protected:
    void SetUp() override {
        InTempFolder::SetUp();
        m_oldVersion = funcoes::C_VERSAO;
        ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("dados")));
    }
    void TearDown() override {
        funcoes::C_VERSAO = m_oldVersion;
        InTempFolder::TearDown();
    }
    QString dataFolder() const { return path(QStringLiteral("dados")); }
    std::string table() const { return bytes(path(QStringLiteral("dados/versao.DBF"))); }
    QString updater() const { return path(QStringLiteral("UPDATE.EXE")); }

    void makeTable(const std::vector<long long>& versions) const {
        ASSERT_TRUE(store::createTable(table(), {{"versao", store::FieldType::Numeric, 10, 0}}));
        // The area is local so that its exclusive hold ends with the function; the routine could
        // not open the table otherwise.
        store::WorkArea area;
        ASSERT_TRUE(area.open(table(), store::OpenMode::Exclusive));
        for (long long v : versions) {
            ASSERT_TRUE(area.append());
            area.putN("versao", v);
        }
        area.commit();
    }
    std::vector<long long> versions() const {
        store::WorkArea area;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(area.open(table(), store::OpenMode::Shared));
        std::vector<long long> list;
        for (area.goTop(); !area.eof(); area.skip()) {
            list.push_back(area.getN("versao"));
        }
        return list;
    }

  private:
    // Optional because C_VERSAO may be unset, and that state has to be restored too.
    std::optional<double> m_oldVersion;
};

TEST_F(WnTestaversao, TheFirstRecordIsComparedWithTheProgramsVersion) {
    // With an empty table and version 2, a record with 1 is written, 1 differs from 2, and the
    // result is false with {1} left in the table. With 5, 9, 9 and version 9 it is false as well,
    // since only the first record counts.
    const struct {
        const char* name;
        std::optional<std::vector<long long>> table;  // nullopt: no table file
        double programVersion;
        bool result;
        std::vector<long long> after;
    } cases[] = {
        {"no table, version 1", std::nullopt, 1, true, {1}},
        {"empty table, version 1", std::vector<long long>{}, 1, true, {1}},
        {"empty table, version 2", std::vector<long long>{}, 2, false, {1}},
        {"one record equal", std::vector<long long>{3}, 3, true, {3}},
        {"one record older", std::vector<long long>{3}, 4, false, {3}},
        {"one record newer", std::vector<long long>{3}, 2, false, {3}},
        {"several records, first equal", std::vector<long long>{5, 9, 9}, 5, true, {5, 9, 9}},
        {"several records, a later one equal", std::vector<long long>{5, 9, 9}, 9, false, {5, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so a case without a table really starts without the
        // file.
        QFile::remove(QFile::decodeName(table().c_str()));
        if (c.table) {
            makeTable(*c.table);
        }
        funcoes::C_VERSAO = c.programVersion;
        platform::RecordingDesktopOpener opener;
        forms::ScriptedMessageBoxes boxes;
        // The blanks around the folder must be trimmed, or the table would be looked for
        // elsewhere.
        EXPECT_EQ(funcoes::WN_TESTAVERSAO(QStringLiteral("  ") + dataFolder() + QStringLiteral(" ")),
                  c.result);
        EXPECT_EQ(versions(), c.after);
        EXPECT_EQ(opener.opened, c.result ? std::vector<QString>{} : std::vector<QString>{updater()});
        EXPECT_TRUE(boxes.seen.empty());
        EXPECT_EQ(store::workspace().find("arqversao"), nullptr) << "the work area is closed";
    }
}

TEST_F(WnTestaversao, ANewVersionRecordWaitsForItsLockWithAStopBoxPerAttempt) {
    // An empty table forces the routine to add a record, which is where the lock is needed.
    makeTable({});
    funcoes::C_VERSAO = 1;
    funcoes_test::LockHolder other(table(), true);
    ASSERT_TRUE(other.holding());
    struct LetGoAfterThreeBoxes : forms::ScriptedMessageBoxes {
        explicit LetGoAfterThreeBoxes(funcoes_test::LockHolder& o) : holder(o) {}
        forms::MsgResult answer(const forms::MessageRequest& request) override {
            const forms::MsgResult result = ScriptedMessageBoxes::answer(request);
            // The third box is already counted in seen here; letting go before its answer returns
            // lets the next attempt succeed.
            if (seen.size() == 3) {
                released = holder.release();
            }
            return result;
        }
        funcoes_test::LockHolder& holder;
        bool released = false;
    } boxes(other);
    platform::RecordingDesktopOpener opener;
    EXPECT_TRUE(funcoes::WN_TESTAVERSAO(dataFolder()));
    EXPECT_TRUE(boxes.released);
    ASSERT_EQ(boxes.seen.size(), 3u);
    for (const forms::MessageRequest& box : boxes.seen) {
        EXPECT_EQ(box.text,
                  QStringLiteral(
                      "Ocorreu um erro na rede. O \"REGISTRO\" de CONTROLE DE VERSÃO não pôde ser travado."));
        EXPECT_EQ(box.icon, forms::MsgIcon::Stop);
    }
    // The failed attempts must leave nothing behind: one record, not one per attempt.
    EXPECT_EQ(versions(), std::vector<long long>{1});
}

TEST_F(WnTestaversao, AnUpdaterThatCannotBeStartedStillGivesFalseWithoutABox) {
    makeTable({2});
    funcoes::C_VERSAO = 3;
    // False makes the opener report failure; the attempt is still recorded.
    platform::RecordingDesktopOpener opener(false);
    forms::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(funcoes::WN_TESTAVERSAO(dataFolder()));
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(WnTestaversao, ATableThatCannotBeOpenedOrCreatedGivesABoxAndFalseWithoutTheUpdater) {
    enum class Trouble { HeldElsewhere, MissingFolder, Damaged };
    const struct {
        const char* name;
        Trouble trouble;
    } cases[] = {
        {"held exclusively elsewhere", Trouble::HeldElsewhere},
        {"a folder that does not exist", Trouble::MissingFolder},
        {"a damaged file", Trouble::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QFile::decodeName(table().c_str()));
        QString folder = dataFolder();
        // Lives for one pass of the loop, so the table is free again before the next case removes
        // it.
        std::optional<testing_support::TableHolder> holder;
        if (c.trouble == Trouble::HeldElsewhere) {
            makeTable({1});
            holder.emplace(QFile::decodeName(table().c_str()));
            ASSERT_TRUE(holder->holding());
        } else if (c.trouble == Trouble::MissingFolder) {
            folder = path(QStringLiteral("naoexiste"));
        } else {
            // The file is closed at the end of this block, so its contents are written out before
            // the routine looks at it.
            QFile damaged(QFile::decodeName(table().c_str()));
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write("not a table");
        }
        // Version 2 differs from the 1 in the held table, so a successful read would start the
        // updater. That none starts shows the failure ends the check before any comparison.
        funcoes::C_VERSAO = 2;
        platform::RecordingDesktopOpener opener;
        forms::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(funcoes::WN_TESTAVERSAO(folder));
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text,
                  QStringLiteral("Não foi possível abrir o arquivo de Controle de Versão."));
        EXPECT_EQ(boxes.seen[0].icon, forms::MsgIcon::Information);
        EXPECT_TRUE(opener.opened.empty());
        EXPECT_EQ(store::workspace().find("arqversao"), nullptr);
    }
    EXPECT_FALSE(QDir(path(QStringLiteral("naoexiste"))).exists());
}

TEST_F(WnTestaversao, WithoutAProgramVersionNoUpdaterIsStarted) {
    makeTable({1});
    funcoes::C_VERSAO.reset();
    platform::RecordingDesktopOpener opener;
    EXPECT_FALSE(funcoes::WN_TESTAVERSAO(dataFolder()));
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(WnTestaversao, ATableOfAnotherCaseIsUsed) {
    // Relies on a file system that tells case apart; there, versao.DBF must not appear beside
    // VERSAO.dbf.
    ASSERT_TRUE(store::createTable(bytes(path(QStringLiteral("dados/VERSAO.dbf"))),
                                   {{"versao", store::FieldType::Numeric, 10, 0}}));
    funcoes::C_VERSAO = 1;
    platform::RecordingDesktopOpener opener;
    EXPECT_TRUE(funcoes::WN_TESTAVERSAO(dataFolder()));
    EXPECT_FALSE(QFile::exists(QFile::decodeName(table().c_str())));
}

}  // namespace

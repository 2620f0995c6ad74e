/*
 * Checks the two routines that stamp who changed a record and when. GRAVAUSUARIO picks a pair of
 * user and date-time fields by kind, 1 to 3, and leaves the record alone for kinds 0 and 4;
 * GRAVAUSUARIOA picks one user field and sets un_datault even for kinds without a user field, as
 * tried with 0 and 5. The name comes from the global NOMEUSU and the time from a hand-set clock,
 * and the results are read back from the one record of the open table.
 */
#include "funcoes/globais.h"
#include "funcoes/usuario.h"

#include "funcoes_support.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

using funcoes_test::InTempFolder;

// An open table with the audit fields of both stamps, one locked record, NOMEUSU put back after.
class UserStamps : public InTempFolder {
  protected:
    void SetUp() override {
        InTempFolder::SetUp();
        m_oldUser = funcoes::NOMEUSU;
        using store::FieldType;
        const std::string table = bytes(path(QStringLiteral("tabela.dbf")));
        ASSERT_TRUE(store::createTable(table, {{"usuinclui", FieldType::Character, 20, 0},
                                               {"dhinclui", FieldType::Character, 16, 0},
                                               {"usualtera", FieldType::Character, 20, 0},
                                               {"dhaltera", FieldType::Character, 16, 0},
                                               {"usuexclui", FieldType::Character, 20, 0},
                                               {"dhexclui", FieldType::Character, 16, 0},
                                               {"un_inclusa", FieldType::Character, 20, 0},
                                               {"un_alterac", FieldType::Character, 20, 0},
                                               {"un_deletad", FieldType::Character, 20, 0},
                                               {"un_datault", FieldType::Date, 8, 0}}));
        store::WorkArea* area = store::workspace().use("tabela", table, store::OpenMode::Shared);
        ASSERT_NE(area, nullptr);
        ASSERT_TRUE(area->append());
    }
    void TearDown() override {
        // NOMEUSU is global, so a name left behind would reach later tests in the same process.
        funcoes::NOMEUSU = m_oldUser;
        InTempFolder::TearDown();
    }
    static std::string field(const char* name) {
        const std::string value = store::workspace().get("tabela").getC(name);
        // Values come padded to the field width. For a value that is all blanks find_last_not_of
        // gives npos, and npos + 1 wraps to 0, so the result is empty.
        return value.substr(0, value.find_last_not_of(' ') + 1);
    }

    platform::ManualClock m_clock{QDateTime(QDate(2026, 12, 17), QTime(9, 5, 42))};

  private:
    QString m_oldUser;
};

TEST_F(UserStamps, EachKindStampsItsOwnUserAndDateTimeFields) {
    funcoes::NOMEUSU = QStringLiteral("JOÃO");
    const struct {
        int kind;
        const char* user;
        const char* stamp;
    } cases[] = {{1, "usuinclui", "dhinclui"}, {2, "usualtera", "dhaltera"}, {3, "usuexclui", "dhexclui"}};
    for (const auto& c : cases) {
        funcoes::GRAVAUSUARIO(QStringLiteral("tabela"), c.kind);
        // One byte for Ã: its UTF-8 form would put 83 after C3 and make the value five bytes long.
        EXPECT_EQ(field(c.user),
                  "JO\xC3"
                  "O")
            << c.kind;  // stored as Windows-1252
        // The clock stands at 09:05:42; the seconds are dropped, and the text exactly fills the 16
        // characters of the field.
        EXPECT_EQ(field(c.stamp), "17/12/2026 09:05") << c.kind;
    }
}

TEST_F(UserStamps, NothingIsWrittenForKindZeroAnOtherKindOrAnEmptyOrBlankAlias) {
    funcoes::NOMEUSU = QStringLiteral("ANA");
    funcoes::GRAVAUSUARIO(QStringLiteral("tabela"), 0);
    funcoes::GRAVAUSUARIO(QStringLiteral("tabela"), 4);
    for (const QString& alias : {QString(), QStringLiteral("   ")}) {
        funcoes::GRAVAUSUARIO(alias, 1);
        // Kind 1 is valid, so only the alias can hold the stamp back.
        funcoes::GRAVAUSUARIOA(alias, 1);
    }
    for (const char* name : {"usuinclui", "dhinclui", "usualtera", "dhaltera", "usuexclui", "dhexclui",
                             "un_inclusa", "un_datault"}) {
        EXPECT_EQ(field(name), "") << name;
    }
}

TEST_F(UserStamps, WithoutAUserNameTheStampsWriteAnEmptyName) {
    store::WorkArea& area = store::workspace().get("tabela");
    // Filled first, so that an empty field afterwards proves a write took place.
    area.putC("usuinclui", "ANTES");
    area.putC("un_inclusa", "ANTES");
    funcoes::NOMEUSU.clear();
    funcoes::GRAVAUSUARIO(QStringLiteral("tabela"), 1);
    funcoes::GRAVAUSUARIOA(QStringLiteral("tabela"), 1);
    EXPECT_EQ(field("usuinclui"), "");
    EXPECT_EQ(field("dhinclui"), "17/12/2026 09:05");
    EXPECT_EQ(field("un_inclusa"), "");
    EXPECT_EQ(area.getD("un_datault"), "20261217");
}

TEST_F(UserStamps, TheShortStampWritesItsUserFieldAndAlwaysTodaysDate) {
    funcoes::NOMEUSU = QStringLiteral("BIA");
    const struct {
        int kind;
        const char* user;  // nullptr: none of them
    } cases[] = {{1, "un_inclusa"}, {2, "un_alterac"}, {3, "un_deletad"}, {5, nullptr}, {0, nullptr}};
    store::WorkArea& area = store::workspace().get("tabela");
    int day = 10;
    for (const auto& c : cases) {
        for (const char* name : {"un_inclusa", "un_alterac", "un_deletad"}) {
            area.putC(name, "");
        }
        area.putD("un_datault", "");
        // Each case gets its own day, 11 to 15, so a date left over from the case before cannot
        // pass.
        m_clock.set(QDateTime(QDate(2026, 12, ++day), QTime(8, 0)));
        funcoes::GRAVAUSUARIOA(QStringLiteral("tabela"), c.kind);
        for (const char* name : {"un_inclusa", "un_alterac", "un_deletad"}) {
            // The null check comes first, because comparing a string with a null pointer is
            // undefined.
            const bool written = c.user != nullptr && std::string(name) == c.user;
            EXPECT_EQ(field(name), written ? "BIA" : "") << c.kind << " " << name;
        }
        EXPECT_EQ(area.getD("un_datault"), "202612" + std::to_string(day)) << c.kind;
    }
}

}  // namespace

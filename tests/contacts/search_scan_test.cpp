// The contact search's scan, which reads the contacts on several threads, against the same scan done
// by one thread walking the contacts in name order: the same hits, in the same order, and the same
// search table, through mapped reads and through plain reads (as on a network share).
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "contacts/search_scan.h"
#include "environment/table_layouts.h"
#include "store/os_file.h"
#include "store/table_search.h"
#include "store/work_area.h"
#include "support/field_text.h"

namespace contacts_test {
namespace {

using contacts::SearchKind;
using testing_support::ansi;

// One thread walking agenda in its active order, testing each contact's fields where it stands and
// copying each hit into auxilia at once.
long scanInOneThread(store::WorkArea& agenda, store::WorkArea& auxilia, SearchKind kind,
                     std::string_view text, std::vector<std::string>& names) {
    // The fields a kind is looked for in, which are not the fields a hit copies: un_ramatel is
    // copied below but not searched, while celutel2 and celutel3 are searched but not copied.
    static const std::map<SearchKind, std::vector<std::string_view>> tested{
        {SearchKind::Contato, {"un_nometel"}},
        {SearchKind::Telefone,
         {"un_teletel", "un_resetel", "un_celutel", "celutel2", "celutel3", "un_numefax"}},
        {SearchKind::EMail, {"un_amaitel"}}};
    long count = 0;
    // Nothing in this loop asks whether a contact is deleted: SetUp hides deleted records for the
    // whole store, and the walk counts on goTop and skip passing over them.
    for (agenda.goTop(); !agenda.eof(); agenda.skip()) {
        bool hit = false;
        for (std::string_view field : tested.at(kind)) {
            // Once hit is true the || stops looking, so a contact with the text in two telephones
            // still gives one hit. Bytes are compared as stored, so letter case and accents have
            // to match.
            hit = hit || agenda.fieldView(agenda.fieldIndex(field)).find(text) != std::string_view::npos;
        }
        if (!hit) {
            continue;
        }
        ++count;
        names.push_back(agenda.getC("un_nometel"));
        EXPECT_TRUE(auxilia.append());
        for (const char* field :
             {"un_nometel", "un_teletel", "un_ramatel", "un_resetel", "un_celutel", "un_numefax"}) {
            auxilia.putC(field, agenda.getC(field));
        }
        auxilia.putN("registro", static_cast<long long>(agenda.recNo()));
        auxilia.commit();
    }
    return count;
}

// What a case expects of its number of hits, so that two scans agreeing on a wrong result still
// fail: None is 0, Some is 2 to 1199, All is more than 1200 of the 1500 contacts.
enum class Hits { None, Some, All };

struct Case {
    const char* name;
    SearchKind kind;
    const char* text;  // UTF-8
    Hits hits;
};

const Case kCases[] = {
    {"ANameHeldByManyContacts", SearchKind::Contato, "MARIA", Hits::Some},
    {"AccentedLetters", SearchKind::Contato, "ÇÃO", Hits::Some},
    {"ATelephoneInAnyOfItsFields", SearchKind::Telefone, "(21) 3", Hits::Some},
    {"EMailsInMixedCase", SearchKind::EMail, "silva", Hits::Some},
    {"HitsInTheFirstAndLastRecords", SearchKind::Contato, "PLANTADO", Hits::Some},
    {"AHitOnlyInDeletedContacts", SearchKind::Contato, "ESCONDIDO", Hits::None},
    {"NoHit", SearchKind::Contato, "XYZZY", Hits::None},
    {"EveryContactAHit", SearchKind::EMail, "@", Hits::All},
};

constexpr int kContacts = 1500;

// A contacts table of random contacts (equal names, accented letters, blank and filled telephones,
// e-mails in either case, about a tenth deleted) with planted ones in its first and last records
// and in a deleted one; opened as the search opens it, with two search tables beside it.
class SearchScanTest : public ::testing::TestWithParam<std::tuple<bool, Case>> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        store::setDeletedHidden(true);
        // The mapping is a static setting that outlives the test, so it is chosen before a table
        // is opened here and put back in TearDown.
        store::OsFile::setMapping(mapped() ? store::OsFile::Mapping::Always : store::OsFile::Mapping::Never);
        const std::string table = path("agenda.DBF");
        const std::string index = path("agenda1.NTX");
        writeContacts(table, index);
        ASSERT_TRUE(m_agenda.open(table, store::OpenMode::Shared, "agenda"));
        m_agenda.setIndex({index});
        m_agenda.setOrder(1);
        // Two empty tables of the same layout: the first takes the hits of scanContacts, the
        // second those of scanInOneThread.
        for (int i = 0; i < 2; ++i) {
            const std::string aux = path("ag00000" + std::to_string(i + 1) + ".TMP");
            ASSERT_TRUE(store::createTable(aux, environment::auxiliaFields(), true));
            ASSERT_TRUE(m_auxilia[i].open(aux, store::OpenMode::Exclusive));
            ASSERT_TRUE(m_auxilia[i].lockFile());
        }
    }
    void TearDown() override { store::OsFile::setMapping(store::OsFile::Mapping::AfterManyReads); }

    bool mapped() const { return std::get<0>(GetParam()); }
    std::string path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }

    void writeContacts(const std::string& table, const std::string& index) {
        ASSERT_TRUE(store::createTable(table, environment::sharedTable("agenda").fields));
        store::WorkArea w;
        ASSERT_TRUE(w.open(table, store::OpenMode::Exclusive));
        const char* first[][2] = {{"ANA", "ana"},         {"MARIA", "maria"},         {"JOÃO", "joao"},
                                  {"JOSÉ", "jose"},       {"CONCEIÇÃO", "conceicao"}, {"ÁLVARO", "alvaro"},
                                  {"ÂNGELA", "angela"},   {"LÚCIA", "lucia"},         {"ÉDSON", "edson"},
                                  {"ANTÔNIO", "antonio"}, {"MARIANA", "mariana"}};
        const char* last[][2] = {{"DA SILVA", "silva"}, {"ASSUNÇÃO", "assuncao"},   {"DÁVILA", "davila"},
                                 {"SOUZA", "souza"},    {"GONÇALVES", "goncalves"}, {"SILVA LIMA", "lima"}};
        // The fixed seed, with a plain remainder in pick, gives the same contacts on every run, so
        // a failing case can be repeated.
        std::mt19937 rng(24);
        const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const auto phone = [&]() -> std::string {
            if (pick(3) == 0) {
                return {};
            }
            // Each area code gets about a third: "11" first, then the rest split evenly between
            // "21" and "31". The hyphen follows the fourth of the eight digits, as in "(21)
            // 31234-5678".
            std::string p = "(" + std::string(pick(3) == 0 ? "11" : pick(2) == 0 ? "21" : "31") + ") ";
            p += "239"[pick(3)];
            for (int d = 0; d < 8; ++d) {
                p += static_cast<char>('0' + pick(10));
                if (d == 3) {
                    p += '-';
                }
            }
            return p;
        };
        // The table starts empty, so i is also the record number. Records 1 and 1500 hold PLANTADO
        // and stay undeleted, which gives that case exactly two hits, one at each end of the file.
        for (int i = 1; i <= kContacts; ++i) {
            ASSERT_TRUE(w.append());
            const auto& f = first[pick(11)];
            const auto& l = last[pick(6)];
            QString name = QString::fromUtf8(f[0]) + QLatin1Char(' ') + QString::fromUtf8(l[0]);
            if (i == 1) {
                name = QStringLiteral("ZÉ PLANTADO");
            } else if (i == kContacts) {
                name = QStringLiteral("ÚLTIMO PLANTADO");
            } else if (i == 2 || i == kContacts / 2) {
                name = QStringLiteral("ESCONDIDO");
            }
            w.putC("un_nometel", ansi(name));
            // un_ramatel, whatsapp and un_homepag get telephone numbers too, although a telephone
            // search does not look there: a scan reading one of them by mistake would find more
            // than the walk does.
            for (const char* field : {"un_teletel", "un_ramatel", "un_resetel", "un_celutel", "celutel2",
                                      "celutel3", "whatsapp", "un_numefax", "un_homepag"}) {
                w.putC(field, phone());
            }
            std::string mail = std::string(f[1]) + "." + l[1] + "@exemplo.com.br";
            if (pick(2) == 0) {
                mail[0] = static_cast<char>(mail[0] - 'a' + 'A');
                // The second capital is the first letter after the dot. For "ana" the index is 3 +
                // 1 = 4, the s of "ana.silva", which becomes "Ana.Silva". The arithmetic needs
                // plain lower-case letters, hence the unaccented spellings beside the names.
                mail[std::strlen(f[1]) + 1] = static_cast<char>(mail[std::strlen(f[1]) + 1] - 'a' + 'A');
            }
            w.putC("un_amaitel", mail);
            // Records 2 and 750, the two named ESCONDIDO, are deleted without fail, so a search
            // for that name must give nothing. The first and last records are kept out of the
            // random tenth.
            if (i == 2 || i == kContacts / 2 || (i != 1 && i != kContacts && pick(10) == 0)) {
                w.markDeleted();
            }
        }
        w.commit();
        w.createIndex(index, "un_nometel");
    }

    // The search table's records and end, as stored.
    static std::string records(store::WorkArea& auxilia) {
        std::string bytes;
        for (auxilia.goTop(); !auxilia.eof(); auxilia.skip()) {
            // The deleted mark and the raw fields go in, blanks included, so a hit padded or
            // marked differently makes the two tables unequal.
            bytes += auxilia.deleted() ? '*' : ' ';
            for (int f = 0; f < static_cast<int>(auxilia.fields().size()); ++f) {
                bytes += auxilia.getRaw(f);
            }
        }
        return bytes;
    }

    // Declared before the work areas and so destroyed after them: the tables are closed by the
    // time their directory is removed.
    QTemporaryDir m_dir;
    store::WorkArea m_agenda;
    store::WorkArea m_auxilia[2];
};

// Both scans read the same area one after the other. The second starts with goTop, so it does not
// matter where scanContacts leaves the contacts.
TEST_P(SearchScanTest, ReadingOnSeveralThreadsFindsWhatOneThreadFindsInTheSameOrder) {
    const Case& c = std::get<1>(GetParam());
    const std::string text = ansi(QString::fromUtf8(c.text));
    // Small blocks: many of them, on every thread, with hits at their edges.
    const store::ScanBlockRecords blocks(7);
    std::vector<std::string> named;
    int blocksSeen = 0;
    const long count = contacts::scanContacts(
        m_agenda, m_auxilia[0], c.kind, text, [&](const std::string& name) { named.push_back(name); },
        [&] { ++blocksSeen; });
    std::vector<std::string> expectedNames;
    const long expected = scanInOneThread(m_agenda, m_auxilia[1], c.kind, text, expectedNames);

    EXPECT_EQ(count, expected);
    EXPECT_EQ(named, expectedNames);
    EXPECT_EQ(records(m_auxilia[0]), records(m_auxilia[1]));
    EXPECT_GE(blocksSeen, 1);
    switch (c.hits) {
        case Hits::None:
            EXPECT_EQ(count, 0);
            break;
        case Hits::Some:
            EXPECT_GT(count, 1);
            EXPECT_LT(count, kContacts * 8 / 10);
            break;
        case Hits::All:
            EXPECT_GT(count, kContacts * 8 / 10);
            break;
    }
}

// Both ways of reading times eight cases make sixteen tests, with names such as "NoHit_Mapped" and
// "NoHit_PlainReads".
INSTANTIATE_TEST_SUITE_P(Cases, SearchScanTest,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, Case>>& param) {
                             return std::string(std::get<1>(param.param).name) +
                                    (std::get<0>(param.param) ? "_Mapped" : "_PlainReads");
                         });

}  // namespace
}  // namespace contacts_test

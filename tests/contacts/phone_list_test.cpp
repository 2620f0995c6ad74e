/*
 * Checks the printed contact list by running WN_IMPAGENDA on a temporary agenda table and
 * examining what it would send to a printer. In most tests a scripted printer choice answers the
 * dialog and a RecordedPrints object, created before the call, collects the jobs, whose pages are
 * then compared by row and column. Two tests drop the scripted choice, drive the real choice box
 * and the preview, and read the resulting PDF file back. The fixture scripts a single printer
 * answer, so a second list in the same test needs another answer or counts as cancelled. Other
 * tests cover the area's current record, which the list must restore, and window messages handled
 * during recording.
 */
#include "contacts/phone_list.h"

#include <QAction>
#include <QFile>
#include <algorithm>
#include <cmath>

#include "contacts_support.h"
#include "forms/busy.h"
#include "forms/message_pump.h"
#include "forms/print_document.h"
#include "forms/print_job.h"
#include "forms/printer_choice.h"
#include "support/pdf_support.h"

namespace {

using namespace contacts_test;
using forms::PrintAlign;
using forms::RecordedPrints;

class PhoneListTest : public ContactsTest {
  protected:
    // The base set-up comes first because it opens the table and sets the desktop globals; the
    // company name is assigned afterwards so that it stands. Its surrounding blanks are
    // deliberate: expectHeader expects "ACME LTDA" without them.
    void SetUp() override {
        ContactsTest::SetUp();
        environment::C_EMPRESA = QStringLiteral("  ACME LTDA  ");
        m_choice = std::make_unique<forms::ScriptedPrinterChoice>();
        m_choice->answers.push_back(forms::ChosenPrinter{QStringLiteral("Laser"), {}});
    }

    // n contacts named CONTATO 001 ... with telephones and an e-mail.
    void addContacts(int n) {
        // The zeros in front keep name order equal to number order, since the index compares text:
        // "CONTATO 002" comes before "CONTATO 010", while "2" would come after "10". Three digits
        // hold this up to 999 contacts.
        for (int i = 1; i <= n; ++i) {
            const QString number = QString::number(i).rightJustified(3, QLatin1Char('0'));
            addContact(QStringLiteral("CONTATO ") + number,
                       {{"un_celutel", QStringLiteral("9100-0") + number},
                        {"celutel2", QStringLiteral("9200-0") + number},
                        {"celutel3", QStringLiteral("9300-0") + number},
                        {"un_teletel", QStringLiteral("3300-0") + number},
                        {"un_amaitel", QStringLiteral("c") + number + QStringLiteral("@acme.com.br")}});
        }
    }

    // n contacts written through the open contacts area and committed once: a long list at little cost.
    void addManyContacts(int n) {
        // Unlike addContact, this appends through the shared agenda area itself, so that area's
        // current record moves and ends on the last contact added.
        store::WorkArea& area = agenda();
        for (int i = 1; i <= n; ++i) {
            const QString number = QString::number(i).rightJustified(5, QLatin1Char('0'));
            ASSERT_TRUE(area.append());
            area.putC("un_nometel", ansi(QStringLiteral("CONTATO ") + number));
            area.putC("un_celutel", ansi(QStringLiteral("9100-") + number));
            area.putC("un_amaitel", ansi(QStringLiteral("c") + number + QStringLiteral("@acme.com.br")));
        }
        // Committed before unlocking, so that the records are written before their locks are given
        // up.
        area.commit();
        area.unlock();
    }

    // Comparing doubles with == works here because the rows asked for are small whole numbers,
    // which a double holds exactly. The texts come back in the order they were recorded, so
    // callers can index them by column.
    static std::vector<forms::PrintedText> textsAt(const RecordedPrints::Page& page, double row) {
        std::vector<forms::PrintedText> out;
        for (const auto& t : page.texts) {
            if (t.row == row) {
                out.push_back(t);
            }
        }
        return out;
    }

    // Besides collecting the rows, this checks that each rule runs from column 10 to 290 with a
    // thin pen, so a comparison of rows also covers the shape of the rules.
    static std::vector<double> lineRows(const RecordedPrints::Page& page) {
        std::vector<double> rows;
        for (const auto& l : page.lines) {
            EXPECT_DOUBLE_EQ(l.fromCol, 10);
            EXPECT_DOUBLE_EQ(l.toCol, 290);
            EXPECT_NEAR(l.pen, 0.05, 1e-6);
            rows.push_back(l.row);
        }
        return rows;
    }

    // Rows of the contact lines of a page (texts in the name column below the titles).
    static std::vector<double> contactRows(const RecordedPrints::Page& page) {
        std::vector<double> rows;
        for (const auto& t : page.texts) {
            if (t.col == 10 && t.row >= 17 && t.text.startsWith(QLatin1String("CONTATO"))) {
                rows.push_back(t.row);
            }
        }
        return rows;
    }

    // Held by pointer so that a test can end the script early: once it is reset, the real
    // printer-choice box appears. A new object puts a script back.
    std::unique_ptr<forms::ScriptedPrinterChoice> m_choice;
    // Lives as long as the test, so `seen` gathers the messages of every list printed in it.
    forms::ScriptedMessageBoxes m_boxes;
};

// The header every page repeats: the company at row 5, column 100 (Arial 10), the titles at row 11.
void expectHeader(const RecordedPrints::Page& page) {
    // A failed ASSERT leaves just this function, not the test that called it; here it keeps
    // texts[0] from being read on an empty page. The company name must also be the first text
    // recorded on the page.
    ASSERT_FALSE(page.texts.empty());
    const auto& company = page.texts[0];
    EXPECT_EQ(company.text, QStringLiteral("ACME LTDA"));
    EXPECT_DOUBLE_EQ(company.row, 5);
    EXPECT_DOUBLE_EQ(company.col, 100);
    EXPECT_EQ(company.font.name, QStringLiteral("Arial"));
    EXPECT_EQ(company.font.size, 10);
    QStringList titles;
    std::vector<double> cols;
    // Titles and columns are gathered in recorded order, so the two comparisons below check the
    // sequence of the titles as well as their positions.
    for (const auto& t : page.texts) {
        if (t.row == 11) {
            titles << t.text;
            cols.push_back(t.col);
            EXPECT_EQ(t.font.size, 8);
        }
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("Nome"), QStringLiteral("Celular 1"),
                                   QStringLiteral("Celular 2"), QStringLiteral("Celular 3"),
                                   QStringLiteral("Escritório"), QStringLiteral("E-Mail")}));
    EXPECT_EQ(cols, (std::vector<double>{10, 110, 145, 180, 215, 250}));
}

// The empty table has to be noticed before the printer is chosen: `asked` stays 0 although the
// script holds an answer ready.
TEST_F(PhoneListTest, AnEmptyTableSaysSoAndAsksForNoPrinter) {
    RecordedPrints prints;
    contacts::WN_IMPAGENDA();
    ASSERT_EQ(m_boxes.seen.size(), 1U);
    EXPECT_EQ(m_boxes.seen[0].text, QStringLiteral("Não há dados para imprimir."));
    EXPECT_EQ(m_boxes.seen[0].title, QStringLiteral("Agenda"));
    EXPECT_EQ(m_choice->asked, 0);
    EXPECT_TRUE(prints.jobs.empty());
}

struct PageCase {
    int contacts;
    std::vector<int> linesPerPage;                 // contact lines on each page
    // One step of 4 below the last contact line, that is 17 + 4 * n for n contacts on the last
    // page: 21 for one contact, 197 for 45.
    double countRow;                               // on the last page
    // The first two entries, 9 and 15, enclose the titles at row 11. The third closes the page: 4
    // below the count on the last page, and 4 below the last contact line on a page that
    // continues.
    std::vector<std::vector<double>> closingRows;  // rules of each page (header rules included)
};

class PhoneListPages : public PhoneListTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PhoneListPages, LaysOutContactLinesCountAndClosingLines) {
    const PageCase& c = GetParam();
    addContacts(c.contacts);
    RecordedPrints prints;
    contacts::WN_IMPAGENDA();

    EXPECT_TRUE(m_boxes.seen.empty());
    ASSERT_EQ(prints.jobs.size(), 1U);
    const auto& job = prints.jobs[0];
    EXPECT_EQ(job.printer.name, QStringLiteral("Laser"));
    EXPECT_TRUE(job.preview) << "the phone list always goes through the preview";
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(job.jobName, QStringLiteral("KORVINE"));
    EXPECT_EQ(job.setup.orientation, 2);
    EXPECT_EQ(job.setup.paper, 9);
    EXPECT_EQ(job.setup.quality, -1);
    ASSERT_EQ(job.pages.size(), c.linesPerPage.size());

    // Counts the contacts up to the current page, to find the one that should open it. With 46
    // contacts, page 1 opens with number 1 and the 44 added at the end of the loop body make 45;
    // page 2 then opens with 46.
    int printed = 0;
    for (std::size_t p = 0; p < job.pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const auto& page = job.pages[p];
        expectHeader(page);
        const std::vector<double> rows = contactRows(page);
        ASSERT_EQ(static_cast<int>(rows.size()), c.linesPerPage[p]);
        // A page starts again at row 17 and steps by 4, so its 45th line stands at 17 + 4 * 44 =
        // 193.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_DOUBLE_EQ(rows[i], 17 + 4.0 * static_cast<double>(i));
        }
        // The first contact line of the page, every column in its place.
        ++printed;
        const QString number = QString::number(printed).rightJustified(3, QLatin1Char('0'));
        const auto first = textsAt(page, 17);
        // Six texts, one per column, because addContacts fills every printed field; a blank field
        // would record no text and shift the indexes used below.
        ASSERT_EQ(first.size(), 6U);
        EXPECT_EQ(first[0].text, QStringLiteral("CONTATO ") + number);
        EXPECT_EQ(first[1].text, QStringLiteral("9100-0") + number);
        EXPECT_DOUBLE_EQ(first[1].col, 110);
        EXPECT_EQ(first[3].text, QStringLiteral("9300-0") + number);
        EXPECT_DOUBLE_EQ(first[4].col, 215);
        EXPECT_EQ(first[5].text, QStringLiteral("c") + number + QStringLiteral("@acme.com.br"));
        EXPECT_DOUBLE_EQ(first[5].col, 250);
        for (const auto& t : first) {
            EXPECT_EQ(t.stretch, 1) << "a value that fits keeps its letters";
            EXPECT_EQ(t.font, (forms::PrintFont{QStringLiteral("Arial"), 8}));
        }
        printed += c.linesPerPage[p] - 1;
        EXPECT_EQ(lineRows(page), c.closingRows[p]);
    }

    // The count appears once, after the last contact, so it is looked for on the final page. The
    // label is right-aligned at column 50 and the number starts at 52, which leaves a gap of 2
    // between them.
    const auto count = textsAt(job.pages.back(), c.countRow);
    ASSERT_EQ(count.size(), 2U);
    EXPECT_EQ(count[0].text, QStringLiteral("Quantidade de Contatos"));
    EXPECT_DOUBLE_EQ(count[0].col, 50);
    EXPECT_EQ(count[0].align, PrintAlign::Right);
    EXPECT_EQ(count[1].text, QString::number(c.contacts));
    EXPECT_DOUBLE_EQ(count[1].col, 52);
    EXPECT_EQ(count[1].align, PrintAlign::Left);
    EXPECT_EQ(count[1].font.size, 8);
}

// The cases sit on either side of the page limit. With 45 contacts the page is full, yet the count
// still fits at 197 with its rule at 201. With 46 the first page closes at 197, and one contact,
// the count at 21 and the rule at 25 go to a second page. 91 adds a full page in the middle, which
// must close like the first.
INSTANTIATE_TEST_SUITE_P(
    Contacts, PhoneListPages,
    ::testing::Values(PageCase{1, {1}, 21, {{9, 15, 25}}}, PageCase{45, {45}, 197, {{9, 15, 201}}},
                      PageCase{46, {45, 1}, 21, {{9, 15, 197}, {9, 15, 25}}},
                      PageCase{91, {45, 45, 1}, 21, {{9, 15, 197}, {9, 15, 197}, {9, 15, 25}}}),
    [](const auto& param) { return "Contacts" + std::to_string(param.param.contacts); });

TEST_F(PhoneListTest, LeavesOutDeletedContactsAndBlankFields) {
    addContact(QStringLiteral("ANA"), {{"un_celutel", QStringLiteral("9999-1111")}});
    const store::RecNo gone =
        addContact(QStringLiteral("BRUNO"), {{"un_celutel", QStringLiteral("9999-2222")}});
    addContact(QStringLiteral("CARLA"));
    // The record is deleted through the same area the list walks, which is left standing on it.
    // The list must therefore find its own starting point instead of going on from the current
    // record.
    agenda().goTo(gone);
    ASSERT_TRUE(agenda().lockRecord());
    agenda().markDeleted();
    agenda().commit();
    agenda().unlock();

    RecordedPrints prints;
    contacts::WN_IMPAGENDA();
    ASSERT_EQ(prints.jobs.size(), 1U);
    const auto& page = prints.jobs[0].pages.at(0);
    const auto first = textsAt(page, 17);
    // CARLA takes the row directly after ANA: the deleted BRUNO leaves no gap, and the count below
    // moves up to row 25 and says 2.
    const auto second = textsAt(page, 21);
    ASSERT_EQ(first.size(), 2U);
    EXPECT_EQ(first[0].text, QStringLiteral("ANA"));
    EXPECT_EQ(first[1].text, QStringLiteral("9999-1111"));
    ASSERT_EQ(second.size(), 1U) << "blank fields leave their columns empty";
    EXPECT_EQ(second[0].text, QStringLiteral("CARLA"));
    const auto count = textsAt(page, 25);
    ASSERT_EQ(count.size(), 2U);
    EXPECT_EQ(count[1].text, QStringLiteral("2"));
}

// A list of many pages: the windows go on painting while its pages are recorded. A timer set before
// the list fires while the pages are being recorded, not once they are all done.
TEST_F(PhoneListTest, TheWindowsGoOnPaintingWhileALongListIsRecorded) {
    // At 45 lines a page, 4000 contacts make 89 pages, enough work for a 20 ms timer to come due
    // before the recording is over.
    addManyContacts(4000);
    RecordedPrints prints;
    bool fired = false;
    bool firedDuringTheList = false;
    // A timer can fire only where events are processed, so it shows whether that happens during
    // the list. The handler notes the state at that moment: windows marked busy, a job begun and
    // not yet ended. `jobs` is tested for being empty before back() is called, since the timer may
    // come before the job exists.
    QTimer::singleShot(20, [&] {
        fired = true;
        firedDuringTheList =
            forms::BusyWindows::active() && !prints.jobs.empty() && !prints.jobs.back().ended;
    });
    contacts::WN_IMPAGENDA();
    ASSERT_EQ(prints.jobs.size(), 1U);
    EXPECT_TRUE(prints.jobs[0].ended);
    EXPECT_GT(prints.jobs[0].pages.size(), 50U);
    // Gives a timer that did not fire during the list its chance now, so that the next check can
    // tell "too late" from "not at all". The handler refers to locals of this test, another reason
    // to wait for it before they go out of scope.
    EXPECT_TRUE(waitFor([&fired] { return fired; }));
    EXPECT_TRUE(firedDuringTheList) << "the timer waited for the end of the list";
}

TEST_F(PhoneListTest, GoesBackToTheCurrentContactAfterTheListAndAfterACancelledChoice) {
    addContacts(3);
    // The second of three contacts is made current, so that neither a list left at the end nor one
    // reset to the top could pass for a restored position.
    agenda().goTop();
    agenda().skip();
    const store::RecNo current = agenda().recNo();
    {
        // The inner scope ends this recorder before the next one is created, so the second check
        // sees the jobs of the cancelled list alone.
        RecordedPrints prints;
        contacts::WN_IMPAGENDA();
        EXPECT_EQ(prints.jobs.size(), 1U);
    }
    EXPECT_EQ(agenda().recNo(), current);

    RecordedPrints prints;
    contacts::WN_IMPAGENDA();  // the script has no answer left: the choice is cancelled
    // Two requests in total: the first used up the fixture's single answer, and the second was
    // asked but found none.
    EXPECT_EQ(m_choice->asked, 2);
    EXPECT_TRUE(prints.jobs.empty());
    EXPECT_TRUE(m_boxes.seen.empty()) << "a cancelled choice shows no message";
    EXPECT_EQ(agenda().recNo(), current);
}

// The main browse shares the contacts' current record: resized, hidden, shown and refreshed while the
// pages are recorded (window messages run between every two contacts here), it leaves the walk where
// it was. Every contact is printed once, in name order, and the count agrees.
TEST_F(PhoneListTest, ABrowseResizedAndRefreshedDuringTheRecordingLeavesEveryContactPrintedOnce) {
    addContacts(120);
    showMainWindow();
    agenda().goTop();
    // Sixty steps from CONTATO 001 lead to CONTATO 061, well away from both ends, so a walk
    // disturbed by the browse would skip or repeat contacts that the name comparison notices.
    agenda().skip(60);
    select(agenda().recNo());  // the highlight in the middle of the list
    const store::RecNo highlighted = browseValue();

    // Must exist before the list starts. A budget of zero lets messages run between every two
    // contacts, whatever the speed of the machine.
    const forms::ScopedPumpBudget everyContact(std::chrono::milliseconds(0));
    RecordedPrints prints;
    int disturbed = 0;
    {
        // Limited to this block so that the browse is disturbed during the list and left alone for
        // the checks after it; the number of disturbances is copied out before the object goes.
        const testing_support::BrowseDisturbance disturbance(m_browse);
        contacts::WN_IMPAGENDA();
        disturbed = disturbance.times();
    }
    // Keeps the test from passing for the wrong reason: if the browse had hardly been touched, the
    // names would come out right without proving anything.
    ASSERT_GE(disturbed, 10) << "the browse was not disturbed during the recording";

    ASSERT_EQ(prints.jobs.size(), 1U);
    QStringList names;
    QString count;
    for (const auto& page : prints.jobs[0].pages) {
        for (const auto& t : page.texts) {
            if (t.col == 10 && t.text.startsWith(QLatin1String("CONTATO"))) {
                names << t.text;
            }
            // Column 52 is used by the number of contacts and by none of the list's columns, so
            // the position alone identifies it.
            if (t.col == 52) {
                count = t.text;
            }
        }
    }
    QStringList expected;
    for (int i = 1; i <= 120; ++i) {
        expected << QStringLiteral("CONTATO ") + QString::number(i).rightJustified(3, QLatin1Char('0'));
    }
    // Joined into one string, the names are compared for order, gaps and repeats at once: a
    // contact printed twice or left out makes the strings differ.
    EXPECT_EQ(names.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(count.toStdString(), "120");
    EXPECT_EQ(agenda().recNo(), highlighted) << "back on the contact that was current";
    // Lets refreshes still waiting in the event queue reach the browse, so the highlight is
    // checked after they have had their effect.
    QCoreApplication::processEvents();
    EXPECT_EQ(browseValue(), highlighted);
}

// Here the printer has been chosen but the job is refused, unlike the cancelled choice; the
// outcome is the same, with no job recorded and no message shown.
TEST_F(PhoneListTest, APrinterThatCannotBePreparedPrintsNothingAndSaysNothing) {
    addContacts(2);
    RecordedPrints prints;
    prints.refuse = true;
    contacts::WN_IMPAGENDA();
    EXPECT_TRUE(prints.jobs.empty());
    EXPECT_TRUE(m_boxes.seen.empty());
}

// The printer-choice box as a person uses it: the PDF file's row (End), the file typed, OK; then the
// preview's print button.
void printIntoPdfFile(const QString& path) {
    // Both handlers are registered before the list is started, since the call does not return
    // until the boxes have been dealt with. The path is captured by value because the handler runs
    // after this function has returned.
    whenWindow(QStringLiteral("janelaimpressora"), [path](QWidget* w) {
        QTest::keyClick(child(w, "lstimpressoras"), Qt::Key_End);
        retype(child(w, "txarquivopdf"), path);
        QTest::mouseClick(child(w, "btok"), Qt::LeftButton);
    });
    whenWindow(QStringLiteral("janelavisualiza"),
               [](QWidget* w) { w->findChild<QAction*>(QStringLiteral("acaoimprime"))->trigger(); });
}

// A 35-character e-mail of ordinary letters is wider than its column (250 to 290): it is printed
// whole, in narrower letters of the same size, and ends inside the column; an e-mail too wide even
// in the narrowest letters is cut and ends in "…". The PDF file and the recorded pages agree.
TEST_F(PhoneListTest, AValueWiderThanItsColumnIsPrintedWholeInNarrowerLettersInsideIt) {
    // Both addresses have 35 characters and differ in the width of their letters, so the outcome
    // depends on measured width and not on length: the first can be narrowed to fit, while the
    // second, made mostly of "m", cannot.
    const QString mail = QStringLiteral("joao.conceicao.silva@empresa.com.br");
    const QString wide = QString(24, QLatin1Char('m')) + QStringLiteral("@mmmmmm.com");
    ASSERT_EQ(mail.size(), 35);
    ASSERT_EQ(wide.size(), 35);
    // JOAO sorts before MARCOS, so the address to be narrowed is on the line at row 17 and the one
    // to be cut at row 21.
    addContact(QStringLiteral("JOAO CONCEICAO SILVA"),
               {{"un_amaitel", mail}, {"un_teletel", QStringLiteral("(11) 3333-4444")}});
    addContact(QStringLiteral("MARCOS"), {{"un_amaitel", wide}});
    m_choice.reset();  // the real box, into a PDF file through the preview
    const QString path = m_dir.filePath(QStringLiteral("telefones.pdf"));
    printIntoPdfFile(path);
    contacts::WN_IMPAGENDA();
    ASSERT_TRUE(QFile::exists(path));

    std::vector<pdf_support::Word> first;
    QString cut;
    double cutEnd = 0;
    // The PDF yields separate words with positions in points. A line is recognised by its upper
    // edge, within 1.5 points of the expected row, and on the second line the leading "m" tells
    // the address from the name MARCOS.
    for (const pdf_support::Word& w : pdf_support::words(path)) {
        if (std::abs(w.yMin - pdf_support::points(17)) <= 1.5) {
            first.push_back(w);
        } else if (std::abs(w.yMin - pdf_support::points(21)) <= 1.5 && w.text.startsWith(QLatin1Char('m'))) {
            cut = w.text;
            cutEnd = w.xMax;
        }
    }
    // The office telephone starts at 215 and the e-mail at 250, so the first word starting beyond
    // 240 is the address.
    const auto printed = std::find_if(first.begin(), first.end(),
                                      [](const auto& w) { return w.xMin > pdf_support::points(240); });
    ASSERT_NE(printed, first.end());
    EXPECT_EQ(printed->text.toStdString(), mail.toStdString()) << "the e-mail is not printed whole";
    EXPECT_NEAR(printed->xMin, pdf_support::points(250), 0.5);
    EXPECT_LE(printed->xMax, pdf_support::points(290)) << "the e-mail runs past the lines' end";
    // The lower limit guards against narrowing too much: the address must fill the column nearly
    // to its end at 290.
    EXPECT_GT(printed->xMax, pdf_support::points(285)) << "narrower than it needs";
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    // Without its last character, the "…", the cut text must be an unchanged beginning of the
    // stored address.
    EXPECT_TRUE(wide.startsWith(cut.chopped(1))) << cut.toStdString();
    EXPECT_LE(cutEnd, pdf_support::points(290));

    // The recorded pages: the width each value was kept within and its letters' width.
    m_choice = std::make_unique<forms::ScriptedPrinterChoice>();
    // The earlier script was dropped to reach the real box, so a new one with its own answer is
    // needed for this second list.
    m_choice->answers.push_back(forms::ChosenPrinter{QStringLiteral("Laser"), {}});
    RecordedPrints prints;
    contacts::WN_IMPAGENDA();
    ASSERT_EQ(prints.jobs.size(), 1U);
    const auto& page = prints.jobs[0].pages.at(0);
    const auto line = textsAt(page, 17);
    // Name, office telephone and e-mail: no mobile numbers were stored, so the e-mail is at index
    // 2 and not 5 as in a full line.
    ASSERT_EQ(line.size(), 3U);
    EXPECT_EQ(line[2].text, mail);
    // The widths follow from the column positions: 290 - 250 = 40 for the e-mail, 250 - 215 = 35
    // for the office telephone and 110 - 10 = 100 for the name.
    EXPECT_EQ(line[2].width, 40);
    EXPECT_LT(line[2].stretch, 1);
    // The natural width multiplied by the stretch is the width on paper, and that product is what
    // has to stay within the column.
    EXPECT_LE(forms::printedWidth(mail, line[2].font) * line[2].stretch, 40);
    EXPECT_EQ(line[2].font.size, 8) << "narrower letters, not a smaller size";
    EXPECT_EQ(line[1].text, QStringLiteral("(11) 3333-4444"));
    EXPECT_EQ(line[1].width, 35);
    EXPECT_EQ(line[1].stretch, 1) << "a value that fits keeps its letters";
    EXPECT_EQ(line[0].width, 100);
    const auto second = textsAt(page, 21);
    ASSERT_EQ(second.size(), 2U);
    EXPECT_EQ(second[1].text, cut);
}

// The whole road: the printer-choice box with its PDF entry, the preview and its print button, and
// the file read back.
TEST_F(PhoneListTest, PrintsThroughTheChoiceBoxAndThePreviewIntoAPdfFile) {
    // 46 is the smallest number that needs a second page, so the page break falls between CONTATO
    // 045 and CONTATO 046.
    addContacts(46);
    m_choice.reset();  // the real box
    const QString path = m_dir.filePath(QStringLiteral("telefones.pdf"));
    printIntoPdfFile(path);
    contacts::WN_IMPAGENDA();

    ASSERT_TRUE(QFile::exists(path)) << "no preview printed into the file";
    EXPECT_EQ(pdf_support::pages(path), 2);
    const QString first = pdf_support::pageText(path, 1);
    const QString second = pdf_support::pageText(path, 2);
    EXPECT_TRUE(first.contains(QLatin1String("ACME LTDA")));
    EXPECT_TRUE(first.contains(QStringLiteral("Escritório")));
    EXPECT_TRUE(first.contains(QLatin1String("CONTATO 001")));
    EXPECT_TRUE(first.contains(QLatin1String("CONTATO 045")));
    EXPECT_FALSE(first.contains(QLatin1String("CONTATO 046")));
    EXPECT_TRUE(second.contains(QLatin1String("ACME LTDA")));
    EXPECT_TRUE(second.contains(QLatin1String("CONTATO 046")));
    // The label and the number are printed as two separate texts, so the blanks between them in
    // the extracted text may vary; the pattern accepts one or more.
    EXPECT_TRUE(second.contains(QRegularExpression(QStringLiteral("Quantidade de Contatos\\s+46"))));
}

}  // namespace

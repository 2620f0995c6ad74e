/*
 * Checks which message box each message routine asks for and how its answer becomes true or false.
 * A table of calls with their expected boxes runs against ScriptedMessageBoxes, which records each
 * request and supplies the answers without opening a window. The last tests open real QMessageBox
 * windows and answer them with a key sent from a timer. All tests share a fixture that fixes the
 * program-wide variable used as the box title.
 */
#include "funcoes/msgbox.h"

#include "forms/message_box.h"
#include "globals/globals.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;

class MessageRoutines : public ::testing::Test {
  protected:
    // The old title is saved before it is replaced, so TearDown can give it back to tests that run
    // later in the same process.
    void SetUp() override {
        m_savedTitle = environment::C_ABREVPROG;
        environment::C_ABREVPROG = "Agenda";
    }
    void TearDown() override { environment::C_ABREVPROG = m_savedTitle; }

  private:
    QString m_savedTitle;
};

// One row of the table: a call and the box it must produce. The call is stored as a function so
// that it runs inside the test, when the scripted boxes are in place, and not while the table is
// being built.
struct BoxCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::function<void()> call;
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
    // Counts from 0 in the order of the buttons: for YesNo, 0 is Yes and 1 is No.
    int defaultButton;
    bool onTop;
    bool beep;
    // False where the user must pick a button, as in CONFIRMA; true where closing the box is an
    // accepted way out.
    bool closable;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of BoxCase. Without it
// a failing row would be printed as raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

const QString kRede = QStringLiteral("Ocorreu um erro na rede. O \"REGISTRO\" de ");
const QString kTravado = QStringLiteral(" não pôde ser travado.");
// Used for kind 2 only. Its sentence ends in "não pode", not "não pôde", so those rows spell out
// their ending instead of adding kTravado.
const QString kArquivo = QStringLiteral("Ocorreu um erro na rede. O \"ARQUIVO\" de ");

// The rows also fix the window flags: CONFIRMA, ERROREDE and OKCANCELA stay on top, ERRO and
// ERROFATAL do not. A beep is expected only when CONFIRMA gets true as its second argument, which
// also makes No the default button.
std::vector<BoxCase> boxCases() {
    using namespace funcoes;
    const auto info = MsgIcon::Information;
    const auto stop = MsgIcon::Stop;
    // ERRO trims the ends but keeps inner blanks, so " a  b " gives "a  b". A missing, empty or
    // blank text gives this one.
    const QString erro = "Ocorreu um erro no sistema!";
    // CONFIRMA replaces only a missing or blank text. Any other is shown untouched, with its outer
    // blanks and line breaks.
    const QString confirma = "Confirma o processo?";
    // ERROFATAL falls back to this in the same cases but, unlike ERRO, does not trim a given text.
    // OKCANCELA has no fallback and shows an empty text.
    const QString grave = "Ocorreu um erro grave no sistema!";
    // ERROREDE puts its word in capitals, accents included, and adds the trimmed record number
    // only if it holds something: 0, 0.0, false, blanks and a null date leave it out, while -3 and
    // 2.5 appear. Kind 2 speaks of the file and ignores the number; kinds 0 and 7 read like kind
    // 1. A missing or blank word is replaced by a whole sentence, which is not capitalised.
    return {
        {"ErroTrimmed", [] { ERRO("  Texto  "); }, "Texto", info, MsgButtons::Ok, 0, false, false, true},
        {"ErroInnerBlanksKept", [] { ERRO(" a  b "); }, "a  b", info, MsgButtons::Ok, 0, false, false, true},
        {"ErroMissing", [] { ERRO(); }, erro, info, MsgButtons::Ok, 0, false, false, true},
        {"ErroEmpty", [] { ERRO(""); }, erro, info, MsgButtons::Ok, 0, false, false, true},
        {"ErroBlank", [] { ERRO("    "); }, erro, info, MsgButtons::Ok, 0, false, false, true},
        {"ConfirmaMissing", [] { CONFIRMA(); }, confirma, MsgIcon::Question, MsgButtons::YesNo, 0, true,
         false, false},
        {"ConfirmaBlank", [] { CONFIRMA("   "); }, confirma, MsgIcon::Question, MsgButtons::YesNo, 0, true,
         false, false},
        {"ConfirmaAsGiven", [] { CONFIRMA(" Excluir?\r\nSim ou não "); }, " Excluir?\r\nSim ou não ",
         MsgIcon::Question, MsgButtons::YesNo, 0, true, false, false},
        {"ConfirmaFlagFalse", [] { CONFIRMA("Sair?", false); }, "Sair?", MsgIcon::Question, MsgButtons::YesNo,
         0, true, false, false},
        {"ConfirmaNoFirst", [] { CONFIRMA("Sair?", true); }, "Sair?", MsgIcon::Question, MsgButtons::YesNo, 1,
         true, true, false},
        {"ConfirmaNoFirstEmpty", [] { CONFIRMA("", true); }, confirma, MsgIcon::Question, MsgButtons::YesNo,
         1, true, true, false},
        {"RedeWordAlone", [] { ERROREDE("Recado"); }, kRede + "RECADO" + kTravado, stop, MsgButtons::Ok, 0,
         true, false, true},
        {"RedeTwoWords", [] { ERROREDE("Recados entregues"); }, kRede + "RECADOS ENTREGUES" + kTravado, stop,
         MsgButtons::Ok, 0, true, false, true},
        {"RedeAccentsCapitalised", [] { ERROREDE("ligação"); }, kRede + "LIGAÇÃO" + kTravado, stop,
         MsgButtons::Ok, 0, true, false, true},
        {"RedeNumber", [] { ERROREDE("Agenda", 1, 15); }, kRede + "AGENDA Registro nº [ 15 ]" + kTravado,
         stop, MsgButtons::Ok, 0, true, false, true},
        {"RedeNumberZero", [] { ERROREDE("Agenda", 1, 0); }, kRede + "AGENDA" + kTravado, stop,
         MsgButtons::Ok, 0, true, false, true},
        {"RedeNegative", [] { ERROREDE("Agenda", 1, -3); }, kRede + "AGENDA Registro nº [ -3 ]" + kTravado,
         stop, MsgButtons::Ok, 0, true, false, true},
        {"RedeDecimal", [] { ERROREDE("Agenda", 1, 2.5); }, kRede + "AGENDA Registro nº [ 2.5 ]" + kTravado,
         stop, MsgButtons::Ok, 0, true, false, true},
        {"RedeDecimalZero", [] { ERROREDE("Agenda", 1, 0.0); }, kRede + "AGENDA" + kTravado, stop,
         MsgButtons::Ok, 0, true, false, true},
        {"RedeText", [] { ERROREDE("Agenda", 1, "  A12 "); }, kRede + "AGENDA Registro nº [ A12 ]" + kTravado,
         stop, MsgButtons::Ok, 0, true, false, true},
        {"RedeBlankText", [] { ERROREDE("Agenda", 1, QString("   ")); }, kRede + "AGENDA" + kTravado, stop,
         MsgButtons::Ok, 0, true, false, true},
        {"RedeDate", [] { ERROREDE("Agenda", 1, QDate(2026, 12, 6)); },
         kRede + "AGENDA Registro nº [ 06/12/2026 ]" + kTravado, stop, MsgButtons::Ok, 0, true, false, true},
        {"RedeEmptyDate", [] { ERROREDE("Agenda", 1, QDate()); }, kRede + "AGENDA" + kTravado, stop,
         MsgButtons::Ok, 0, true, false, true},
        {"RedeTrue", [] { ERROREDE("Agenda", 1, true); },
         kRede + "AGENDA Registro nº [ VERDADEIRO ]" + kTravado, stop, MsgButtons::Ok, 0, true, false, true},
        {"RedeFalse", [] { ERROREDE("Agenda", 1, false); }, kRede + "AGENDA" + kTravado, stop, MsgButtons::Ok,
         0, true, false, true},
        {"RedeKindTwo", [] { ERROREDE("Agendamento", 2); }, kArquivo + "AGENDAMENTO não pode ser travado.",
         stop, MsgButtons::Ok, 0, true, false, true},
        {"RedeKindTwoIgnoresId", [] { ERROREDE("Agenda", 2, 15); }, kArquivo + "AGENDA não pode ser travado.",
         stop, MsgButtons::Ok, 0, true, false, true},
        {"RedeKindZero", [] { ERROREDE("Agenda", 0, 15); }, kRede + "AGENDA Registro nº [ 15 ]" + kTravado,
         stop, MsgButtons::Ok, 0, true, false, true},
        {"RedeKindSeven", [] { ERROREDE("Agenda", 7); }, kRede + "AGENDA" + kTravado, stop, MsgButtons::Ok, 0,
         true, false, true},
        {"RedeNoWord", [] { ERROREDE(); }, kRede + "Ocorreu um erro na rede!" + kTravado, stop,
         MsgButtons::Ok, 0, true, false, true},
        {"RedeBlankWordKindTwo", [] { ERROREDE("  ", 2); },
         kArquivo + "Ocorreu um erro na rede! não pode ser travado.", stop, MsgButtons::Ok, 0, true, false,
         true},
        {"FatalMissing", [] { ERROFATAL(); }, grave, MsgIcon::Exclamation, MsgButtons::Ok, 0, false, false,
         true},
        {"FatalBlank", [] { ERROFATAL("   "); }, grave, MsgIcon::Exclamation, MsgButtons::Ok, 0, false, false,
         true},
        {"FatalUntrimmed", [] { ERROFATAL("  Falha  "); }, "  Falha  ", MsgIcon::Exclamation, MsgButtons::Ok,
         0, false, false, true},
        {"OkCancelaMissing", [] { OKCANCELA(); }, "", MsgIcon::Question, MsgButtons::OkCancel, 0, true, false,
         true},
        {"OkCancelaAsGiven", [] { OKCANCELA(" Imprimir? "); }, " Imprimir? ", MsgIcon::Question,
         MsgButtons::OkCancel, 0, true, false, true},
    };
}

// MessageRoutines already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class BoxTexts : public MessageRoutines, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxTexts, ShowsOneBoxAsSpecified) {
    const BoxCase& c = GetParam();
    // Must be built before the call; otherwise a real modal box would open and wait for a user.
    forms::ScriptedMessageBoxes boxes;
    c.call();
    // Stops here if nothing was recorded, since front() on an empty vector is undefined.
    ASSERT_EQ(boxes.seen.size(), 1u);
    const forms::MessageRequest& r = boxes.seen.front();
    EXPECT_EQ(r.title, "Agenda");
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.icon, c.icon);
    EXPECT_EQ(r.buttons, c.buttons);
    EXPECT_EQ(r.defaultButton, c.defaultButton);
    EXPECT_EQ(r.onTop, c.onTop);
    EXPECT_EQ(r.beep, c.beep);
    EXPECT_EQ(r.closable, c.closable);
}

INSTANTIATE_TEST_SUITE_P(Routines, BoxTexts, ::testing::ValuesIn(boxCases()),
                         [](const ::testing::TestParamInfo<BoxCase>& p) {
                             // Names each test after its row, such as ErroTrimmed, where the
                             // default would be a bare index.
                             return std::string(p.param.name);
                         });

TEST_F(MessageRoutines, TitleFollowsTheProgramWideVariable) {
    forms::ScriptedMessageBoxes boxes;
    // Changed after SetUp and just before the call, so the title has to be read when the box is
    // shown and not kept from earlier.
    environment::C_ABREVPROG = "Outro";
    funcoes::ERRO("x");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Outro");
}

TEST_F(MessageRoutines, QuestionsGiveTheAnswer) {
    forms::ScriptedMessageBoxes boxes;
    // The answers are used up in order, one per box, by the four calls that follow.
    boxes.answers = {MsgResult::Yes, MsgResult::No, MsgResult::Ok, MsgResult::Cancel};
    EXPECT_TRUE(funcoes::CONFIRMA("a"));
    EXPECT_FALSE(funcoes::CONFIRMA("a"));
    EXPECT_TRUE(funcoes::OKCANCELA("b"));
    EXPECT_FALSE(funcoes::OKCANCELA("b"));
    // Unscripted: the default button answers.
    EXPECT_TRUE(funcoes::CONFIRMA("c"));
    // The same unscripted box now answers false, because the second argument moved the default
    // from Yes to No.
    EXPECT_FALSE(funcoes::CONFIRMA("c", true));
    EXPECT_TRUE(funcoes::OKCANCELA("d"));
}

// Real boxes, answered by a key once they are open.
void pressWhenOpen(Qt::Key key, QString* seenText) {
    // A heap object, because it must go on ticking after this function returns, while the caller
    // is blocked inside the modal box.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, key, seenText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not exist yet, or not be shown yet; the next tick, 5 ms later, looks again.
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        // Stopped before the key is sent, so that a later tick can't press the key again in
        // another box. Deletion is deferred because the timer is still emitting its own signal.
        timer->stop();
        timer->deleteLater();
        *seenText = box->text();
        // The key goes to the focused button, so Enter presses the default one. The box itself
        // takes it when nothing has the focus.
        QWidget* target = box->focusWidget() != nullptr ? box->focusWidget() : box;
        QTest::keyClick(target, key);
    });
    timer->start();
}

TEST_F(MessageRoutines, RealConfirmaNoFirstEnterGivesFalse) {
    QString text;
    // Armed before the call, since CONFIRMA returns only once the box is answered. seenText points
    // to this local, which outlives the box.
    pressWhenOpen(Qt::Key_Return, &text);
    EXPECT_FALSE(funcoes::CONFIRMA("Sair?", true));
    EXPECT_EQ(text, "Sair?");
    // Each timer answers one box, so the second question needs its own. Here Yes is the default
    // and Enter gives true.
    pressWhenOpen(Qt::Key_Return, &text);
    EXPECT_TRUE(funcoes::CONFIRMA("Sair?"));
}

TEST_F(MessageRoutines, RealOkCancelaEscGivesFalse) {
    QString text;
    // Esc counts as Cancel, which OKCANCELA reports as false.
    pressWhenOpen(Qt::Key_Escape, &text);
    EXPECT_FALSE(funcoes::OKCANCELA("Imprimir?"));
    EXPECT_EQ(text, "Imprimir?");
}

}  // namespace

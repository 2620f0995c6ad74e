/*
 * Checks that a folder can be written to, locks records with repeated attempts, and gives texts
 * for error codes. WN_TRAVAREG makes its attempts through attemptLock, which uses the function
 * held in g_attempt when there is one and the work area's own lock otherwise.
 * ScopedRecordLockAttempt swaps that function for as long as the object lives.
 */
#include "funcoes/rede.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <utility>

#include "forms/message_box.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/blanks.h"
#include "platform/dos_error.h"
#include "platform/paths.h"
#include "store/workspace.h"

namespace funcoes {

namespace {

constexpr int kAttemptsPerSeries = 1000;
constexpr int kSeries = 4;

ScopedRecordLockAttempt::Attempt g_attempt;

bool attemptLock(store::WorkArea& area) {
    return g_attempt ? g_attempt(area) : area.lockRecord();
}

void lockBox(const QString& name, int series) {
    forms::MessageRequest box;
    box.title = platform::trimBlanks(environment::C_ABREVPROG) + QStringLiteral(" (") +
                QString::number(series) + QStringLiteral(")");
    box.text = QStringLiteral("Não foi possível travar o registro do arquivo \"") + name +
               QStringLiteral(
                   "\". Ele está em uso em outra estação. Termine o processo que exige o uso em outra "
                   "estação e tente novamente.");
    box.icon = forms::MsgIcon::Stop;
    box.buttons = forms::MsgButtons::Ok;
    box.onTop = true;
    forms::showMessage(box);
}

}  // namespace

// Creating a file is the test, so read access alone is not enough. A rede.TMP already in the
// folder is emptied and then deleted.
bool WN_TESTAREDE(const QString& folder) {
    const QString probe = platform::joinPath(platform::trimBlanks(folder), QStringLiteral("rede.TMP"));
    const QByteArray path = QFile::encodeName(probe);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Copied at once, since later calls may change errno.
        const int error = errno;
        ERRO(QStringLiteral(
                 "Não foi possível acessar a rede. Verifique se o Servidor está ligado e alinhado e tente "
                 "novamente. Erro: ") +
             QString::number(platform::dosErrorCode(error, true)));
        return false;
    }
    ::close(fd);
    ::unlink(path.constData());  // left behind, silently, when it cannot be erased
    return true;
}

// The alias selects the table to lock; name only appears in the message. A lock that was obtained
// is not released here, so it is still held on return. At worst there are 4 x 1,001 = 4,004
// failures and four boxes, each of the first three being followed by a new series.
bool WN_TRAVAREG(const QString& alias, const QString& name) {
    const QString table = name.isEmpty() ? alias : name;
    store::WorkArea& area = store::workspace().get(alias.toStdString());
    int attempts = 0;
    int series = 0;
    for (;;) {
        if (attemptLock(area)) {
            return true;
        }
        if (++attempts > kAttemptsPerSeries) {  // the 1,001st failure in a row ends a series
            ++series;
            attempts = 0;
            lockBox(table, series);
            // Tested after the box, so the user has already been told when the caller gets false.
            if (series == kSeries) {
                return false;
            }
        }
    }
}

// Keeps the replaced function for the destructor. Nested objects must end in reverse order: with A
// and then B, ending B brings back A's function, and ending A brings back what stood before.
ScopedRecordLockAttempt::ScopedRecordLockAttempt(Attempt attempt)
    : m_previous(std::exchange(g_attempt, std::move(attempt))) {}

ScopedRecordLockAttempt::~ScopedRecordLockAttempt() {
    g_attempt = std::move(m_previous);
}

// A code without a text of its own keeps its number, so 7 gives "7 - Erro Desconhecido".
QString WN_FERROR(int code) {
    switch (code) {
        case 0:
            return QStringLiteral("Sucesso");
        case 2:
            return QStringLiteral("O Arquivo não existe");
        case 3:
            return QStringLiteral("O Caminho não existe");
        case 4:
            return QStringLiteral("Existem muitos arquivos abertos");
        case 5:
            return QStringLiteral("Falha no acesso ao arquivo");
        case 6:
            return QStringLiteral("Cabeçalho inválido");
        case 8:
            return QStringLiteral("Memória insuficiente");
        case 15:
            return QStringLiteral("Drive inválido ou com erro");
        case 19:
            return QStringLiteral("A Unidade de Disquete está protegida contra gravação");
        case 21:
            return QStringLiteral("O Drive não pode ser lido");
        case 23:
            return QStringLiteral("Erro de CRC");
        case 29:
            return QStringLiteral("Falha na gravação");
        case 30:
            return QStringLiteral("Falha na leitura");
        case 32:
            return QStringLiteral("Erro de acesso na rede");
        case 33:
            return QStringLiteral("Erro de travamento de rede");
        default:
            return QString::number(code) + QStringLiteral(" - Erro Desconhecido");
    }
}

}  // namespace funcoes

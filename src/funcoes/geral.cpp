#include "funcoes/geral.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <cmath>

#include "forms/data_browse.h"
#include "forms/message_box.h"
#include "forms/session.h"
#include "forms/text_box.h"
#include "funcoes/globais.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/clock.h"
#include "platform/date_rules.h"
#include "platform/dos_error.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "store/types.h"

namespace funcoes {

namespace {

constexpr int kErasedSlots = 4000;
const QString kStampSection = QStringLiteral("Config");

void setPageSizes() {
    V_ALTURETRATO = 280;
    V_ALTUPAISAGEM = 200;
    V_LARGRETRATO = 200;
    V_LARGPAISAGEM = 280;
}

// A number without leading blanks, without decimals when it is whole; a text as it is.
QString userCodeText(const QVariant& code) {
    if (!code.isValid() || code.isNull()) {
        return QString();
    }
    if (code.typeId() == QMetaType::QString) {
        return code.toString();
    }
    bool number = false;
    const double value = code.toDouble(&number);
    if (!number) {
        return code.toString();
    }
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    return QString::number(value, 'f', 10).remove(QRegularExpression(QStringLiteral("0+$")));
}

}  // namespace

bool SETAGERAL() {
    // 1. Variables and path slots.
    setPageSizes();
    C_CODIUSU = 0;
    V_PRINT = true;
    NOMEPRINT.clear();
    C_HELPLIGADO = false;
    environment::VETORCEP = QStringList(5, QString());
    VTESTAGUARDIAO = false;
    W_VARPESQ.clear();
    for (int slot = 1; slot <= PATH_SLOTS; ++slot) {
        W_ARQUIV(slot).clear();
    }

    // 2-5. The store has one driver (DBF with NTX); Portuguese texts. The program's error handler
    // never shows more than the error's own line.
    forms::usePortugueseTexts();

    // 6. Default font.
    QApplication::setFont(QFont(QStringLiteral("Times New Roman"), 10));

    // 7. Two-digit years fall between 1945 and 2044 (dates are always dd/mm/yyyy); deleted records
    // hidden.
    platform::setDateEpoch(1945);
    store::setDeletedHidden(true);

    // 8. One copy per executable and user.
    if (!forms::refuseSecondCopy()) {
        return false;
    }

    // 9. Enter moves on; browses leave their table's record where it is.
    forms::setEnterMovesFocus(true);
    forms::setBrowseSynchronized(false);

    // 10. Index files opened from now on are locked by the second layout.
    store::setLockLayout(2);

    // 12. A screen narrower than 1024 pixels gets a warning.
    if (forms::primaryScreenSize().width < 1024) {
        ERRO(QStringLiteral(
            "A Configuração de Vídeo do Computador está abaixo da configuração ideal que é de 1024 por 768. "
            "O "
            "Sistema pode ser executado nesta configuração porém podem ocorrer distorções visuais que "
            "dificultarão o uso do sistema."));
    }

    // 13-14.
    setPageSizes();
    return true;
}

void FECHAGERAL() {
    for (int slot = 1; slot <= kErasedSlots; ++slot) {
        const QString& path = W_ARQUIV(slot);
        if (!path.isEmpty() && QFile::exists(path)) {
            QFile::remove(path);  // a file that cannot be erased stays, without a message
        }
    }

    const QString stamp = platform::joinPath(platform::userFolders().documents(), EXIT_STAMP_FILE);
    const QString existing = platform::findExisting(stamp);
    platform::IniFile ini;
    // A file that is there but cannot be written is refused as one that cannot be created.
    if (!ini.open(existing.isEmpty() ? stamp : existing) || ini.isReadOnly()) {
        forms::MessageRequest box;
        box.title = QStringLiteral("Informação");
        box.text = QStringLiteral("Error opening a file INI. DOS ERROR: ") +
                   QString::number(platform::dosErrorCode(ini.error(), true));
        box.icon = forms::MsgIcon::Information;
        forms::showMessage(box);
        return;
    }
    const QDateTime now = platform::clock().now();
    ini.write(kStampSection, {{QStringLiteral("Usuario"), userCodeText(CODIUSU)},
                              {QStringLiteral("Datasaida"), platform::formatDate(now.date())},
                              {QStringLiteral("Horasaida"), now.time().toString(QStringLiteral("HH:mm"))}});
    ini.close();
}

bool WN_FINALIZAB() {
    ERRO(QStringLiteral(
        "Foram detectados processos que causam instabilidade no sistema. Por favor use o botão de "
        "fechamento da janela no canto superior direito \"X\"."));
    return false;
}

void LIMPAMEMORIARAM() {}

}  // namespace funcoes

#include "environment/ambiente.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <QUrl>
#include <cerrno>

#include "forms/data_browse.h"
#include "forms/message_box.h"
#include "forms/release_all.h"
#include "forms/session.h"
#include "forms/text_box.h"
#include "globals/globals.h"
#include "platform/blanks.h"
#include "platform/date_rules.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "store/types.h"

namespace environment {

namespace {

QString g_helpFile;

void information(const QString& title, const QString& text, forms::MsgIcon icon) {
    forms::MessageRequest box;
    box.title = title;
    box.text = text;
    box.icon = icon;
    box.buttons = forms::MsgButtons::Ok;
    forms::showMessage(box);
}

void registerHelpFile() {
    g_helpFile.clear();
    const QString path = platform::findExisting(platform::joinPath(platform::trimBlanks(C_GERAL), HELP_FILE));
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        information(QStringLiteral("Alert"),
                    QStringLiteral("Error opening of help file. Error: ") +
                        QStringLiteral("%1").arg(error, 2, 10, QLatin1Char(' ')),
                    forms::MsgIcon::Exclamation);
        return;
    }
    g_helpFile = path;
}

}  // namespace

QString settingsPath() {
    const QString path = platform::joinPath(C_GERAL, SETTINGS_FILE);
    const QString existing = platform::findExisting(path);
    return existing.isEmpty() ? path : existing;
}

bool openSettings(platform::IniFile& ini) {
    if (ini.open(settingsPath())) {
        return true;
    }
    information(QStringLiteral("Informação"),
                QStringLiteral("Error opening a file INI. DOS ERROR: ") + QString::number(ini.error()),
                forms::MsgIcon::Information);
    return false;
}

QString helpFile() {
    return g_helpFile;
}

bool showHelp() {
    if (g_helpFile.isEmpty()) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(g_helpFile));
}

bool AMBIENTE() {
    // 1-2. Program-wide title and lists.
    C_ABREVPROG = QStringLiteral("Agenda");
    VETAGENDA = {QStringLiteral("Agendamento"), QStringLiteral("Ligação")};
    VETSITUACAO = {QStringLiteral("Aberto"), QStringLiteral("Concluído")};
    VETORCEP.clear();

    // 3-4. Portuguese texts (Qt's own dialogs) and the default font.
    forms::usePortugueseTexts();
    QApplication::setFont(QFont(QStringLiteral("Arial"), 10));

    // 5. One copy per executable and user.
    if (!forms::refuseSecondCopy()) {
        return false;
    }

    // 6-7. Enter moves the focus on; browses move their work area; two-digit years fall between 1945
    // and 2044 (dates are always shown and typed dd/mm/yyyy, platform/date_rules.h); deleted records
    // hidden.
    forms::setEnterMovesFocus(true);
    forms::setBrowseSynchronized(true);
    platform::setDateEpoch(1945);
    store::setDeletedHidden(true);

    // 8. Text variables.
    C_EMPRESA.clear();
    C_DADOS.clear();
    C_GERAL.clear();
    C_BASE.clear();
    W_ARQUIV1.clear();

    // 9. Screen.
    const platform::ScreenSize screen = forms::primaryScreenSize();
    LJANELA = screen.width;
    AJANELA = screen.height - 20;

    // 10. Start-up folder.
    C_GERAL = QDir::currentPath();

    // 11. First run: the defaults go into a new settings file.
    if (!platform::existsNoCase(settingsPath())) {
        C_EMPRESA = DEFAULT_EMPRESA;
        C_DADOS = platform::joinPath(C_GERAL, QStringLiteral("ARQUIVO"));
        platform::IniFile ini;
        if (openSettings(ini)) {
            ini.write(SETTINGS_SECTION, KEY_EMPRESA, C_EMPRESA);
            ini.write(SETTINGS_SECTION, KEY_DADOS, C_DADOS);
        }
    }

    // 12. The settings as stored; a missing key stays empty for this run.
    platform::IniFile ini;
    openSettings(ini);
    C_EMPRESA = ini.read(SETTINGS_SECTION, KEY_EMPRESA);
    C_DADOS = ini.read(SETTINGS_SECTION, KEY_DADOS);

    // 13. Optional help file.
    registerHelpFile();
    return true;
}

}  // namespace environment

#include "environment/configagenda.h"

#include <QFont>
#include <QIcon>
#include <QLabel>

#include "environment/ambiente.h"
#include "environment/data_files.h"
#include "forms/form_registry.h"
#include "forms/modal_window.h"
#include "forms/release_all.h"
#include "forms/text_box.h"
#include "forms/tool_bar.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/ini_file.h"
#include "store/workspace.h"

namespace environment {

namespace {

const QString kWindow = QStringLiteral("janelaconfigagenda");
constexpr int kLabelWidth = 100;
constexpr int kRowHeight = 22;

QLabel* addLabel(QWidget* w, const char* name, const QString& text, int row) {
    auto* label = new QLabel(text, w);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(10, row, kLabelWidth, kRowHeight);
    return label;
}

forms::TextBox* addBox(QWidget* w, const char* name, const QString& value, int row, int width, int maxLength,
                       forms::CaseForcing forcing) {
    auto* box = new forms::TextBox(w);
    box->setObjectName(QString::fromLatin1(name));
    box->setCaseForcing(forcing);
    box->setMaxLength(maxLength);
    box->setText(value);
    box->setGeometry(10 + kLabelWidth + 10, row, width, kRowHeight);
    return box;
}

void build(QDialog* w) {
    auto* bar = new forms::ToolBar(w);
    bar->setObjectName(QStringLiteral("barraconfigagenda"));
    forms::ToolButton* back = bar->addButton(
        QStringLiteral("botaosaida"), QStringLiteral("&Retorna"), QIcon(QStringLiteral(":/BMPRETORNA")),
        [] { WN_FECHACONFIGAGENDA(); }, true);
    back->setFont(QFont(QStringLiteral("Arial"), 10));
    back->setFixedSize(65, 45);
    bar->setGeometry(0, w->height() - bar->height(), w->width(), bar->height());

    const int firstRow = 30;
    const int secondRow = firstRow + kRowHeight + 10;
    addLabel(w, "lbempresa", QStringLiteral("Empresa"), firstRow);
    addLabel(w, "lbbancodedados", QStringLiteral("Banco de Dados"), secondRow);
    forms::TextBox* company = addBox(w, "txempresa", C_EMPRESA, firstRow, 400, 50, forms::CaseForcing::Upper);
    // The folder keeps its case: paths here tell capitals from small letters. It is cut at the
    // window's edge so that the whole box stays inside the window.
    addBox(w, "txbancodedados", C_DADOS, secondRow, w->width() - (10 + kLabelWidth + 10) - 10, 100,
           forms::CaseForcing::None);
    company->setFocus();
}

QString boxText(const char* name) {
    const auto* box = forms::control<forms::TextBox>(kWindow, QString::fromLatin1(name));
    return box != nullptr ? box->text().trimmed() : QString();
}

enum class Saved { Yes, No, FileDamaged };

// Both keys in one write: the file holds both new values or neither, unless a rewrite in place
// failed and could not put the old text back.
Saved saveSettings(const QString& company, const QString& folder) {
    platform::IniFile ini;
    if (ini.open(settingsPath()) &&
        ini.write(SETTINGS_SECTION, {{KEY_EMPRESA, company}, {KEY_DADOS, folder}})) {
        return Saved::Yes;
    }
    return ini.damaged() ? Saved::FileDamaged : Saved::No;
}

QString notSavedText(Saved saved) {
    if (saved == Saved::FileDamaged) {
        // The lines the program ran with, for the person to put back.
        return QStringLiteral(
                   "Não foi possível gravar as configurações no arquivo \"%1\" nem restaurar o "
                   "que ele continha: o arquivo pode ter ficado incompleto. Antes de reiniciar o "
                   "Sistema, confira nele as linhas\r\n%2=%3\r\n%4=%5\r\nO Sistema será fechado.")
            .arg(settingsPath(), KEY_EMPRESA, C_EMPRESA, KEY_DADOS, C_DADOS);
    }
    return QStringLiteral(
               "Não foi possível gravar as configurações no arquivo \"%1\". "
               "As novas configurações não foram gravadas. O Sistema será fechado.")
        .arg(settingsPath());
}

}  // namespace

void WN_CONFIGAGENDA() {
    if (QWidget* open = forms::findWindow(kWindow)) {
        forms::bringToFront(open);
        return;
    }
    auto* w = new forms::ModalWindow(false, forms::mainWindow());
    forms::prepareModalWindow(w, kWindow, QStringLiteral("Configuração da Agenda"), 600, 500, false);
    build(w);
    forms::runModalWindow(w);
}

void WN_FECHACONFIGAGENDA() {
    if (!forms::windowExists(kWindow)) {
        return;
    }
    QString company = boxText("txempresa");
    if (company.isEmpty()) {
        company = QStringLiteral("EMPRESA PADRAO");
    }
    QString folder = boxText("txbancodedados");
    if (folder.isEmpty()) {
        folder = defaultDataFolder();
    }
    // Saved or not, the program ends: the window has no other way out. A file that cannot be
    // written keeps its old values, and the person is told so instead of the restart message.
    const Saved saved = saveSettings(company, folder);
    store::workspace().closeAll();
    if (saved == Saved::Yes) {
        C_EMPRESA = company;
        C_DADOS = folder;
        funcoes::ERRO(QStringLiteral(
            "O Sistema será fechado e deve ser reiniciado para assumir as novas configurações."));
    } else {
        funcoes::ERRO(notSavedText(saved));
    }
    forms::releaseAllWindows();
}

}  // namespace environment

#include "funcoes/versao.h"

#include <QDir>
#include <QFile>

#include "funcoes/globais.h"
#include "funcoes/msgbox.h"
#include "platform/blanks.h"
#include "platform/desktop_open.h"
#include "platform/paths.h"
#include "store/workspace.h"

namespace funcoes {

namespace {

const std::string kAlias = "arqversao";

// The installed version: the first record's, or 1 written into an empty table under the record lock.
long long installedVersion(store::WorkArea& area) {
    area.goTop();
    if (!area.eof()) {
        return area.getN("versao");
    }
    // The new record comes locked; while its lock cannot be had, nothing is appended.
    while (!area.append()) {
        ERROREDE(QStringLiteral("Controle de Versão"));
    }
    area.putN("versao", 1);
    area.commit();
    area.unlock();
    return 1;
}

}  // namespace

bool WN_TESTAVERSAO(const QString& folder) {
    QString table = platform::joinPath(platform::trimBlanks(folder), VERSION_TABLE);
    const QString existing = platform::findExisting(table);
    if (!existing.isEmpty()) {
        table = existing;
    }
    const QString updater = platform::joinPath(QDir::currentPath(), UPDATER);
    const std::string path = QFile::encodeName(table).toStdString();

    // A missing folder or a damaged file is a table that cannot be opened, as one held elsewhere.
    store::WorkArea* area = nullptr;
    try {
        if (existing.isEmpty()) {
            // Another workstation may create it first: its table is kept.
            store::createTable(path, {{"versao", store::FieldType::Numeric, 10, 0}}, true);
        }
        area = store::workspace().use(kAlias, path, store::OpenMode::Shared);
    } catch (const store::StoreError&) {
        area = nullptr;
    }
    if (area == nullptr) {
        ERRO(QStringLiteral("Não foi possível abrir o arquivo de Controle de Versão."));
        return false;
    }
    long long installed = 0;
    try {
        installed = installedVersion(*area);
    } catch (...) {
        store::workspace().close(kAlias);
        throw;
    }
    store::workspace().close(kAlias);

    if (!C_VERSAO || static_cast<double>(installed) != *C_VERSAO) {
        if (C_VERSAO) {
            platform::desktopOpener().open(updater);
        }
        return false;
    }
    return true;
}

}  // namespace funcoes

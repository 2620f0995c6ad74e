/*
 * Opens and closes the program's five work areas. ABRE_ARQ checks the data folder, opens agenda,
 * creates the temporary table and then lets openRest open auxilia and the other shared tables. The
 * global W_ARQUIV1 carries the temporary file's name from its creation to dropTemporaryTable,
 * which erases it when a later step fails or throws.
 */
#include "environment/abre_arq.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

#include "environment/ambiente.h"
#include "environment/data_files.h"
#include "environment/table_layouts.h"
#include "funcoes/msgbox.h"
#include "funcoes/un_geraux.h"
#include "globals/globals.h"
#include "platform/clock.h"
#include "store/workspace.h"

namespace environment {

namespace {

constexpr int kMaxTemporaryNames = 999;

// Gives a reference to the one stored source, so that ScopedTemporaryNames can swap it in place;
// while it is empty, UN_GERAUX supplies the names.
std::function<QString()>& nameSource() {
    static std::function<QString()> source;
    return source;
}

// The result is false in every case, so a caller can report and leave in one return statement.
bool fail(const char* text) {
    funcoes::ERRO(QString::fromUtf8(text));
    return false;
}

// Opens a shared table of the data folder under its alias, building each missing index file,
// and leaves its indexes open as orders 1, 2, ... with order 1 active.
store::WorkArea* openShared(const char* alias) {
    const SharedTable& table = sharedTable(alias);
    const QString path = dataFilePath(QString::fromLatin1(table.file));
    store::WorkArea* area = store::workspace().use(table.alias, storePath(path), store::OpenMode::Shared);
    if (area == nullptr || !area->isOpen()) {
        return nullptr;
    }
    std::vector<std::string> indexes;
    for (const IndexFile& index : table.indexes) {
        const QString indexPath = dataFilePath(QString::fromLatin1(index.file));
        if (!QFileInfo::exists(indexPath)) {
            area->createIndex(storePath(indexPath), index.key);
        }
        // The position in this list gives the order number, so the sequence of table.indexes
        // decides which index becomes order 1.
        indexes.push_back(storePath(indexPath));
    }
    area->setIndex(indexes);
    area->setOrder(1);
    return area;
}

// Creates this copy's search table under a fresh name; a name another process takes between
// the choice and the creation is passed over for the next one.
void createTemporaryTable() {
    for (int attempt = 0; attempt < kMaxTemporaryNames; ++attempt) {
        const QString name = nameSource() ? nameSource()() : funcoes::UN_GERAUX(QStringLiteral("ag"));
        if (name.isEmpty()) {
            // A source without a name to give ends the attempts at once and leads to the exception
            // below.
            break;
        }
        if (store::createTable(storePath(name), auxiliaFields(), true)) {
            // Set only after the file has been created, so that dropTemporaryTable does not erase
            // a file that another process made under a name tried here.
            W_ARQUIV1 = name;
            return;
        }
    }
    throw store::StoreError("auxilia", "no private temporary file could be created");
}

void dataFolderMissing() {
    const QString settings = settingsPath();
    funcoes::ERRO(
        QStringLiteral("A pasta de dados \"%1\" não foi encontrada.\r\n"
                       "Verifique se ela está acessível ou corrija a chave Bancodedados do arquivo \"%2\".")
            .arg(dataFolder(), settings));
}

bool openRest();

}  // namespace

// Installs the new source and keeps the old one in a single step; nested scopes must end in
// reverse order to restore the right source.
ScopedTemporaryNames::ScopedTemporaryNames(std::function<QString()> source)
    : m_previous(std::exchange(nameSource(), std::move(source))) {}

ScopedTemporaryNames::~ScopedTemporaryNames() {
    nameSource() = std::move(m_previous);
}

// The table is closed before its file is removed. Clearing the name makes a second call leave the
// disk alone.
void dropTemporaryTable() {
    if (store::workspace().find("auxilia") != nullptr) {
        store::workspace().close("auxilia");
    }
    if (!W_ARQUIV1.isEmpty()) {
        QFile::remove(W_ARQUIV1);
        W_ARQUIV1.clear();
    }
}

bool ABRE_ARQ() {
    if (!dataFolderExists()) {
        dataFolderMissing();
        return false;
    }

    store::WorkArea* agenda = openShared("agenda");
    if (agenda == nullptr) {
        return fail("Não foi possível abrir o arquivo de Agenda.");
    }
    agenda->goTop();

    // Outside the try block because it throws only when it has created no file, so there is
    // nothing new to erase.
    createTemporaryTable();
    bool opened = false;
    try {
        opened = openRest();
    } catch (...) {
        // Erases the temporary file before the exception goes on to the caller, the same cleanup
        // as for a plain false below.
        dropTemporaryTable();
        throw;
    }
    if (!opened) {
        dropTemporaryTable();
    }
    return opened;
}

namespace {

bool openRest() {
    store::WorkArea* auxilia =
        store::workspace().use("auxilia", storePath(W_ARQUIV1), store::OpenMode::Exclusive);
    if (auxilia == nullptr || !auxilia->isOpen()) {
        return fail("Não foi possível abrir o arquivo Auxiliar de Agenda.");
    }
    auxilia->lockFile();

    store::WorkArea* recado = openShared("recado");
    if (recado == nullptr) {
        return fail("Não foi possível abrir o arquivo de Recados.");
    }
    recado->goTop();

    store::WorkArea* recadoen = openShared("recadoen");
    if (recadoen == nullptr) {
        return fail("Não foi possível abrir o arquivo de Recados Entregues.");
    }
    recadoen->goTop();

    store::WorkArea* agendar = openShared("agendar");
    if (agendar == nullptr) {
        return fail("Não foi possível abrir o arquivo de Agendamentos e Ligações.");
    }
    // Year first and zero-padded, so text order equals date order: 5 March 2024 becomes
    // "20240305".
    const QByteArray today = platform::clock().today().toString(QStringLiteral("yyyyMMdd")).toLatin1();
    agendar->seek(std::string_view(today.constData(), static_cast<std::size_t>(today.size())), true);
    if (agendar->eof()) {
        // When the seek ends past the last record, the position moves back one, so the table does
        // not stay at end of file if it has records.
        agendar->skip(-1);
    }
    return true;
}

}  // namespace

// Leaves W_ARQUIV1 as it is, so dropTemporaryTable can still erase the temporary file afterwards.
bool FECHA_ARQ() {
    for (const char* alias : {"agenda", "auxilia", "recado", "recadoen", "agendar"}) {
        store::workspace().close(alias);
    }
    return true;
}

}  // namespace environment

#include "environment/reorganize_tables.h"

#include <QFile>

#include "environment/data_files.h"
#include "globals/globals.h"
#include "platform/paths.h"
#include "store/workspace.h"

namespace environment {

namespace {

// A file of C_BASE, found as dataFilePath finds those of the data folder.
QString baseFilePath(const char* fileName) {
    const QString path = platform::joinPath(C_BASE.trimmed(), QString::fromLatin1(fileName));
    const QString existing = platform::findExisting(path);
    return existing.isEmpty() ? path : existing;
}

}  // namespace

const std::vector<ReorganizedTable>& reorganizedTables() {
    static const std::vector<ReorganizedTable> tables{
        {"agenda", "Agenda.DBF"}, {"recado", "Recado.DBF"}, {"recadoen", "Recadoen.DBF"}};
    return tables;
}

ReorganizeOutcome reorganizeTable(const char* alias, bool pack, const std::function<void()>& between) {
    const SharedTable& table = sharedTable(alias);
    const QString path = baseFilePath(table.file);
    if (!QFile::exists(path)) {
        return ReorganizeOutcome::Missing;
    }
    store::WorkArea* area = store::workspace().use(table.alias, storePath(path), store::OpenMode::Exclusive);
    if (area == nullptr || !area->isOpen()) {
        store::workspace().close(table.alias);
        return ReorganizeOutcome::InUse;
    }
    const IndexFile& index = table.indexes.front();
    const QString indexPath = baseFilePath(index.file);
    if (pack) {
        // The old index would point at the old record numbers: without it a pack cut short
        // leaves an index to build at the next start, never a wrong one.
        QFile::remove(indexPath);
        area->pack(between);
        area->commit();
    }
    area->createIndex(storePath(indexPath), index.key, between);
    return ReorganizeOutcome::Done;
}

}  // namespace environment

#include "environment/cria_arq.h"

#include <QDir>
#include <QFileInfo>

#include "environment/data_files.h"
#include "environment/table_layouts.h"
#include "platform/paths.h"
#include "store/types.h"

namespace environment {

void CRIA_ARQ() {
    // The default folder of the first start is made here; a configured folder that is missing
    // (an unmounted share, say) is left for ABRE_ARQ to report.
    const QString folder = dataFolder();
    if (!folder.isEmpty() && !platform::existsNoCase(folder)) {
        if (QDir::cleanPath(folder) != QDir::cleanPath(defaultDataFolder())) {
            return;
        }
        QDir().mkpath(folder);
    }
    if (!dataFolderExists()) {
        return;
    }
    for (const SharedTable& table : sharedTables()) {
        const QString path = dataFilePath(QString::fromLatin1(table.file));
        if (!QFileInfo::exists(path)) {
            store::createTable(storePath(path), table.fields);
        }
    }
}

}  // namespace environment

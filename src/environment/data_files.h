#pragma once

#include <QString>
#include <string>

// Files of the data folder.
namespace environment {

// C_DADOS without surrounding blanks.
QString dataFolder();

// The path of a file of the data folder: an existing file that matches the name without regard
// to case, otherwise the folder, a separator and the name as given.
QString dataFilePath(const QString& fileName);

// The data folder exists (an empty setting names the root folder).
bool dataFolderExists();

// The default data folder of the first start: the start-up folder and "ARQUIVO".
QString defaultDataFolder();

// A path as the store takes it (bytes of the file system).
std::string storePath(const QString& path);

}  // namespace environment

#pragma once

#include <QString>

namespace platform {

// folder + "/" + name, without doubling the separator when folder already ends in one.
QString joinPath(const QString& folder, const QString& name);

// The path of an existing file or folder that matches path without regard to case, component by
// component (the exact spelling wins); an empty text when there is none.
QString findExisting(const QString& path);
bool existsNoCase(const QString& path);

// The running executable's full path and its folder.
QString executablePath();
QString executableFolder();

}  // namespace platform

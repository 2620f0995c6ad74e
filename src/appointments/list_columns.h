#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "forms/data_browse.h"

namespace appointments {

// The entry of a 1-based lookup list (VETAGENDA, VETSITUACAO) for a stored number: 0 shows the first
// entry; a number outside the list (a damaged table) shows as the number itself.
QString listEntry(const QStringList& list, long long number);

// The ten columns of the appointments list, read from the current record of "agendar".
std::vector<forms::BrowseColumn> listColumns();

// A concluded appointment's row is white, every other row light yellow; black text.
forms::RowColors rowColors();

}  // namespace appointments

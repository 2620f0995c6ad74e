#pragma once

#include <QString>

namespace store {
class WorkArea;
}

namespace contacts {

// Moves "agenda" to the contact highlighted in the main browse and locks it for a window that
// shows it. Refuses with an information box when no contact is highlighted (emptyText) or its
// lock cannot be had (refusalText); also when another workstation deleted it after the browse
// was last refreshed, in which case the lock is released and the browse refreshed.
bool lockHighlightedContact(store::WorkArea& agenda, const QString& emptyText, const QString& refusalText);

}  // namespace contacts

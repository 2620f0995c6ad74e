#pragma once

#include <QString>

namespace store {
class WorkArea;
}

namespace contacts {

// Moves "agenda" to the contact highlighted in the main browse and locks it for a window that
// shows it. Refuses with an information box when no contact is highlighted (emptyText) or its
// lock cannot be had (refusalText). One that another workstation deleted after the browse was
// last refreshed is no contact either: emptyText, no lock kept, the browse refreshed onto a
// contact that is there.
bool lockHighlightedContact(store::WorkArea& agenda, const QString& emptyText, const QString& refusalText);

}  // namespace contacts

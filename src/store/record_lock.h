#pragma once

#include "store/work_area.h"

namespace store {

enum class RecordLock {
    Taken,  // the current record is locked and was read again under the lock
    Held,   // another workstation holds it
    Gone,   // end of table, or marked deleted since it was read; the area's locks are let go
};

// One attempt at the lock of the area's current record for a change. The record is read again
// under the lock, so that one another workstation deleted since it was read is found out.
RecordLock lockLiveRecord(WorkArea& area);

}  // namespace store

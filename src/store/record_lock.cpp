/*
 * Tries once to lock the current record, then refreshes before testing for deletion; both Gone
 * paths unlock the area first.
 */
#include "store/record_lock.h"

namespace store {

RecordLock lockLiveRecord(WorkArea& area) {
    if (area.eof()) {
        area.unlock();
        return RecordLock::Gone;
    }
    if (!area.lockRecord()) {
        return RecordLock::Held;
    }
    area.refresh();
    if (area.deleted()) {
        area.unlock();
        return RecordLock::Gone;
    }
    return RecordLock::Taken;
}

}  // namespace store

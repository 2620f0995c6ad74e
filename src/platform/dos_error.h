#pragma once

namespace platform {

// The DOS/Windows error code of a system error number (errno), as xBase programs report file
// errors: 2 file not found, 3 path not found, 4 too many open files, 5 access denied, 8 out of
// memory, 15 invalid drive, 19 write-protected, 21 drive not ready, 29 write fault, 30 read fault,
// 32 sharing violation, 33 lock violation; a few others by their Windows numbers; 0 for 0. When a
// file was being created, a missing name is a missing folder (3).
int dosErrorCode(int systemError, bool creating = false);

}  // namespace platform

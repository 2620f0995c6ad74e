/*
 * Maps errno values to DOS error numbers with one stateless switch, grouping the system errors
 * that share a DOS meaning and giving the rest a general device failure.
 */
#include "platform/dos_error.h"

#include <cerrno>

namespace platform {

int dosErrorCode(int systemError, bool creating) {
    switch (systemError) {
        case 0:
            return 0;
        case ENOENT:
            // Opening an absent file gives 2; when creating, the name is expected to be absent, so
            // ENOENT must come from a folder in the path and gives 3.
            return creating ? 3 : 2;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EISDIR:
            return 5;
        case ENOMEM:
            return 8;
        case ENODEV:
        case ENXIO:
            return 15;
        case EROFS:
            return 19;
        case ENOMEDIUM:
            return 21;
        case EIO:
            return 29;
        case EBUSY:
        case ETXTBSY:
        // A lost or unreachable network share is reported like a file in use.
        case ESTALE:
        case ENETDOWN:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case EHOSTDOWN:
        case ECONNRESET:
        case ECONNREFUSED:
        case ETIMEDOUT:
            return 32;
        case EAGAIN:
        case EDEADLK:
        case ENOLCK:
            return 33;
        case EEXIST:
            return 80;  // file exists
        case EINVAL:
            return 87;  // invalid parameter
        case ENOSPC:
        case EDQUOT:
            return 112;  // disk full
        default:
            return 31;  // device not functioning
    }
}

}  // namespace platform

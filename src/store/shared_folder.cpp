#include "store/shared_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string_view>
#include <vector>

namespace store {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool digits(std::string_view& rest) {
    std::size_t n = 0;
    while (n < rest.size() && std::isdigit(static_cast<unsigned char>(rest[n])))
        ++n;
    rest.remove_prefix(n);
    return n > 0;
}

bool word(std::string_view& rest, std::string_view w) {
    if (!rest.starts_with(w))
        return false;
    rest.remove_prefix(w.size());
    return true;
}

// The name of a file written aside for `path`.
bool isAsideOf(const std::string& path, const std::string& name) {
    std::string_view rest = name;
    const std::string own = nameOf(path) + ".";
    if (!word(rest, own))
        return false;
    return digits(rest) && word(rest, ".") && digits(rest) && word(rest, ".tmp") && rest.empty();
}

}  // namespace

void removeAbandonedAside(const std::string& path) {
    const std::string folder = folderOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (isAsideOf(path, entry->d_name))
            found.emplace_back(folder + "/" + entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& aside : found) {
        const int fd = ::open(aside.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // Still the file of that name once its lock is ours: its writer is gone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::lstat(aside.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(aside.c_str());
        ::close(fd);
    }
}

}  // namespace store

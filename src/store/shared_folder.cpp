/*
 * Gives files in a shared folder a mode and group, clears leftover aside files and turns
 * permission refusals into worded errors. settleMode picks its model in order: the file being
 * replaced, the tables beside it, then the folder, and applies the result through the open
 * descriptor. removeAbandonedAside tells a leftover from a file in use by trying its flock.
 * failWhenRefused reads errno, so it has to run right after the failing operation. The functions
 * share no state, only the path helpers folderOf and nameOf.
 */
#include "store/shared_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "store/os_file.h"
#include "store/types.h"
#include "store/warnings.h"

namespace store {

namespace {

constexpr mode_t kPermissionBits = 0777;

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string octal(mode_t mode) {
    // The mask leaves at most 0777, so the text is four digits and a terminator: 0664 gives
    // "0664".
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & kPermissionBits));
    return text;
}

std::string groupName(gid_t gid) {
    std::vector<char> buf(4096);
    group g{};
    group* found = nullptr;
    // An unknown group is not an error for getgrgid_r: it returns 0 and leaves found null, so both
    // are tested. The name lies in buf and is copied into the result before buf goes.
    if (::getgrgid_r(gid, &g, buf.data(), buf.size(), &found) == 0 && found != nullptr)
        return found->gr_name;
    return std::to_string(gid);
}

std::string accountName() {
    // The effective id, since that is the one file permissions are checked against.
    const uid_t uid = ::geteuid();
    std::vector<char> buf(4096);
    passwd p{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &p, buf.data(), buf.size(), &found) == 0 && found != nullptr)
        return found->pw_name;
    return std::to_string(uid);
}

bool endsWithDbf(std::string_view name) {
    if (name.size() < 4)
        return false;
    const std::string_view end = name.substr(name.size() - 4);
    // The casts matter: tolower on a negative char, such as an accented letter, is undefined.
    return end[0] == '.' && std::tolower(static_cast<unsigned char>(end[1])) == 'd' &&
           std::tolower(static_cast<unsigned char>(end[2])) == 'b' &&
           std::tolower(static_cast<unsigned char>(end[3])) == 'f';
}

// What the tables of a folder (other than the file `self`) have: the permission bits they grant
// between them, and their group when they all have one.
struct Tables {
    bool found = false;
    mode_t mode = 0;
    bool oneGroup = true;
    gid_t group = 0;
};

Tables tablesBeside(const std::string& folder, const struct stat& self) {
    Tables t;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return t;
    while (const dirent* entry = ::readdir(dir)) {
        if (!endsWithDbf(entry->d_name))
            continue;
        struct stat st {};
        if (::stat((folder + "/" + entry->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Compared by device and inode, not by name: a table just made at the target would
        // otherwise serve as its own model.
        if (st.st_dev == self.st_dev && st.st_ino == self.st_ino)
            continue;
        // The first table passes because found is still false. With groups 100, 100, 200 the third
        // comparison fails and oneGroup stays false; group then holds just the last one seen and
        // must not be used.
        t.oneGroup = t.oneGroup && (!t.found || t.group == st.st_gid);
        t.group = st.st_gid;
        // A union: tables with 0640 and 0604 give 0644.
        t.mode |= st.st_mode & kPermissionBits;
        t.found = true;
    }
    ::closedir(dir);
    return t;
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
    // Each call eats its part from the front of rest, so the order is the pattern itself. For
    // "a.dbf", the name "a.dbf.123.4.tmp" leaves "123.4.tmp", ".4.tmp", "4.tmp", ".tmp" and then
    // nothing; a further suffix leaves rest non-empty and is refused.
    return digits(rest) && word(rest, ".") && digits(rest) && word(rest, ".tmp") && rest.empty();
}

}  // namespace

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // For "/a.dbf" the part before the slash is empty, so the root is named outright.
    return slash == 0 ? "/" : path.substr(0, slash);
}

void settleMode(const OsFile& file, const std::string& target) {
    struct stat own {};
    if (::fstat(file.fd(), &own) != 0)
        return;
    // Starting from the file's own values means that when no model is found below, neither fchown
    // nor fchmod is called.
    mode_t want = own.st_mode & kPermissionBits;
    gid_t group = own.st_gid;
    struct stat replaced {};
    if (::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
        !(replaced.st_dev == own.st_dev && replaced.st_ino == own.st_ino)) {
        want = replaced.st_mode & kPermissionBits;
        group = replaced.st_gid;
    } else if (own.st_uid != ::geteuid()) {
        return;  // made by another account at the same moment: its maker settles it
    } else if (const Tables tables = tablesBeside(folderOf(target), own); tables.found) {
        want = tables.mode;
        // Tables of differing groups give no model, so the file keeps the group it was made with.
        if (tables.oneGroup)
            group = tables.group;
    } else if (struct stat folder{};
               ::stat(folderOf(target).c_str(), &folder) == 0 && (folder.st_mode & S_IWGRP) != 0) {
        // Adds to the file's own bits: 0600 becomes 0660, 0644 becomes 0664.
        want |= S_IRGRP | S_IWGRP;
    }
    // The group first: a change of group may clear bits that the mode then sets.
    if (group != own.st_gid && ::fchown(file.fd(), static_cast<uid_t>(-1), group) != 0)
        warn(target + ": não foi possível passar o arquivo ao grupo \"" + groupName(group) +
             "\": " + std::strerror(errno));
    if (want != (own.st_mode & kPermissionBits) && ::fchmod(file.fd(), want) != 0)
        warn(target + ": não foi possível dar ao arquivo as permissões " + octal(want) + ": " +
             std::strerror(errno));
}

void removeAbandonedAside(const std::string& path) {
    const std::string folder = folderOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    // Names are gathered first and removed after, so the folder does not change while readdir
    // walks it.
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (isAsideOf(path, entry->d_name))
            found.emplace_back(folder + "/" + entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& aside : found) {
        // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO of such a
        // name from blocking the call.
        const int fd = ::open(aside.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Between the open and the lock the writer may have renamed its file and another may have
        // taken the name. unlink works by name, so the locked file and the named one are compared
        // first.
        struct stat held {};
        struct stat named {};
        // Still the file of that name once its lock is ours: its writer is gone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::lstat(aside.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(aside.c_str());
        ::close(fd);
    }
}

void failWhenRefused(const std::string& path, const std::string& what) {
    // Saved at once, because the calls below may overwrite errno.
    const int err = errno;
    if (err != EACCES && err != EPERM)
        return;
    const std::string account = "a conta \"" + accountName() + "\"";
    // A refused create with the file already there is a matter of the file's permissions; without
    // it, the next test blames the folder.
    if (what == "cannot open" || what == "cannot write" || what == "cannot truncate" ||
        (what == "cannot create" && ::access(path.c_str(), F_OK) == 0))
        throw StoreError(path, "as permissões do arquivo não permitem que " + account + " grave nele");
    if (what == "cannot create" || what == "cannot create a file beside it")
        throw StoreError(path, "as permissões da pasta " + folderOf(path) + " não permitem que " + account +
                                   " crie arquivos nela");
    if (what == "cannot replace")
        throw StoreError(path, "as permissões da pasta " + folderOf(path) + " não permitem que " + account +
                                   " substitua este arquivo");
    // Reached for an unlisted `what`: the caller finds errno as it was and can still report it.
    errno = err;
}

}  // namespace store

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace tallowbrindsey::platform {

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of links ends at (the path itself when it is no link).
// The end need not exist: a dangling link gets its target made.
std::optional<std::string> FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t size = ::readlink(path.c_str(), target, sizeof target);
        if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target) return std::nullopt;
        std::string next(target, static_cast<std::size_t>(size));
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    errno = ELOOP;
    return std::nullopt;
}

// A name no other writer picks at the same moment: the process, a counter
// and the clock, spelt in letters and digits.
std::string TempName() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                         counter.fetch_add(1, std::memory_order_relaxed) * 0xBF58476D1CE4E5B9ull ^
                         static_cast<std::uint64_t>(
                             std::chrono::steady_clock::now().time_since_epoch().count());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ".tb";
    for (int i = 0; i < 8; ++i) {
        seed ^= seed >> 31;
        seed *= 0x94D049BB133111EBull;
        name += kLetters[seed % (sizeof kLetters - 1)];
    }
    return name;
}

FileIdentity IdentityFrom(const struct stat& status) {
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
                        static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

bool WriteAll(int fd, std::string_view content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view content, Links links,
                         FileIdentity* written) {
    std::string target = path;
    if (links == Links::kFollow) {
        auto followed = FollowLinks(path);
        if (!followed) return false;
        target = std::move(*followed);
    }
    const std::string folder = FolderOf(target);
    struct stat old {};
    const bool replacing = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    // A file that replaces another starts private and takes the old mode
    // before any byte is in it; a new one takes 0666 less the umask from open.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/" + TempName();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    replacing ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    if (replacing) {
        // Root keeps owner and group; others keep the group where they may.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, content) && ::fsync(fd) == 0;
    struct stat now {};
    ok = ok && ::fstat(fd, &now) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        return false;
    }
    // The new name survives a power cut only once the folder is on disk too.
    // The file is in place already, so a folder that cannot be synced is
    // no failure of the write.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    if (written) *written = IdentityFrom(now);
    return true;
}

FileRead ReadFileWithIdentity(const std::string& path) {
    FileRead read;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        read.error = errno;
        read.status = errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
        return read;
    }
    struct stat status {};
    read.status = FileRead::kFailed;
    if (::fstat(fd, &status) != 0) {
        read.error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        read.error = EISDIR;
    } else {
        // Taken before the bytes: a change while reading shows at the next look.
        read.identity = IdentityFrom(status);
        if (status.st_size > 0) read.content.reserve(static_cast<std::size_t>(status.st_size));
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                read.error = errno;
                break;
            }
            if (got == 0) {
                read.status = FileRead::kRead;
                break;
            }
            read.content.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (read.status != FileRead::kRead) read.content.clear();
    return read;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    auto read = ReadFileWithIdentity(path);
    if (read.status != FileRead::kRead) return std::nullopt;
    return std::move(read.content);
}

std::optional<FileIdentity> IdentityOf(const std::string& path, int* error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (error) *error = errno;
        return std::nullopt;
    }
    return IdentityFrom(status);
}

}  // namespace tallowbrindsey::platform

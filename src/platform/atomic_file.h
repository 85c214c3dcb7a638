#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallowbrindsey::platform {

// What tells one state of a file from another: a rename, a rewrite in place
// or a change of size or modification time gives a different identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtime_sec = 0;
    std::int64_t mtime_nsec = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A symbolic link of the file's name: replaced by the new file, or followed
// so that the link stays and its target is replaced in the target's folder.
enum class Links { kReplace, kFollow };

// Replaces the file with `content`: written to a temporary file in the same
// folder, flushed, renamed over the old one, then the folder is flushed. The
// new file keeps the old one's permission bits (and its owner and group
// where the process may set them); a new file is 0666 less the umask. On any
// failure the old file stays as it was and false is returned. `written`, when
// given, receives the identity of the new file.
bool WriteFileAtomically(const std::string& path, std::string_view content,
                         Links links = Links::kReplace, FileIdentity* written = nullptr);

// The whole file, or none when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// A read that tells a missing file from one that cannot be read.
struct FileRead {
    enum Status { kRead, kMissing, kFailed } status = kMissing;
    std::string content;
    FileIdentity identity;  // of the file as read (kRead)
    int error = 0;          // errno (kMissing, kFailed)
};
FileRead ReadFileWithIdentity(const std::string& path);

// The identity of the file now (links followed), or none with errno in
// `error`.
std::optional<FileIdentity> IdentityOf(const std::string& path, int* error = nullptr);

}  // namespace tallowbrindsey::platform

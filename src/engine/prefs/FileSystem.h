#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// The file operations the prefs store needs, one call per step of a durable write, so
/// tests can stop the sequence after any step or make a step fail. A step that fails
/// returns false (or nothing) and leaves `errno` telling why.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    /// The whole file; nothing when it is missing, cannot be read or holds more than `limit`
    /// bytes (errno EFBIG).
    virtual std::optional<std::string> readFile(const std::filesystem::path& p, size_t limit) = 0;
    virtual bool exists(const std::filesystem::path& p) = 0;
    /// The names (not paths) of the entries of `folder`; none when it cannot be read.
    virtual std::vector<std::string> list(const std::filesystem::path& folder) = 0;

    using Handle = int;
    virtual std::optional<Handle> openForWrite(const std::filesystem::path& p) = 0;  ///< truncates
    virtual bool write(Handle h, const std::string& data) = 0;
    virtual bool flush(Handle h) = 0;  ///< to the disk (fsync)
    virtual bool close(Handle h) = 0;
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual bool flushFolder(const std::filesystem::path& folder) = 0;  ///< makes renames durable
    virtual bool remove(const std::filesystem::path& p) = 0;

    /// Takes the lock file `p` (made when missing) for this holder alone until `unlock`, or
    /// the process ends however it ends. Nothing when another holder has it (errno
    /// EWOULDBLOCK) or the file cannot be made.
    virtual std::optional<Handle> lock(const std::filesystem::path& p) = 0;
    virtual void unlock(Handle h) = 0;

    /// The real POSIX file layer.
    static std::shared_ptr<FileSystem> posix();
    /// A fresh, empty layer that lives in memory only (runs that must not touch the disk).
    static std::shared_ptr<FileSystem> memory();
};

}  // namespace engine

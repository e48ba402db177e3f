/*
 * Keeps whole files as strings in a map, behind the same interface as the disk layer. Opening
 * gives a handle that stands for a path, and writes append to the text stored under that path.
 * Failures set errno as the disk layer does, because callers read it to tell a missing file from
 * an oversized one or a lock that is held.
 */
#include <cerrno>
#include <map>

#include "engine/prefs/FileSystem.h"

namespace engine {

namespace {

/// Files as texts by path. Nothing here outlives the run, so flushing has nothing to do.
class MemoryFileSystem final : public FileSystem {
public:
    std::optional<std::string> readFile(const std::filesystem::path& p, size_t limit) override {
        const auto it = files_.find(p);
        if (it == files_.end() || it->second.size() > limit) {
            errno = it == files_.end() ? ENOENT : EFBIG;
            return std::nullopt;
        }
        return it->second;
    }

    bool exists(const std::filesystem::path& p) override { return files_.count(p) != 0; }

    // Only direct children match: for folder "a", "a/b" is listed as "b" and "a/c/d" is left out.
    std::vector<std::string> list(const std::filesystem::path& folder) override {
        std::vector<std::string> names;
        for (const auto& [path, data] : files_)
            if (path.parent_path() == folder) names.push_back(path.filename().string());
        return names;
    }

    std::optional<Handle> openForWrite(const std::filesystem::path& p) override {
        // Indexing creates a missing file and clear empties an existing one, so both cases start
        // from zero bytes.
        files_[p].clear();
        const Handle h = nextHandle_++;
        open_[h] = p;
        return h;
    }

    bool write(Handle h, const std::string& data) override {
        const auto it = open_.find(h);
        if (it == open_.end()) return fail(EBADF);
        files_[it->second] += data;
        return true;
    }

    bool flush(Handle h) override { return open_.count(h) != 0 || fail(EBADF); }

    bool close(Handle h) override { return open_.erase(h) != 0 || fail(EBADF); }

    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        // The text is taken out and the old entry erased before the target is assigned, so an
        // existing target is replaced and renaming a file to itself keeps its contents.
        const auto it = files_.find(from);
        if (it == files_.end()) return fail(ENOENT);
        std::string data = std::move(it->second);
        files_.erase(it);
        files_[to] = std::move(data);
        return true;
    }

    bool flushFolder(const std::filesystem::path&) override { return true; }

    bool remove(const std::filesystem::path& p) override {
        return files_.erase(p) != 0 || fail(ENOENT);
    }

    std::optional<Handle> lock(const std::filesystem::path& p) override {
        // Locks live apart from the files, so a lock path does not show up in exists or list.
        if (locked_.count(p)) {
            errno = EWOULDBLOCK;
            return std::nullopt;
        }
        const Handle h = nextHandle_++;
        locked_[p] = h;
        return h;
    }

    void unlock(Handle h) override {
        std::erase_if(locked_, [&](const auto& entry) { return entry.second == h; });
    }

private:
    static bool fail(int err) {
        errno = err;
        return false;
    }

    std::map<std::filesystem::path, std::string> files_;
    std::map<Handle, std::filesystem::path> open_;
    std::map<std::filesystem::path, Handle> locked_;
    // Shared by open files and locks and never reused, so a stale handle cannot match a newer one.
    Handle nextHandle_ = 1;
};

}  // namespace

std::shared_ptr<FileSystem> FileSystem::memory() { return std::make_shared<MemoryFileSystem>(); }

}  // namespace engine

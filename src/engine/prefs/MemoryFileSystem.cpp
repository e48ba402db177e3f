#include <cerrno>
#include <map>

#include "engine/prefs/FileSystem.h"

namespace engine {

namespace {

/// Files as texts by path. Nothing here outlives the run, so flushing has nothing to do.
class MemoryFileSystem final : public FileSystem {
public:
    std::optional<std::string> readFile(const std::filesystem::path& p) override {
        const auto it = files_.find(p);
        if (it == files_.end()) {
            errno = ENOENT;
            return std::nullopt;
        }
        return it->second;
    }

    bool exists(const std::filesystem::path& p) override { return files_.count(p) != 0; }

    std::optional<Handle> openForWrite(const std::filesystem::path& p) override {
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

private:
    static bool fail(int err) {
        errno = err;
        return false;
    }

    std::map<std::filesystem::path, std::string> files_;
    std::map<Handle, std::filesystem::path> open_;
    Handle nextHandle_ = 1;
};

}  // namespace

std::shared_ptr<FileSystem> FileSystem::memory() { return std::make_shared<MemoryFileSystem>(); }

}  // namespace engine

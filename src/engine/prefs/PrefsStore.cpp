#include "engine/prefs/PrefsStore.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

/// One file of the store as found on disk.
struct FoundFile {
    enum State { Good, Missing, Damaged } state = Missing;
    std::string bytes;
    PrefsValues values;
    std::string why;  ///< what is wrong with a damaged file
};

FoundFile examine(FileSystem& fs, const std::filesystem::path& p) {
    FoundFile found;
    if (std::optional<std::string> bytes = fs.readFile(p)) {
        found.bytes = std::move(*bytes);
        if (std::optional<PrefsValues> values = decodePrefs(found.bytes, found.why)) {
            found.state = FoundFile::Good;
            found.values = std::move(*values);
        } else {
            found.state = FoundFile::Damaged;
        }
        return found;
    }
    const int err = errno;
    if (fs.exists(p)) {
        found.state = FoundFile::Damaged;
        found.why = std::string("cannot be read: ") + std::strerror(err);
    }
    return found;
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path path, std::shared_ptr<FileSystem> fs)
    : path_(std::move(path)), fs_(fs ? std::move(fs) : FileSystem::posix()) {
    load();
}

std::filesystem::path PrefsStore::backupPath() const { return path_.string() + ".bak"; }

void PrefsStore::load() {
    FoundFile store = examine(*fs_, path_);
    if (store.state == FoundFile::Good) {
        values_ = std::move(store.values);
        goodStoreOnDisk_ = std::move(store.bytes);
        return;
    }
    FoundFile backup = examine(*fs_, backupPath());
    if (store.state == FoundFile::Missing && backup.state == FoundFile::Missing) return;

    // One line says what was found and what the run starts from.
    const std::string what = store.state == FoundFile::Missing
                                 ? path_.string() + " is missing"
                                 : path_.string() + " is damaged (" + store.why + ")";
    if (backup.state == FoundFile::Good) {
        values_ = std::move(backup.values);
        Log::print("prefs: ", what, "; using the last good copy");
    } else if (backup.state == FoundFile::Missing) {
        Log::print("prefs: ", what, " and there is no good copy; starting empty");
    } else {
        Log::print("prefs: ", what, " and its last good copy is damaged (", backup.why,
                   "); starting empty");
    }
}

int PrefsStore::getInt(const std::string& key, int fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : fallback;
}

std::string PrefsStore::getString(const std::string& key, const std::string& fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : fallback;
}

bool PrefsStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefsStore::setInt(const std::string& key, int value) {
    values_[key] = value;
    changed();
}

void PrefsStore::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
    changed();
}

void PrefsStore::deleteAll() {
    values_.clear();
    changed();
}

void PrefsStore::changed() {
    if (batchDepth_ > 0)
        batchDirty_ = true;
    else
        persist();
}

void PrefsStore::persist() {
    batchDirty_ = false;
    const std::string file = encodePrefs(values_);

    // The store as it is becomes the last good copy before it is replaced, so a store found
    // damaged later still has one. A damaged or missing store never replaces that copy. Each
    // file is swapped in by a rename, so at every moment the store holds the old or the new
    // contents and the copy holds the older or the old.
    std::optional<std::string> failed;
    if (goodStoreOnDisk_) failed = replaceFile(backupPath(), *goodStoreOnDisk_);
    if (!failed) failed = replaceFile(path_, file);
    if (failed) {
        Log::print("prefs: could not save ", path_.string(), " (", *failed,
                   "); the change is kept in memory");
        lastWriteOk_ = false;
        return;
    }
    goodStoreOnDisk_ = file;
    lastWriteOk_ = true;
}

std::optional<std::string> PrefsStore::replaceFile(const std::filesystem::path& target,
                                                   const std::string& bytes) {
    const std::filesystem::path temp = target.string() + ".tmp";
    const auto failure = [](const std::string& step, int err) {
        return step + ": " + std::strerror(err);
    };

    const std::optional<FileSystem::Handle> handle = fs_->openForWrite(temp);
    if (!handle) return failure("open " + temp.string(), errno);
    std::optional<std::string> failed;
    if (!fs_->write(*handle, bytes))
        failed = failure("write " + temp.string(), errno);
    else if (!fs_->flush(*handle))
        failed = failure("flush " + temp.string(), errno);
    if (!fs_->close(*handle) && !failed) failed = failure("close " + temp.string(), errno);
    if (!failed && !fs_->rename(temp, target))
        failed = failure("rename " + temp.string() + " to " + target.string(), errno);
    if (failed) {
        // A full disk should not stay fuller for the attempt.
        fs_->remove(temp);
        return failed;
    }
    if (!fs_->flushFolder(target.parent_path()))
        return failure("flush folder of " + target.string(), errno);
    return std::nullopt;
}

}  // namespace engine

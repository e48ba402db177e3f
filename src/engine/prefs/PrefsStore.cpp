#include "engine/prefs/PrefsStore.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace {

/// One file of the store as found on disk.
struct FoundFile {
    enum State { Good, Missing, Damaged } state = Missing;
    std::optional<std::string> bytes;  ///< when it could be read
    DecodedPrefs decoded;
    std::string why;  ///< what is wrong with a damaged file

    /// Damaged values in a file whose checksum vouches for the rest.
    bool sealedWithBadValues() const {
        return state == Damaged && bytes && decoded.sealBroken.empty();
    }
};

std::string quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string describe(const DecodedPrefs::Dropped& d) {
    return (d.key.empty() ? "line " + std::to_string(d.line) : "key " + quoted(d.key)) + " " +
           d.why;
}

FoundFile examine(FileSystem& fs, const std::filesystem::path& p) {
    FoundFile found;
    found.bytes = fs.readFile(p, PrefsStore::kMaxFileBytes);
    if (found.bytes) {
        found.decoded = decodePrefs(*found.bytes);
        found.state = found.decoded.whole() ? FoundFile::Good : FoundFile::Damaged;
        if (!found.decoded.sealBroken.empty()) {
            found.why = found.decoded.sealBroken;
        } else {
            for (const DecodedPrefs::Dropped& d : found.decoded.dropped)
                found.why += (found.why.empty() ? "" : ", ") + describe(d);
        }
        return found;
    }
    const int err = errno;
    if (fs.exists(p)) {
        found.state = FoundFile::Damaged;
        found.why = err == EFBIG
                        ? "larger than the " + std::to_string(PrefsStore::kMaxFileBytes >> 20) +
                              " MB a store may hold"
                        : std::string("cannot be read: ") + std::strerror(err);
    }
    return found;
}

std::string keyCount(size_t n, const char* what) {
    const std::string count = n == 0 ? "no" : std::to_string(n);
    return count + " " + what + (n == 1 || n == 0 ? " key" : " keys");
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path path, std::shared_ptr<FileSystem> fs)
    : path_(std::move(path)), fs_(fs ? std::move(fs) : FileSystem::posix()) {
    takeLock();
    load();
}

PrefsStore::~PrefsStore() {
    if (lock_) fs_->unlock(*lock_);
}

std::filesystem::path PrefsStore::backupPath() const { return path_.string() + ".bak"; }
std::filesystem::path PrefsStore::damagedPath() const { return path_.string() + ".damaged"; }

void PrefsStore::takeLock() {
    lock_ = fs_->lock(path_.string() + ".lock");
    if (lock_) {
        removeLeftoverTemporaries();
        return;
    }
    // A folder where no lock file can be made is not another writer: its writes fail on
    // their own and say why.
    if (errno != EWOULDBLOCK) return;
    inUseElsewhere_ = true;
    Log::print("prefs: ", path_.string(),
               " is in use by another instance; this one will not write it");
}

void PrefsStore::removeLeftoverTemporaries() {
    // Only the lock holder writes, so any temporary of this store is left from a writer
    // that died mid-write.
    const std::string prefix = path_.filename().string() + ".";
    for (const std::string& name : fs_->list(path_.parent_path())) {
        if (name.starts_with(prefix) && name.ends_with(".tmp"))
            fs_->remove(path_.parent_path() / name);
    }
}

void PrefsStore::load() {
    FoundFile store = examine(*fs_, path_);
    if (store.state == FoundFile::Good) {
        values_ = std::move(store.decoded.values);
        goodStoreOnDisk_ = std::move(store.bytes);
        return;
    }
    FoundFile backup = examine(*fs_, backupPath());
    if (store.state == FoundFile::Missing && backup.state == FoundFile::Missing) return;
    damagedStoreOnDisk_ = store.state == FoundFile::Damaged;
    damagedStoreBytes_ = store.bytes;

    // One line says what was found and what the run starts from.
    const std::string what = store.state == FoundFile::Missing
                                 ? path_.string() + " is missing"
                                 : path_.string() + " is damaged (" + store.why + ")";
    if (store.sealedWithBadValues()) {
        values_ = std::move(store.decoded.values);
        const size_t kept = values_.size();
        std::string fromCopy;
        if (backup.state == FoundFile::Good) {
            for (const DecodedPrefs::Dropped& d : store.decoded.dropped) {
                const auto it = backup.decoded.values.find(d.key);
                if (d.key.empty() || it == backup.decoded.values.end() || values_.count(d.key))
                    continue;
                values_[d.key] = it->second;
                fromCopy += (fromCopy.empty() ? "" : ", ") + quoted(d.key);
            }
        }
        Log::print("prefs: ", what, "; kept ", keyCount(kept, "other"),
                   fromCopy.empty() ? "" : ", took " + fromCopy + " from the last good copy");
    } else if (backup.state == FoundFile::Good) {
        values_ = std::move(backup.decoded.values);
        Log::print("prefs: ", what, "; using the last good copy");
    } else {
        // No copy to trust: what can still be read is better than nothing.
        values_ = !store.decoded.values.empty() ? std::move(store.decoded.values)
                                                : std::move(backup.decoded.values);
        const std::string outcome =
            values_.empty() ? "starting empty"
                            : "kept the " + keyCount(values_.size(), "readable");
        if (backup.state == FoundFile::Missing)
            Log::print("prefs: ", what, " and there is no good copy; ", outcome);
        else
            Log::print("prefs: ", what, " and its last good copy is damaged (", backup.why, "); ",
                       outcome);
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
    const auto notSaved = [&](const std::string& why) {
        Log::print("prefs: could not save ", path_.string(), " (", why,
                   "); the change is kept in memory");
        lastWriteOk_ = false;
    };
    if (inUseElsewhere_) return notSaved("it is in use by another instance");
    const std::string file = encodePrefs(values_);
    if (file.size() > kMaxFileBytes)
        return notSaved("it would hold " + std::to_string(file.size()) +
                        " bytes, more than a store may");

    // The store as it is becomes the last good copy before it is replaced, so a store found
    // damaged later still has one. A damaged or missing store never replaces that copy; a
    // damaged one is kept aside instead. Each file is swapped in by a rename, so at every
    // moment the store holds the old or the new contents and the copy holds the older or the
    // old.
    std::optional<std::string> failed;
    if (damagedStoreOnDisk_) failed = setDamagedStoreAside();
    if (!failed && goodStoreOnDisk_) failed = replaceFile(backupPath(), *goodStoreOnDisk_);
    if (!failed) failed = replaceFile(path_, file);
    if (failed) return notSaved(*failed);
    goodStoreOnDisk_ = file;
    lastWriteOk_ = true;
}

std::optional<std::string> PrefsStore::setDamagedStoreAside() {
    // A file that was read is copied, so the store stays in place until the new one replaces
    // it; one that could not be read (too big, unreadable, a folder) is moved.
    std::optional<std::string> failed;
    if (damagedStoreBytes_) {
        failed = replaceFile(damagedPath(), *damagedStoreBytes_);
    } else if (!fs_->rename(path_, damagedPath()) || !fs_->flushFolder(path_.parent_path())) {
        failed = "move " + path_.string() + " to " + damagedPath().string() + ": " +
                 std::strerror(errno);
    }
    if (failed) return failed;
    Log::print("prefs: the damaged ", path_.string(), " is kept as ", damagedPath().string());
    damagedStoreOnDisk_ = false;
    damagedStoreBytes_.reset();
    return std::nullopt;
}

std::optional<std::string> PrefsStore::replaceFile(const std::filesystem::path& target,
                                                   const std::string& bytes) {
    // A name no other write uses, so no two writers ever share a temporary.
    const std::filesystem::path temp = target.string() + "." + std::to_string(::getpid()) + "-" +
                                       std::to_string(++temporariesMade_) + ".tmp";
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

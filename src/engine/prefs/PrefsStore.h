#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/prefs/FileSystem.h"
#include "engine/prefs/codec.h"

namespace engine {

/// The persistent key-value store of integers and texts.
///
/// Every write is durable before it returns: the whole store goes to a temporary file of a
/// name no other write uses, which is flushed, closed and renamed over the store, and the
/// folder is flushed, so a crash at any moment leaves the old or the new contents. Before
/// that, the store as it was (when it is good) is put in place as "<store>.bak" the same way:
/// the last good copy.
///
/// The file carries a checksum (see codec.h). Loading gives up only what is damaged:
/// - a sealed file with some bad values keeps every other key, and a key it gave up comes
///   from the last good copy when that has it;
/// - a file that fails its checksum, or holds more than `kMaxFileBytes`, is passed over for
///   the last good copy; with no good copy, whatever keys can be read from it are kept.
/// One log line says what was found and what the run starts from. The damaged file is kept
/// as "<store>.damaged" (the newest one) before the first write replaces it.
///
/// One store has one writer: the store holds "<store>.lock" while it is open. A second store
/// on the same file (in this process or another) loads it but never writes it; it reports
/// `inUseElsewhere()` so the game can refuse to start.
///
/// A write that fails before the rename is logged, kept in memory for the run, and leaves the
/// store on disk byte for byte as it was; when only the last folder flush fails, the new file
/// is in place but may not survive a power cut, and that is logged too.
class PrefsStore {
public:
    using Value = PrefsValue;

    /// Opens (and loads) the store at `path`; `fs` is the file layer (tests inject faults),
    /// the real disk when none is given.
    explicit PrefsStore(std::filesystem::path path, std::shared_ptr<FileSystem> fs = nullptr);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// A file over this is refused as damaged and a store that would grow past it is not
    /// written: progress is a handful of keys, and a huge file would cost the phone its
    /// memory and every save a long write.
    static constexpr size_t kMaxFileBytes = 1 << 20;

    /// The integer at `key`; `fallback` when it is absent or holds a text.
    int getInt(const std::string& key, int fallback = 0) const;
    /// The text at `key`; `fallback` when it is absent or holds an integer.
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    bool hasKey(const std::string& key) const;
    const PrefsValues& values() const { return values_; }
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);
    void deleteAll();

    /// Groups writes: inside `fn` writes change memory only, and the store is written once
    /// at the end, so the group reaches the disk whole or not at all. Groups may nest.
    template <class Fn>
    void batch(Fn&& fn) {
        struct Group {
            PrefsStore& store;
            explicit Group(PrefsStore& s) : store(s) { ++store.batchDepth_; }
            ~Group() {
                if (--store.batchDepth_ == 0 && store.batchDirty_) store.persist();
            }
        } group(*this);
        std::forward<Fn>(fn)();
    }

    /// False after a write failed (the values are still in memory).
    bool lastWriteOk() const { return lastWriteOk_; }
    /// True when another store (another running game) holds this file: nothing is written.
    bool inUseElsewhere() const { return inUseElsewhere_; }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path backupPath() const;
    std::filesystem::path damagedPath() const;

private:
    void takeLock();
    void removeLeftoverTemporaries();
    void load();
    void changed();
    void persist();
    /// Keeps the damaged store found at load as damagedPath() before it is first replaced.
    std::optional<std::string> setDamagedStoreAside();
    /// Puts `bytes` at `target` through a flushed temporary file; the failed step otherwise.
    std::optional<std::string> replaceFile(const std::filesystem::path& target,
                                           const std::string& bytes);

    std::filesystem::path path_;
    std::shared_ptr<FileSystem> fs_;
    PrefsValues values_;
    std::optional<std::string> goodStoreOnDisk_;    ///< the store file, while it is known good
    bool damagedStoreOnDisk_ = false;               ///< found damaged, not yet set aside
    std::optional<std::string> damagedStoreBytes_;  ///< its bytes, when it could be read
    std::optional<FileSystem::Handle> lock_;
    bool inUseElsewhere_ = false;
    int temporariesMade_ = 0;
    int batchDepth_ = 0;
    bool batchDirty_ = false;
    bool lastWriteOk_ = true;
};

/// The running game's store (the game-engine style static accessors).
class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int fallback = 0);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteAll();
    /// One durable write for several updates (see PrefsStore::batch).
    template <class Fn>
    static void Batch(Fn&& fn) {
        store().batch(std::forward<Fn>(fn));
    }
    static PrefsStore& store();
};

}  // namespace engine

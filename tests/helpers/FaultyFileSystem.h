#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/FileSystem.h"

/// An in-memory file layer that knows what has reached the disk: a file's contents once the
/// file is flushed, its name (creation, rename, removal) once its folder is flushed. Tests
/// stop it after any step as if the process died, make one step fail with an error, or cut
/// the power.
class FaultyFileSystem : public engine::FileSystem {
public:
    enum class Step { Open, Write, Flush, Close, Rename, FlushFolder, Remove };

    /// `steps` more steps succeed; every later one fails with EIO (the process is gone).
    void stopAfter(int steps) { stepsLeft_ = steps; }
    /// The `nth` call of `step` from now fails with `err`; a failed write leaves half its data.
    void failAt(Step step, int err, int nth = 1) { fault_ = Fault{step, err, nth}; }
    /// No more faults: the next run of the program starts.
    void heal();
    /// Loses what was not flushed: unflushed files become empty, names revert to their
    /// folder's last flush. Open handles are gone.
    void powerCut();

    /// Steps done so far (failed ones included).
    int steps() const { return steps_; }
    /// The contents as the running system sees them.
    std::optional<std::string> contents(const std::filesystem::path& p) const;
    /// Puts a file in place as if it had long been safe on disk.
    void put(const std::filesystem::path& p, const std::string& bytes);
    /// Every name the running system sees.
    std::vector<std::string> names() const;

    std::optional<std::string> readFile(const std::filesystem::path& p, size_t limit) override;
    bool exists(const std::filesystem::path& p) override;
    std::vector<std::string> list(const std::filesystem::path& folder) override;
    std::optional<Handle> openForWrite(const std::filesystem::path& p) override;
    bool write(Handle h, const std::string& data) override;
    bool flush(Handle h) override;
    bool close(Handle h) override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool flushFolder(const std::filesystem::path& folder) override;
    bool remove(const std::filesystem::path& p) override;
    std::optional<Handle> lock(const std::filesystem::path& p) override;
    void unlock(Handle h) override;

private:
    struct File {
        std::string data;
        bool flushed = true;
    };
    struct Fault {
        Step step;
        int err;
        int nth;
    };
    enum class Outcome { Done, Stopped, Failed };

    Outcome take(Step step);
    /// Fails a step: EIO once stopped, the fault's error, or `err` for a bad argument.
    bool refuse(Outcome outcome, int err);

    std::map<int, File> files_;                ///< by inode number
    std::map<std::string, int> names_;         ///< as the running system sees them
    std::map<std::string, int> durableNames_;  ///< as they are after a power cut
    std::map<Handle, int> handles_;
    std::map<std::string, Handle> locks_;
    int nextInode_ = 1;
    Handle nextHandle_ = 3;
    int steps_ = 0;
    std::optional<int> stepsLeft_;
    std::optional<Fault> fault_;
    int faultErr_ = 0;
};

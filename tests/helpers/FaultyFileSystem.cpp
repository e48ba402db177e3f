/*
 * Simulates a disk with three tables: file contents by inode, the names a running program sees,
 * and the names that would outlast a power cut. Opening, writing, flushing, closing, renaming and
 * removing first ask `take` whether the step may go ahead, then edit the tables, and report
 * trouble through errno. `flush` marks contents as kept and `flushFolder` copies a folder's names
 * into the durable table; `powerCut` falls back to just that state. Reads, listings and locks are
 * not counted as steps.
 */
#include "helpers/FaultyFileSystem.h"

#include <cerrno>

// The step count, open handles, locks and all three tables carry over; just the pending stop and
// fault go.
void FaultyFileSystem::heal() {
    stepsLeft_.reset();
    fault_.reset();
}

void FaultyFileSystem::powerCut() {
    names_ = durableNames_;
    for (auto& [inode, file] : files_) {
        // One unflushed write loses the whole contents, earlier flushed bytes included. The entry
        // itself stays, since a durable name may still point at its inode.
        if (!file.flushed) file = File{};
    }
    handles_.clear();
}

std::optional<std::string> FaultyFileSystem::contents(const std::filesystem::path& p) const {
    const auto it = names_.find(p.string());
    if (it == names_.end()) return std::nullopt;
    return files_.at(it->second).data;
}

void FaultyFileSystem::put(const std::filesystem::path& p, const std::string& bytes) {
    const int inode = nextInode_++;
    files_[inode] = File{bytes, true};
    names_[p.string()] = inode;
    durableNames_[p.string()] = inode;
}

std::vector<std::string> FaultyFileSystem::names() const {
    std::vector<std::string> all;
    for (const auto& [name, inode] : names_) all.push_back(name);
    return all;
}

// After `stopAfter(2)` two steps run and the third is Stopped, without being counted. With `nth` 2
// the first matching step lowers it to 1 and is Done, the second reaches 0 and is Failed, which
// also uses the fault up.
FaultyFileSystem::Outcome FaultyFileSystem::take(Step step) {
    if (stepsLeft_ && *stepsLeft_ == 0) return Outcome::Stopped;
    ++steps_;
    if (stepsLeft_) --*stepsLeft_;
    if (fault_ && fault_->step == step && --fault_->nth == 0) {
        faultErr_ = fault_->err;
        fault_.reset();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// Returns false in every case, so that a failing operation can set errno and return in one
// statement.
bool FaultyFileSystem::refuse(Outcome outcome, int err) {
    errno = outcome == Outcome::Stopped ? EIO : outcome == Outcome::Failed ? faultErr_ : err;
    return false;
}

std::optional<std::string> FaultyFileSystem::readFile(const std::filesystem::path& p,
                                                      size_t limit) {
    std::optional<std::string> data = contents(p);
    if (!data) errno = ENOENT;
    if (data && data->size() > limit) {
        errno = EFBIG;
        return std::nullopt;
    }
    return data;
}

std::vector<std::string> FaultyFileSystem::list(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& [name, inode] : names_) {
        const std::filesystem::path path = name;
        if (path.parent_path() == folder) found.push_back(path.filename().string());
    }
    return found;
}

bool FaultyFileSystem::exists(const std::filesystem::path& p) {
    return names_.count(p.string()) != 0;
}

std::optional<FaultyFileSystem::Handle> FaultyFileSystem::openForWrite(
    const std::filesystem::path& p) {
    if (const Outcome o = take(Step::Open); o != Outcome::Done) {
        refuse(o, 0);
        return std::nullopt;
    }
    const auto it = names_.find(p.string());
    int inode;
    if (it != names_.end()) {
        inode = it->second;
    } else {
        inode = nextInode_++;
        names_[p.string()] = inode;
    }
    // An existing name keeps its inode and is emptied at once. A power cut before the next flush
    // therefore leaves the durable name with an empty file, not the old text.
    files_[inode] = File{"", false};
    const Handle h = nextHandle_++;
    handles_[h] = inode;
    return h;
}

bool FaultyFileSystem::write(Handle h, const std::string& data) {
    const Outcome o = take(Step::Write);
    if (o == Outcome::Stopped || !handles_.count(h)) return refuse(o, EBADF);
    File& file = files_[handles_[h]];
    file.flushed = false;
    if (o == Outcome::Failed) {
        // Half is rounded down: a failed write of "abcde" appends "ab".
        file.data += data.substr(0, data.size() / 2);
        return refuse(o, 0);
    }
    file.data += data;
    return true;
}

bool FaultyFileSystem::flush(Handle h) {
    const Outcome o = take(Step::Flush);
    if (o != Outcome::Done || !handles_.count(h)) return refuse(o, EBADF);
    files_[handles_[h]].flushed = true;
    return true;
}

bool FaultyFileSystem::close(Handle h) {
    const Outcome o = take(Step::Close);
    if (o == Outcome::Stopped) return refuse(o, 0);
    // Like a real close, a failing one still lets go of the handle.
    const bool known = handles_.erase(h) != 0;
    if (o == Outcome::Failed || !known) return refuse(o, EBADF);
    return true;
}

bool FaultyFileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    const Outcome o = take(Step::Rename);
    const auto it = names_.find(from.string());
    if (o != Outcome::Done || it == names_.end()) return refuse(o, ENOENT);
    const int inode = it->second;
    names_.erase(it);
    // A replaced target's old inode stays in `files_`, because `durableNames_` may lead back to it
    // until the folder is flushed.
    names_[to.string()] = inode;
    return true;
}

bool FaultyFileSystem::flushFolder(const std::filesystem::path& folder) {
    const Outcome o = take(Step::FlushFolder);
    if (o != Outcome::Done) return refuse(o, 0);
    const auto inFolder = [&](const std::string& name) {
        return std::filesystem::path(name).parent_path() == folder;
    };
    // Clearing the folder's names before copying makes removals durable too: after a rename from a
    // to b, a goes and b comes. Names in subfolders are left alone.
    std::erase_if(durableNames_, [&](const auto& entry) { return inFolder(entry.first); });
    for (const auto& [name, inode] : names_) {
        if (inFolder(name)) durableNames_[name] = inode;
    }
    return true;
}

bool FaultyFileSystem::remove(const std::filesystem::path& p) {
    const Outcome o = take(Step::Remove);
    if (o != Outcome::Done || !names_.erase(p.string())) return refuse(o, ENOENT);
    return true;
}

// Locks are not steps of a write: a process that dies lets go of its lock.
std::optional<FaultyFileSystem::Handle> FaultyFileSystem::lock(const std::filesystem::path& p) {
    if (locks_.count(p.string())) {
        errno = EWOULDBLOCK;
        return std::nullopt;
    }
    // Locks draw on the same counter as files, so a lock never shares a number with an open file.
    const Handle h = nextHandle_++;
    locks_[p.string()] = h;
    return h;
}

void FaultyFileSystem::unlock(Handle h) {
    std::erase_if(locks_, [&](const auto& entry) { return entry.second == h; });
}

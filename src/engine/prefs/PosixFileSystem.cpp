/*
 * Implements the file layer with direct system calls, so that each step of a durable write reports
 * its own failure. A caller opens a temporary file, writes, flushes and closes it, renames it over
 * the target and then flushes the folder. Reads, writes, syncs, opens for writing and lock
 * attempts are repeated when a signal interrupts them. Where a descriptor is closed after a
 * failure, errno is preserved or set afterwards, since callers build their message from it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/prefs/FileSystem.h"

namespace engine {

namespace {

class PosixFileSystem final : public FileSystem {
public:
    std::optional<std::string> readFile(const std::filesystem::path& p, size_t limit) override {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        // The size is checked before anything is read, so a huge file costs no memory.
        struct stat st;
        // Only a regular file has a size worth comparing here; a folder passes this test and fails
        // at the read below instead.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<unsigned long long>(st.st_size) > limit) {
            ::close(fd);
            errno = EFBIG;
            return std::nullopt;
        }
        std::string data;
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                data.append(chunk, static_cast<size_t>(n));
                if (data.size() > limit) {  // it grew while being read
                    ::close(fd);
                    errno = EFBIG;
                    return std::nullopt;
                }
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                // close may overwrite errno, so the read's error is saved and put back for the
                // caller.
                const int err = errno;
                ::close(fd);
                errno = err;
                return std::nullopt;
            }
        }
        ::close(fd);
        return data;
    }

    bool exists(const std::filesystem::path& p) override {
        struct stat st;
        // lstat does not follow links, so a dangling link counts as existing even though reading
        // it fails.
        return ::lstat(p.c_str(), &st) == 0;
    }

    std::vector<std::string> list(const std::filesystem::path& folder) override {
        std::vector<std::string> names;
        std::error_code error;
        // A bare file name has an empty parent path, which stands for the working directory.
        const std::filesystem::path dir = folder.empty() ? "." : folder;
        for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
             it.increment(error))
            names.push_back(it->path().filename().string());
        return names;
    }

    std::optional<Handle> openForWrite(const std::filesystem::path& p) override {
        int fd;
        do {
            fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return std::nullopt;
        return fd;
    }

    bool write(Handle h, const std::string& data) override {
        size_t done = 0;
        while (done < data.size()) {
            // write may take fewer bytes than asked: if 4096 of 10000 go through, the next call
            // starts at offset 4096 with 5904 left.
            const ssize_t n = ::write(h, data.data() + done, data.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

    bool flush(Handle h) override { return fsyncRetrying(h); }

    // Linux releases the descriptor even when close reports an error, so it is never retried.
    bool close(Handle h) override { return ::close(h) == 0; }

    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }

    // A rename changes the folder, not the file, so the folder itself needs an fsync before the
    // new name is sure to survive a power cut.
    bool flushFolder(const std::filesystem::path& folder) override {
        const std::filesystem::path dir = folder.empty() ? "." : folder;
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = fsyncRetrying(fd);
        const int err = errno;
        ::close(fd);
        errno = err;
        return ok;
    }

    bool remove(const std::filesystem::path& p) override { return ::unlink(p.c_str()) == 0; }

    // flock belongs to the open file, so the kernel lets go when the process dies, even by
    // SIGKILL, and a second open in the same process is refused like another process.
    std::optional<Handle> lock(const std::filesystem::path& p) override {
        int fd;
        do {
            fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return std::nullopt;
        int rc;
        do {
            // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting, and
            // PrefsStore relies on that value to tell another holder from a folder where no lock
            // file can be made.
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int err = errno;
            ::close(fd);
            errno = err;
            return std::nullopt;
        }
        return fd;
    }

    // Closing the descriptor releases the lock. The lock file stays on disk: if it were deleted,
    // one process could hold the old file while another locks a new one of the same name.
    void unlock(Handle h) override { ::close(h); }

private:
    static bool fsyncRetrying(int fd) {
        int rc;
        do {
            rc = ::fsync(fd);
        } while (rc != 0 && errno == EINTR);
        return rc == 0;
    }
};

}  // namespace

std::shared_ptr<FileSystem> FileSystem::posix() { return std::make_shared<PosixFileSystem>(); }

}  // namespace engine

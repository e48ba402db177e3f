#include "engine/render/PictureCache.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

#ifdef __ANDROID__
#include <SDL.h>
#include <jni.h>
#endif

namespace engine {

namespace {

/// Bump when the layout of a file changes; the build stamps the rest.
constexpr const char* kFormat = "cushion pictures 1";
constexpr char kMagic[8] = {'C', 'U', 'S', 'H', 'P', 'I', 'C', '\n'};
/// No painted picture is larger on a side; a header saying more is damage.
constexpr int kMaxSide = 8192;
constexpr size_t kMaxText = 4096;
/// The ELF note type of the linker's build id (NT_GNU_BUILD_ID).
constexpr std::uint32_t kGnuBuildIdNote = 3;
constexpr const char* kStale = "holds pictures painted by another version";

/// FNV-1a over 64-bit words: each step is a bijection of the running value, so one changed
/// word (a flipped byte) always changes the sum.
std::uint64_t checksum(const char* data, size_t size, std::uint64_t h = 0xcbf29ce484222325ull) {
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
    }
    for (; i < size; ++i) h = (h ^ std::uint8_t(data[i])) * 0x100000001b3ull;
    return h;
}

std::uint64_t hashOf(const std::string& text) { return checksum(text.data(), text.size()); }

void putText(std::string& out, const std::string& text) {
    const auto size = std::uint32_t(text.size());
    out.append(reinterpret_cast<const char*>(&size), 4);
    out += text;
}

template <class T>
void put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

/// One picture on its way to the disk: its header, from `pixelsAt` its pixels.
struct Job {
    std::filesystem::path file;
    std::string bytes;
    size_t pixelsAt = 0;
};

/// The sum a file ends with: of its header, then of its pixels (read apart from it).
std::uint64_t fileSum(const char* header, size_t headerSize, const char* pixels,
                      size_t pixelBytes) {
    return checksum(pixels, pixelBytes, checksum(header, headerSize));
}

/// Where the cache is, and the writer thread with its queue.
struct State {
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::filesystem::path folder;
    std::string build;
    std::deque<Job> jobs;
    bool writing = false;
    bool stopping = false;
    bool writeFailed = false;       ///< a write failed this run (said once)
    std::vector<std::string> said;  ///< the writer's messages, for the main thread to log
    std::set<std::filesystem::path> reported;  ///< bad files already logged
    bool staleReported = false;
    std::thread writer;

    ~State() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (writer.joinable()) writer.join();
        // The log may be gone by now, at the end of the process.
        for (const std::string& line : said) std::fprintf(stderr, "%s\n", line.c_str());
    }

    /// Writes the file under a name of its own, then renames it over the old one.
    void write(Job& job) {
        put(job.bytes, fileSum(job.bytes.data(), job.pixelsAt, job.bytes.data() + job.pixelsAt,
                               job.bytes.size() - job.pixelsAt));
        const std::string why = writeAtomically(job);
        if (why.empty()) return;
        std::lock_guard lock(mutex);
        if (writeFailed) return;
        writeFailed = true;
        said.push_back("picture cache: cannot write " + job.file.string() + ": " + why +
                       "; pictures will be painted again next launch");
    }

    /// Why the file could not be written; empty when it was.
    static std::string writeAtomically(const Job& job) {
        std::error_code error;
        std::filesystem::create_directories(job.file.parent_path(), error);
        if (error) return error.message();
        static int serial = 0;
        const std::string temporary = job.file.string() + ".tmp" + std::to_string(::getpid()) +
                                      "-" + std::to_string(++serial);
        std::FILE* out = std::fopen(temporary.c_str(), "wb");
        if (!out) return std::strerror(errno);
        const bool written =
            std::fwrite(job.bytes.data(), 1, job.bytes.size(), out) == job.bytes.size();
        const int writeError = errno;
        if (std::fclose(out) != 0 || !written) {
            std::remove(temporary.c_str());
            return std::strerror(written ? errno : writeError);
        }
        if (std::rename(temporary.c_str(), job.file.c_str()) != 0) {
            const int renameError = errno;
            std::remove(temporary.c_str());
            return std::strerror(renameError);
        }
        return {};
    }

    void run() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            writing = true;
            lock.unlock();
            write(job);
            lock.lock();
            writing = false;
            if (jobs.empty()) idle.notify_all();
        }
    }

    /// Logs what the writer had to say (the log belongs to the main thread).
    void sayPending() {
        std::vector<std::string> lines;
        {
            std::lock_guard lock(mutex);
            lines.swap(said);
        }
        for (const std::string& line : lines) Log::line(line);
    }
};

State& state() {
    static State s;
    return s;
}

/// Everything a file's contents must match besides the picture: a file made by another
/// format or build, or for another key that happens to share its name, is stale.
std::string stampFor(const std::string& key) {
    return std::string(kFormat) + '|' + state().build + '|' + key;
}

/// Reads the file's fields in order; any read past its end marks it truncated.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <class T>
    T take() {
        T value{};
        if (!fits(sizeof value)) return value;
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    std::string text() {
        const auto size = take<std::uint32_t>();
        if (size > kMaxText || !fits(size)) {
            short_ = short_ || size <= kMaxText;
            bad_ = bad_ || size > kMaxText;
            return {};
        }
        std::string t(bytes_.substr(at_, size));
        at_ += size;
        return t;
    }
    bool fits(size_t n) {
        if (at_ + n <= bytes_.size()) return true;
        short_ = true;
        return false;
    }
    void skip(size_t n) { at_ += n; }
    size_t at() const { return at_; }
    bool truncated() const { return short_; }
    bool bad() const { return bad_; }

private:
    std::string_view bytes_;
    size_t at_ = 0;
    bool short_ = false;
    bool bad_ = false;
};

/// The longest header a file may have: magic, stamp, name, size and resolution.
constexpr size_t kMaxHeader = sizeof kMagic + 2 * (4 + kMaxText) + 12;

/// Why `file` cannot be used; empty when `picture` now holds it. The pixels are read
/// straight into the picture, so a large one is never held twice.
std::string read(std::FILE* file, size_t size, const std::string& stamp, Texture& picture) {
    if (size == 0) return "is empty";
    std::string header(std::min(size, kMaxHeader), '\0');
    header.resize(std::fread(header.data(), 1, header.size(), file));
    Reader r(header);
    if (header.size() < sizeof kMagic || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
        return "is not a picture file";
    r.skip(sizeof kMagic);
    const std::string fileStamp = r.text();
    const std::string name = r.text();
    const auto width = r.take<std::int32_t>();
    const auto height = r.take<std::int32_t>();
    const auto ppu = r.take<float>();
    if (r.truncated()) return "is cut short";
    if (r.bad() || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return "is damaged (its header)";
    const size_t count = size_t(width) * size_t(height);
    const size_t headerSize = r.at();
    if (size < headerSize + count * 4 + 8) return "is cut short";
    if (size > headerSize + count * 4 + 8) return "is damaged (too long)";
    std::vector<std::uint32_t> pixels(count);
    std::uint64_t sum = 0;
    if (std::fseek(file, long(headerSize), SEEK_SET) != 0 ||
        std::fread(pixels.data(), 4, count, file) != count || std::fread(&sum, 8, 1, file) != 1)
        return "is cut short";
    if (sum !=
        fileSum(header.data(), headerSize, reinterpret_cast<const char*>(pixels.data()), count * 4))
        return "is damaged (its checksum)";
    // Checked after the sum, so damage inside the stamp is told as damage.
    if (fileStamp != stamp) return kStale;
    picture.name = name;
    picture.width = width;
    picture.height = height;
    picture.pixelsPerUnit = ppu;
    picture.pixels = std::move(pixels);
    return {};
}

/// The hex of the GNU build id among the notes of one loaded segment; empty when none.
std::string buildIdNote(const char* note, const char* end) {
    while (note + 12 <= end) {
        std::uint32_t nameSize, descSize, type;
        std::memcpy(&nameSize, note, 4);
        std::memcpy(&descSize, note + 4, 4);
        std::memcpy(&type, note + 8, 4);
        const char* name = note + 12;
        const char* desc = name + ((nameSize + 3) & ~3u);
        if (desc + descSize > end) break;
        if (type == kGnuBuildIdNote && nameSize == 4 && std::memcmp(name, "GNU", 4) == 0) {
            std::string id;
            char hex[3];
            for (std::uint32_t b = 0; b < descSize; ++b) {
                std::snprintf(hex, sizeof hex, "%02x", unsigned(std::uint8_t(desc[b])));
                id += hex;
            }
            return id;
        }
        note = desc + ((descSize + 3) & ~3u);
    }
    return {};
}

/// What tells this build of the game from every other: the build id the linker gave the
/// binary holding this code (a hash of its contents), or without one the binary's size and
/// time. A rebuilt game paints its pictures again, so a change to the painting code never
/// shows a picture an earlier build painted.
std::string thisBuild() {
    struct Search {
        const void* base = nullptr;
        std::string id;
    } search;
    Dl_info self{};
    if (!dladdr(reinterpret_cast<const void*>(&thisBuild), &self)) return "unknown build";
    search.base = self.dli_fbase;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& found = *static_cast<Search*>(data);
            const auto at = [&](const ElfW(Phdr) & h) {
                return reinterpret_cast<const char*>(info->dlpi_addr + h.p_vaddr);
            };
            bool mine = false;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto& h = info->dlpi_phdr[i];
                mine = mine || (h.p_type == PT_LOAD && h.p_offset == 0 && at(h) == found.base);
            }
            if (!mine) return 0;
            for (int i = 0; i < info->dlpi_phnum && found.id.empty(); ++i) {
                const auto& h = info->dlpi_phdr[i];
                if (h.p_type == PT_NOTE) found.id = buildIdNote(at(h), at(h) + h.p_memsz);
            }
            return 1;
        },
        &search);
    if (!search.id.empty()) return "build id " + search.id;
    std::error_code error;
    const auto size = self.dli_fname ? std::filesystem::file_size(self.dli_fname, error) : 0;
    const auto time = std::filesystem::last_write_time(self.dli_fname ? self.dli_fname : "", error);
    return "binary " + std::to_string(size) + " " + std::to_string(time.time_since_epoch().count());
}

/// The shortest text that reads back as exactly `value`: values that differ never share a key.
std::string exactText(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace

void PictureCache::open(const std::filesystem::path& folder, std::string build) {
    State& s = state();
    flush();
    // A cache opened anew tells its own troubles.
    s.reported.clear();
    s.staleReported = false;
    {
        std::lock_guard lock(s.mutex);
        s.writeFailed = false;
    }
    s.folder = folder;
    s.build = build.empty() ? thisBuild() : std::move(build);
}

void PictureCache::close() {
    flush();
    state().folder.clear();
}

void PictureCache::flush() {
    State& s = state();
    {
        std::unique_lock lock(s.mutex);
        s.idle.wait(lock, [&] { return s.jobs.empty() && !s.writing; });
    }
    s.sayPending();
}

void PictureCache::append(std::string& key, float value) { key += exactText(value); }
void PictureCache::append(std::string& key, int value) { key += std::to_string(value); }
void PictureCache::append(std::string& key, const Vec2& value) {
    key += exactText(value.x) + ',' + exactText(value.y);
}
void PictureCache::append(std::string& key, const Color& value) {
    key += exactText(value.r) + ',' + exactText(value.g) + ',' + exactText(value.b) + ',' +
           exactText(value.a);
}

std::filesystem::path PictureCache::fileFor(const std::string& key) {
    const State& s = state();
    if (s.folder.empty()) return {};
    std::string name;
    for (char c : key.substr(0, 64))
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ? c : '_';
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(hashOf(key)));
    return s.folder / (name + '-' + hash + ".pic");
}

bool PictureCache::load(const std::string& key, Texture& picture) {
    State& s = state();
    s.sayPending();
    const std::filesystem::path file = fileFor(key);
    if (file.empty()) return false;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    const std::string why =
        error ? error.message() : read(in, size_t(size), stampFor(key), picture);
    std::fclose(in);
    if (why.empty()) {
        ++picture.version;
        return true;
    }
    // After an update every file is stale: one line says so for them all.
    const bool stale = why == kStale;
    if (stale ? !s.staleReported : s.reported.insert(file).second)
        Log::print("picture cache: ", stale ? s.folder.string() : file.string(), " ", why,
                   "; painted again");
    s.staleReported = s.staleReported || stale;
    return false;
}

void PictureCache::store(const std::string& key, const Texture& picture) {
    State& s = state();
    s.sayPending();
    const std::filesystem::path file = fileFor(key);
    const size_t count = size_t(std::max(picture.width, 0)) * size_t(std::max(picture.height, 0));
    if (file.empty() || count == 0 || picture.pixels.size() != count || picture.width > kMaxSide ||
        picture.height > kMaxSide)
        return;
    Job job{file, {}};
    std::string& out = job.bytes;
    out.reserve(sizeof kMagic + 256 + count * 4 + 8);
    out.append(kMagic, sizeof kMagic);
    putText(out, stampFor(key));
    putText(out, picture.name.substr(0, kMaxText));
    put(out, std::int32_t(picture.width));
    put(out, std::int32_t(picture.height));
    put(out, picture.pixelsPerUnit);
    job.pixelsAt = out.size();
    out.append(reinterpret_cast<const char*>(picture.pixels.data()), count * 4);
    // The writer adds the checksum, off the main thread.
    {
        std::lock_guard lock(s.mutex);
        s.jobs.push_back(std::move(job));
        if (!s.writer.joinable()) s.writer = std::thread([&s] { s.run(); });
    }
    s.wake.notify_one();
}

std::shared_ptr<Texture> PictureCache::picture(
    const std::string& key, const std::function<std::shared_ptr<Texture>()>& paint) {
    auto kept = std::make_shared<Texture>();
    if (load(key, *kept)) return kept;
    auto painted = paint();
    if (painted) store(key, *painted);
    return painted;
}

std::filesystem::path defaultPictureCacheFolder() {
#ifdef __ANDROID__
    // Context.getCacheDir(): the app's own folder, which the system may empty for space.
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    std::filesystem::path folder;
    if (env && activity) {
        jobject dir = env->CallObjectMethod(
            activity,
            env->GetMethodID(env->GetObjectClass(activity), "getCacheDir", "()Ljava/io/File;"));
        if (!env->ExceptionCheck() && dir) {
            auto path = static_cast<jstring>(env->CallObjectMethod(
                dir, env->GetMethodID(env->GetObjectClass(dir), "getAbsolutePath",
                                      "()Ljava/lang/String;")));
            if (!env->ExceptionCheck() && path) {
                const char* chars = env->GetStringUTFChars(path, nullptr);
                if (chars) folder = std::filesystem::path(chars) / "pictures";
                if (chars) env->ReleaseStringUTFChars(path, chars);
                env->DeleteLocalRef(path);
            }
        }
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (dir) env->DeleteLocalRef(dir);
    }
    if (activity) env->DeleteLocalRef(activity);
    return folder;
#else
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "cushion" / "pictures";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / ".cache" / "cushion" / "pictures";
    return {};
#endif
}

}  // namespace engine

/*
 * Finds the assets folder and reads text, raw bytes and pictures from it through SDL. A name is
 * checked by safePath before it is joined to the folder; a refused one is logged, while a missing
 * file gives an empty result without a message. Textures share one table, filled by
 * registerTexture and by successful PNG loads, and a hit there skips both the check and the disk.
 * Folder and table are built at first use and changed without a lock.
 */
#include "engine/resources/Resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

/// A phone reads relative names from the APK's assets. The desktop looks beside the binary
/// (a build), then where the package puts the data relative to it (an installed game, under
/// any root), then in the working folder.
fs::path defaultFolder() {
#ifdef __ANDROID__
    return {};
#else
    std::error_code ec;
    // SDL allocates this string, so it is copied into a path and then released with SDL_free.
    // Passing ec keeps is_directory from throwing, so a candidate that cannot be examined is
    // passed over.
    if (char* base = SDL_GetBasePath()) {
        const fs::path exeFolder = base;
        SDL_free(base);
        for (const fs::path& candidate :
             {exeFolder / "resources", exeFolder / CUSHION_INSTALLED_DATA})
            if (fs::is_directory(candidate, ec)) return candidate.lexically_normal();
    }
    return fs::current_path(ec) / "resources";
#endif
}

fs::path& folderRef() {
    static fs::path folder = defaultFolder();
    return folder;
}

std::unordered_map<std::string, std::shared_ptr<Texture>>& textures() {
    static std::unordered_map<std::string, std::shared_ptr<Texture>> all;
    return all;
}

/// Asset paths come from code and from text tables; keep them inside the folder.
bool safePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    // Whole path parts are compared, so "a/../b" is refused although it would stay inside, while
    // "a..b" passes.
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

std::optional<std::string> readAll(const fs::path& file) {
    SDL_RWops* in = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!in) return std::nullopt;
    std::string bytes;
    // The size only guides reserve, and SDL gives a negative one when it cannot tell. An empty
    // file yields an empty string, not nullopt.
    if (const Sint64 size = SDL_RWsize(in); size > 0) bytes.reserve(size_t(size));
    std::array<char, 1 << 14> chunk;
    while (const size_t n = SDL_RWread(in, chunk.data(), 1, chunk.size()))
        bytes.append(chunk.data(), n);
    SDL_RWclose(in);
    return bytes;
}

std::shared_ptr<Texture> loadPng(const fs::path& file, const std::string& name) {
    SDL_RWops* in = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!in) return nullptr;
    SDL_Surface* raw = IMG_Load_RW(in, 1);
    if (!raw) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!rgba) return nullptr;
    auto tex = Texture::make(name, rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows lie pitch bytes apart, which may exceed width times 4, so each is copied alone into
        // the tightly packed pixels: at width 10, row 2 begins at index 20.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch);
        std::copy(row, row + rgba->w, tex->pixels.begin() + size_t(y) * rgba->w);
    }
    SDL_FreeSurface(rgba);
    return tex;
}

}  // namespace

const fs::path& Resources::folder() { return folderRef(); }

void Resources::setFolder(fs::path folder) { folderRef() = std::move(folder); }

std::optional<std::string> Resources::LoadText(const std::string& path) {
    if (!safePath(path)) {
        Log::print("Resources: refused asset path ", path);
        return std::nullopt;
    }
    // The suffix is appended, so a dot in the name survives: "a.b" tries "a.b.txt", then
    // "a.b.json".
    for (const char* ext : {".txt", ".json"})
        if (auto text = readAll(folder() / (path + ext))) return text;
    return std::nullopt;
}

std::optional<std::string> Resources::LoadBytes(const std::string& file) {
    if (!safePath(file)) {
        Log::print("Resources: refused asset path ", file);
        return std::nullopt;
    }
    return readAll(folder() / file);
}

void Resources::registerTexture(const std::string& path, std::shared_ptr<Texture> texture) {
    textures()[path] = std::move(texture);
}

std::shared_ptr<Texture> Resources::LoadTexture(const std::string& path) {
    if (auto it = textures().find(path); it != textures().end()) return it->second;
    if (!safePath(path)) {
        Log::print("Resources: refused asset path ", path);
        return nullptr;
    }
    auto tex = loadPng(folder() / (path + ".png"), path);
    // Failures are not remembered, so the next request tries the disk again.
    if (tex) textures()[path] = tex;
    return tex;
}

}  // namespace engine

#include "engine/resources/Resources.h"

#include <SDL_image.h>

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

fs::path defaultFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::exists(exe.parent_path() / "resources")) return exe.parent_path() / "resources";
    return fs::current_path(ec) / "resources";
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
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

std::shared_ptr<Texture> loadPng(const fs::path& file, const std::string& name) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!rgba) return nullptr;
    auto tex = Texture::make(name, rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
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
    for (const char* ext : {".txt", ".json"}) {
        std::ifstream in(folder() / (path + ext), std::ios::binary);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return std::nullopt;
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
    if (tex) textures()[path] = tex;
    return tex;
}

}  // namespace engine

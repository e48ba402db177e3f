#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

/// Read-only assets under the game's resources folder, by path without extension
/// ("Localization/DefaultLanguage" reads resources/Localization/DefaultLanguage.txt).
/// Pictures come from those registered by the game's procedural art, else from a PNG file.
class Resources {
public:
    static std::optional<std::string> LoadText(const std::string& path);
    static std::shared_ptr<Texture> LoadTexture(const std::string& path);
    static void registerTexture(const std::string& path, std::shared_ptr<Texture> texture);
    /// The folder in use: next to the executable, unless set (tests and --resources).
    static const std::filesystem::path& folder();
    static void setFolder(std::filesystem::path folder);
};

}  // namespace engine

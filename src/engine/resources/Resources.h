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
/// Every file is read through SDL's file layer, so the same names reach the APK's assets on
/// a phone and the files beside the binary on the desktop.
class Resources {
public:
    static std::optional<std::string> LoadText(const std::string& path);
    static std::shared_ptr<Texture> LoadTexture(const std::string& path);
    static void registerTexture(const std::string& path, std::shared_ptr<Texture> texture);
    /// The whole of one file, named with its extension ("fonts/wqy-microhei.ttc"); nullopt
    /// when it is missing, unreadable or named outside the folder (that one is logged).
    static std::optional<std::string> LoadBytes(const std::string& file);
    /// The folder in use: on a phone the APK's assets (the empty path); on the desktop
    /// "resources" beside the executable, else the installed data folder, unless set (tests).
    static const std::filesystem::path& folder();
    static void setFolder(std::filesystem::path folder);
};

}  // namespace engine

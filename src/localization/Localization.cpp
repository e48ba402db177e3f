/*
 * Answers text lookups from one dictionary that holds the current language's table. Get first runs
 * Languages::Init, which on its first run comes back here through setLanguage and Load, so callers
 * need no set-up of their own. Format builds on Get, so for a missing key it fills the holes of
 * the key itself.
 */
#include "localization/Localization.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "localization/Languages.h"
#include "localization/tableText.h"

using engine::Log;

void Localization::Load() {
    Log::line("LoadLocalization Load");
    if (localizationLoaded) return;
    // Emptied before the read, so a missing table leaves none of the previous language's entries
    // behind.
    dictionary.clear();
    const std::string path = filePath + currentLanguage;
    const std::optional<std::string> text = engine::Resources::LoadText(path);
    if (!text) {
        Log::print("[Localization] Localization not found: ", path);
        return;
    }
    tableText::Parsed parsed = tableText::parse(*text);
    for (const std::string& warning : parsed.warnings) Log::line(warning);
    for (auto& [key, value] : parsed.entries) dictionary.emplace(std::move(key), std::move(value));
    localizationLoaded = true;
}

void Localization::setLanguage(const std::string& name) {
    currentLanguage = name;
    // Without this, Load would return early and keep the old language's entries.
    localizationLoaded = false;
    Load();
}

std::string Localization::Get(const std::string& key) {
    Languages::Init();
    if (!localizationLoaded) {
        Log::line("[Localization] Localization hasn't been loaded yet.");
        return key;
    }
    if (auto it = dictionary.find(key); it != dictionary.end()) return it->second;
    Log::print("[Localization] Could not find the key ", key);
    return key;
}

std::string Localization::Get(const engine::GameObject&, const std::string& key) {
    return Get(key);
}

std::string Localization::Format(const std::string& key, const std::string& value) {
    std::string text = Get(key);
    // Only the first hole is filled: "{0}/{0}" with "5" gives "5/{0}".
    if (const size_t hole = text.find("{0}"); hole != std::string::npos)
        text.replace(hole, 3, value);
    return text;
}

std::string Localization::Format(const std::string& key, const std::string& value,
                                 const std::string& second) {
    std::string text = Format(key, value);
    if (const size_t hole = text.find("{1}"); hole != std::string::npos)
        text.replace(hole, 3, second);
    return text;
}

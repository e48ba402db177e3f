#pragma once

#include <string>
#include <unordered_map>

#include "engine/scene/GameObject.h"

/// The text table of the current language. All state is static and lives for the process;
/// the component itself does nothing.
class Localization : public engine::Behaviour {
public:
    static inline std::string filePath = "Localization/";
    static inline std::unordered_map<std::string, std::string> dictionary;
    static inline bool localizationLoaded = false;
    /// The language name, which is also the table's resource name; chosen by `Languages`.
    static inline std::string currentLanguage = "Example";

    /// Reads the table of `currentLanguage` unless it has been read. A missing table logs a
    /// warning and leaves `localizationLoaded` clear.
    static void Load();
    static const std::string& language() { return currentLanguage; }
    /// Switches to `name` and reads its table.
    static void setLanguage(const std::string& name);

    /// The text of `key`; the key itself when it is missing or no table has been read.
    static std::string Get(const std::string& key);
    /// The same as Get(key); the object is not used.
    static std::string Get(const engine::GameObject& object, const std::string& key);
    /// The text of `key` with its "{0}" replaced by `value`, so that each language places a
    /// number where its grammar puts it. A text without "{0}" comes back as it is.
    static std::string Format(const std::string& key, const std::string& value);
    /// The same with a second value for "{1}".
    static std::string Format(const std::string& key, const std::string& value,
                              const std::string& second);
};

#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// What the prefs store holds: 32-bit integers and UTF-8 texts by key.
using PrefsValue = std::variant<int, std::string>;
using PrefsValues = std::map<std::string, PrefsValue>;

/// The store's file: one header line, "cushion-prefs 1 <payload bytes> <checksum>", then the
/// payload, a JSON object of numbers and texts with one key to a line. The checksum is
/// FNV-1a 64 of the payload in 16 lower-case hex digits. The header must match its payload
/// exactly, so a truncated file or any changed byte is caught. One key to a line lets a file
/// with one bad value give up that value alone.
std::string encodePrefs(const PrefsValues& values);

/// Header and checksum for a payload (tests seal payloads of their own).
std::string sealPrefs(std::string_view payload);

/// A store file as read: every key whose value could be read, and what is wrong.
struct DecodedPrefs {
    /// Empty when the header and checksum match the payload; otherwise why they do not (the
    /// values are then only what could be salvaged from an untrustworthy file).
    std::string sealBroken;
    PrefsValues values;
    struct Dropped {
        std::string key;  ///< empty when no key could be read from the line
        size_t line = 0;
        std::string why;
    };
    std::vector<Dropped> dropped;

    bool whole() const { return sealBroken.empty() && dropped.empty(); }
};

DecodedPrefs decodePrefs(std::string_view file);

}  // namespace engine

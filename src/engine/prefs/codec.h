#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// What the prefs store holds: 32-bit integers and UTF-8 texts by key.
using PrefsValue = std::variant<int, std::string>;
using PrefsValues = std::map<std::string, PrefsValue>;

/// The store's file: one header line, "cushion-prefs 1 <payload bytes> <checksum>", then the
/// payload, a JSON object of numbers and texts. The checksum is FNV-1a 64 of the payload in
/// 16 lower-case hex digits. The header must match its payload exactly, so a truncated file
/// or any changed byte is caught.
std::string encodePrefs(const PrefsValues& values);

/// Header and checksum for a payload (tests seal payloads of their own).
std::string sealPrefs(std::string_view payload);

/// The values of a store file, or nothing with `why` telling what is wrong with it.
std::optional<PrefsValues> decodePrefs(std::string_view file, std::string& why);

}  // namespace engine

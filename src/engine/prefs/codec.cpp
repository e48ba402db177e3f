#include "engine/prefs/codec.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

constexpr std::string_view kMagic = "cushion-prefs 1 ";

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::optional<int> asInt32(const nlohmann::json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string headerFor(std::string_view payload) {
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016" PRIx64, fnv1a64(payload));
    return std::string(kMagic) + std::to_string(payload.size()) + ' ' + checksum + '\n';
}

}  // namespace

std::string sealPrefs(std::string_view payload) {
    return headerFor(payload) + std::string(payload);
}

std::string encodePrefs(const PrefsValues& values) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : values)
        std::visit([&](const auto& v) { object[key] = v; }, value);
    // Texts that are not valid UTF-8 are stored with replacement characters rather than lost.
    return sealPrefs(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<PrefsValues> decodePrefs(std::string_view file, std::string& why) {
    if (file.empty()) {
        why = "the file is empty";
        return std::nullopt;
    }
    const size_t newline = file.find('\n');
    if (newline == std::string_view::npos) {
        why = "no header line";
        return std::nullopt;
    }
    const std::string_view header = file.substr(0, newline + 1);
    const std::string_view payload = file.substr(newline + 1);
    if (!header.starts_with(kMagic)) {
        why = "unknown header";
        return std::nullopt;
    }
    if (header != headerFor(payload)) {
        const std::string length = std::to_string(payload.size()) + ' ';
        why = header.substr(kMagic.size()).starts_with(length) ? "checksum mismatch"
                                                               : "length mismatch";
        return std::nullopt;
    }

    const nlohmann::json object = nlohmann::json::parse(payload, nullptr, false);
    if (!object.is_object()) {
        why = "the contents are not a JSON object";
        return std::nullopt;
    }
    PrefsValues values;
    for (const auto& [key, value] : object.items()) {
        if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else if (const std::optional<int> i = asInt32(value)) {
            values[key] = *i;
        } else {
            why = "key \"" + key + "\" holds neither a 32-bit integer nor a text";
            return std::nullopt;
        }
    }
    return values;
}

}  // namespace engine

/*
 * Turns a map of preferences into a sealed text file and back. Writing dumps the map as JSON
 * behind a header built from its length and checksum; reading rebuilds that header from the
 * payload it finds and compares the two. A failed comparison does not stop the reading: the
 * payload is still parsed whole, or line by line when that fails, and the result carries both the
 * values and the problems.
 */
#include "engine/prefs/codec.h"

#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace engine {

namespace {

constexpr std::string_view kMagic = "cushion-prefs 1 ";

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Unsigned, because a signed char of 0x80 or more would be sign-extended and flip the upper
    // bits of the hash too.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::optional<int> asInt32(const nlohmann::json& v) {
    // Goes first because is_number_integer() is true for unsigned values as well: read as int64,
    // 18446744073709551615 would become -1 and pass the range check.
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
    // Fractions end here, even whole ones such as 3.0, as do booleans, null, arrays and objects.
    return std::nullopt;
}

std::string headerFor(std::string_view payload) {
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016" PRIx64, fnv1a64(payload));
    return std::string(kMagic) + std::to_string(payload.size()) + ' ' + checksum + '\n';
}

/// Why the header does not vouch for the payload; empty when it does.
std::string sealProblem(std::string_view file, std::string_view& payload) {
    // Until a known header is found the whole file counts as payload, so a bare JSON object
    // without one still gives its values.
    payload = file;
    if (file.empty()) return "the file is empty";
    const size_t newline = file.find('\n');
    if (newline == std::string_view::npos) return "no header line";
    const std::string_view header = file.substr(0, newline + 1);
    if (!header.starts_with(kMagic)) return "unknown header";
    payload = file.substr(newline + 1);
    if (header == headerFor(payload)) return "";
    // The space ends the number: without it a 12-byte payload would seem to match a header that
    // says 123.
    const std::string length = std::to_string(payload.size()) + ' ';
    return header.substr(kMagic.size()).starts_with(length) ? "checksum mismatch"
                                                            : "length mismatch";
}

void take(DecodedPrefs& out, const std::string& key, const nlohmann::json& value, size_t line) {
    if (value.is_string())
        out.values[key] = value.get<std::string>();
    else if (const std::optional<int> i = asInt32(value))
        out.values[key] = *i;
    else
        out.dropped.push_back({key, line, "holds neither a 32-bit integer nor a text"});
}

/// The key a broken line was meant to hold, as far as it can be read.
std::string keyOfBrokenLine(std::string_view line) {
    if (!line.starts_with('"')) return "";
    const size_t close = line.find('"', 1);
    return close == std::string_view::npos ? "" : std::string(line.substr(1, close - 1));
}

/// Reads what it can of a payload that does not parse whole: each line that holds complete
/// members on its own (the file keeps one key to a line) gives them, any other is dropped.
void salvageLines(std::string_view payload, DecodedPrefs& out) {
    size_t lineNumber = 0;
    for (size_t start = 0; start < payload.size();) {
        size_t end = payload.find('\n', start);
        if (end == std::string_view::npos) end = payload.size();
        std::string_view line = payload.substr(start, end - start);
        start = end + 1;
        // Counts from 1 at the first payload line, blank ones included and the header left out; 0
        // is what decodePrefs passes when no line is known.
        ++lineNumber;

        const auto trim = [&] {
            while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
                line.remove_prefix(1);
            while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
                line.remove_suffix(1);
        };
        trim();
        // Strips what belongs to the whole object, so that the line can be wrapped in braces of
        // its own: {"a": 1, becomes "a": 1 and is parsed as {"a": 1}.
        if (line.starts_with('{')) line.remove_prefix(1);
        if (line.ends_with('}')) line.remove_suffix(1);
        if (line.ends_with(',')) line.remove_suffix(1);
        trim();
        if (line.empty()) continue;

        const nlohmann::json members =
            nlohmann::json::parse("{" + std::string(line) + "}", nullptr, false);
        if (!members.is_object()) {
            out.dropped.push_back({keyOfBrokenLine(line), lineNumber, "cannot be read"});
            continue;
        }
        for (const auto& [key, value] : members.items()) take(out, key, value, lineNumber);
    }
}

}  // namespace

std::string sealPrefs(std::string_view payload) {
    return headerFor(payload) + std::string(payload);
}

// An indent of 0 still makes dump break lines, which puts each key on its own line as salvageLines
// needs.
std::string encodePrefs(const PrefsValues& values) {
    // Starts as an object, since a default json value is null: an empty map would then be written
    // as null, which decodePrefs refuses.
    nlohmann::json object = nlohmann::json::object();
    // Pairs, not a structured binding: clang (the phone's compiler) lets no lambda capture one.
    for (const auto& entry : values)
        std::visit([&](const auto& v) { object[entry.first] = v; }, entry.second);
    // Texts that are not valid UTF-8 are stored with replacement characters rather than lost.
    return sealPrefs(object.dump(0, ' ', false, nlohmann::json::error_handler_t::replace));
}

DecodedPrefs decodePrefs(std::string_view file) {
    DecodedPrefs out;
    std::string_view payload;
    out.sealBroken = sealProblem(file, payload);

    const nlohmann::json object = nlohmann::json::parse(payload, nullptr, false);
    if (object.is_object()) {
        for (const auto& [key, value] : object.items()) take(out, key, value, 0);
        return out;
    }
    if (object.is_discarded()) salvageLines(payload, out);
    // A sealed array or number parses but yields neither values nor drops, so it is reported here;
    // a seal problem found earlier is kept.
    if (out.values.empty() && out.sealBroken.empty())
        out.sealBroken = "the contents are not a JSON object";
    return out;
}

}  // namespace engine

/*
 * Splits a text into lines, each line into pieces at the separator, and the pieces into a key and
 * a value. The value is put together first, then the key is checked for duplicates, and line
 * breaks are decoded last. Comparisons between pieces therefore see the text as written.
 */
#include "localization/tableText.h"

#include <algorithm>
#include <unordered_set>

namespace tableText {

namespace {

constexpr std::string_view kSeparator = " = ";

/// The pieces of `line` between separators, found left to right without overlap.
std::vector<std::string_view> pieces(std::string_view line) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (size_t at = line.find(kSeparator); at != std::string_view::npos;
         at = line.find(kSeparator, from)) {
        out.push_back(line.substr(from, at - from));
        from = at + kSeparator.size();
    }
    out.push_back(line.substr(from));
    return out;
}

std::string withLineBreaks(std::string value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

}  // namespace

Parsed parse(std::string_view text) {
    Parsed parsed;
    // Holds views into text, which stays alive for the whole call.
    std::unordered_set<std::string_view> seen;
    size_t start = 0;
    while (start <= text.size()) {
        // On the last line find returns npos, which min cuts to the text's size; start then passes
        // the size and the loop ends.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;

        const std::vector<std::string_view> parts = pieces(line);
        if (parts.size() < 2) continue;
        const std::string_view key = parts[0];
        // A piece that repeats the key or the value so far is an editing slip, not text.
        std::string value(parts[1]);
        // For "k = a = k = b" the value starts as "a", the repeated "k" is dropped and "b" joins,
        // giving "a = b".
        for (size_t i = 2; i < parts.size(); ++i) {
            if (parts[i] == key || parts[i] == value) continue;
            value += kSeparator;
            value += parts[i];
        }
        // Insertion fails for a key already seen, so the earlier entry stands.
        if (!seen.insert(key).second) {
            parsed.warnings.push_back("[Localization] Identical keys (" + std::string(key) +
                                      ") found while loading localization");
            continue;
        }
        parsed.entries.emplace_back(std::string(key), withLineBreaks(std::move(value)));
    }
    return parsed;
}

}  // namespace tableText

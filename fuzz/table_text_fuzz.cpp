// libFuzzer target for the localized text table reader (`make fuzz`).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "localization/tableText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tableText::Parsed parsed = tableText::parse(text);

    // What the reader promises whatever the input: unique keys, keys within one line, and
    // nothing made up (a key is always part of the input).
    std::unordered_set<std::string_view> keys;
    for (const auto& [key, value] : parsed.entries) {
        if (!keys.insert(key).second) std::abort();
        if (key.find('\n') != std::string_view::npos) std::abort();
        if (text.find(key) == std::string_view::npos) std::abort();
        if (value.size() > size) std::abort();
    }
    return 0;
}

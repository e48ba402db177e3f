#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Reading a localized text table: lines of key, " = ", value. Pure text in, entries out, so
/// the language loader, the table tests and the fuzzer share one reader.
namespace tableText {

struct Parsed {
    /// Accepted keys and values in file order; every key appears once (the first wins).
    std::vector<std::pair<std::string, std::string>> entries;
    /// One log line per skipped duplicate key, in file order.
    std::vector<std::string> warnings;
};

/// Lines end at each line feed; a carriage return before it stays in the value. A line
/// without " = " is ignored. The key is the text before the first separator, as written;
/// further pieces join the value with " = ", except a piece equal to the key or to the value
/// built so far. A backslash followed by n in the value becomes a line break.
Parsed parse(std::string_view text);

}  // namespace tableText

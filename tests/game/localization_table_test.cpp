/*
 * Pins down the table format by passing strings to tableText::parse and comparing the entries, in
 * order, and the warnings. It needs no runtime or files, since parsing depends on the text alone.
 * Each line is split at " = ": the first piece is the key and the rest build the value.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "localization/tableText.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(LocalizationTable, LinesBecomeKeysAndValues) {
    // Each further piece is compared with the key and with the whole value so far, not with single
    // earlier pieces. In "A = B = C = B", the second B is kept because the value is already "B =
    // C". In "A = x\\n = x\\n = y" the repeat is dropped because both are still raw text; the line
    // break is put in afterwards. "A =  = B" gives the pieces "A", "" and "B", hence the value " =
    // B".
    const struct {
        const char* name;
        std::string text;
        Entries entries;
    } cases[] = {
        {"one line", "Title = Hello", {{"Title", "Hello"}}},
        {"two lines, last without a line feed", "A = 1\nB = 2", {{"A", "1"}, {"B", "2"}}},
        {"a backslash n breaks the value", "Title = Hello\\nWorld", {{"Title", "Hello\nWorld"}}},
        {"backslash n twice, and a lone backslash", "K = a\\n\\nb\\", {{"K", "a\n\nb\\"}}},
        {"a backslash n in the key stays", "A\\nB = v", {{"A\\nB", "v"}}},
        {"further pieces join the value", "A = B = C", {{"A", "B = C"}}},
        {"a piece equal to the key is dropped", "A = B = A", {{"A", "B"}}},
        {"a piece equal to the value is dropped", "A = B = B", {{"A", "B"}}},
        {"the value so far grows", "A = B = C = B = C = B = C", {{"A", "B = C = B = C = B = C"}}},
        {"pieces compared before line breaks", "A = x\\n = x\\n = y", {{"A", "x\n = y"}}},
        {"no spaces: no separator", "A=B", {}},
        {"one space only: no separator", "A =B\nC= D", {}},
        {"empty lines and comments", "\n\n# notes\nA = 1\n\n", {{"A", "1"}}},
        {"a carriage return stays in the value",
         "A = 1\r\nB = 2\r\n",
         {{"A", "1\r"}, {"B", "2\r"}}},
        {"keys keep their spaces", "  Two words  = x", {{"  Two words ", "x"}}},
        {"empty pieces", " = \nX =  = ", {{"", ""}, {"X", ""}}},
        {"overlapping separators split left to right", "A =  = B", {{"A", " = B"}}},
        {"keys are case-sensitive", "key = 1\nKey = 2", {{"key", "1"}, {"Key", "2"}}},
        {"UTF-8 passes through", "退出 = 再按一次", {{"退出", "再按一次"}}},
    };
    for (const auto& c : cases) {
        const tableText::Parsed parsed = tableText::parse(c.text);
        EXPECT_EQ(parsed.entries, c.entries) << c.name;
        // Lines without a separator are skipped silently, with no warning.
        EXPECT_TRUE(parsed.warnings.empty()) << c.name;
    }
}

TEST(LocalizationTable, TheFirstOfTwoEqualKeysWinsAndReadingGoesOn) {
    // Three lines for A give two warnings, one for each repeat, and C after the first repeat is
    // still read.
    const tableText::Parsed parsed = tableText::parse("A = first\nB = b\nA = second\nC = c\nA = x");
    EXPECT_EQ(parsed.entries, (Entries{{"A", "first"}, {"B", "b"}, {"C", "c"}}));
    EXPECT_EQ(parsed.warnings,
              (std::vector<std::string>{
                  "[Localization] Identical keys (A) found while loading localization",
                  "[Localization] Identical keys (A) found while loading localization"}));
}

TEST(LocalizationTable, NothingToReadGivesNothing) {
    // "\r\n" leaves a line holding just "\r", which has no separator. The NUL bytes need the count
    // constructor, since a plain literal would end at the first one.
    for (const std::string& text : {std::string(), std::string("\n"), std::string("\r\n"),
                                    std::string("no separator at all"), std::string(3, '\0')}) {
        const tableText::Parsed parsed = tableText::parse(text);
        EXPECT_TRUE(parsed.entries.empty());
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

}  // namespace

/*
 * Checks what InputScript::parse reports for a bad line and how it treats a byte order mark. Error
 * messages quote the script, so they must stay short and printable whatever the line holds: huge
 * words, control bytes, NULs or multi-byte letters. The parser takes the screen height, 720 here,
 * and fills a caller-owned error string when it fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/app/InputScript.h"

namespace {

using engine::InputScript;

TEST(InputScriptErrors, QuoteAShortSafeExcerptOfTheBadLine) {
    struct Case {
        const char* name;
        std::string line;
        std::string shown;  ///< must appear in the message
    };
    const std::string huge(10 * 1024 * 1024, 'z');
    const Case cases[] = {
        {"a 10 MB word", "0.5 " + huge, "0.5 zzzz"},
        {"a 10 MB tail", "0.5 press 1 2 " + huge, "0.5 press 1 2 zzz"},
        {"10 MB of control bytes", std::string(10 * 1024 * 1024, '\x01'), "\\x01\\x01"},
        {"control bytes", "0.5 pre\x1b[2Jss\t1 2", "0.5 pre\\x1b[2Jss\\t1 2"},
        {"a NUL", std::string("0.5 press 1\0 2 tail", 19), "0.5 press 1\\0 2 tail"},
        {"a long UTF-8 line", "0.5 " + std::string(300, 'a') + " \xc3\xa9", "0.5 aaa"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::parse("0.1 back\n" + c.line + "\n", 720, error)) << c.name;
        EXPECT_LT(error.size(), 200u) << c.name;
        EXPECT_EQ(error.find('\0'), std::string::npos) << c.name;
        EXPECT_NE(error.find("line 2"), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.shown), std::string::npos) << c.name << ": " << error;
        // Taking bytes as unsigned matters: where char is signed, the UTF-8 bytes of an ellipsis
        // would be negative and count as below 0x20.
        const bool raw = std::any_of(error.begin(), error.end(),
                                     [](unsigned char b) { return b < 0x20 || b == 0x7f; });
        EXPECT_FALSE(raw) << c.name << ": raw control bytes in the message";
    }
}

TEST(InputScriptErrors, ACutLineEndsWithAnEllipsisAndAWholeLetter) {
    std::string error;
    // The cut falls inside the two-byte letters, which must not be split.
    std::string line = "0.5 wiggle ";
    // Sixty two-byte letters after an 11-byte start make 131 bytes, long enough to be cut.
    for (int i = 0; i < 60; ++i) line += "\xc3\xa9";
    EXPECT_FALSE(InputScript::parse(line, 720, error));
    const std::string ellipsis = "\xe2\x80\xa6";
    ASSERT_GE(error.size(), ellipsis.size()) << error;
    EXPECT_EQ(error.substr(error.size() - ellipsis.size()), ellipsis) << error;
    const std::string before = error.substr(0, error.size() - ellipsis.size());
    // Finding both bytes of the letter just before the ellipsis shows that the cut fell between
    // letters.
    EXPECT_EQ(before.substr(before.size() - 2), "\xc3\xa9") << error;
}

TEST(InputScriptErrors, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    std::string error;
    // The literal is split because a hex escape takes every hex digit after it: "\xbf0" would be
    // read as one number.
    auto script = InputScript::parse(
        "\xef\xbb\xbf"
        "0.5 press 100 200\n0.6 back\n",
        720, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->entries().size(), 2u);
    // Only at the very start: anywhere else it is not part of an event.
    EXPECT_FALSE(
        InputScript::parse("0.5 back\n\xef\xbb\xbf"
                           "0.6 back\n",
                           720, error));
}

}  // namespace

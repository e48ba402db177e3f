/*
 * Checks the step that takes messages from the host's UTF-16 text to the bridge's callbacks, and
 * the conversion of game text the other way. Incoming text is refused whole when malformed, while
 * outgoing text is repaired. A message that passes the checks is only queued, so its effect needs
 * a frame to appear; a refused one returns the reason at once.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bridge/GameSdkQuarn.h"
#include "bridge/hostMessages.h"
#include "helpers/Harness.h"

using testing_support::Harness;

namespace {

// One bad unit refuses the whole string. In D800 D800 DC00 the last two units form a pair, but the
// first has no partner. The NUL case passes its length, 4, because construction from the bare
// literal would stop at the NUL.
TEST(BridgeHostMessages, JavaTextBecomesUtf8OnlyWhenItIsWhole) {
    const struct {
        std::u16string in;
        std::optional<std::string> out;
    } cases[] = {
        {u"SdkCallVideoSuccess", "SdkCallVideoSuccess"},
        {u"", ""},
        {u"金币", "金币"},
        {u"\U0001F3B1", "\xF0\x9F\x8E\xB1"},  // a pair of surrogates
        {u"é", "\xC3\xA9"},
        {u"a\xD800", std::nullopt},  // a high surrogate at the end
        {u"\xDC00z", std::nullopt},  // a low surrogate alone
        {u"\xD800\xD800\xDC00", std::nullopt},
        {std::u16string(u"Sdk\0", 4), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(hostMessages::toUtf8(c.in), c.out);
}

// Each bad byte gets its own U+FFFD: the cut-short E4 BD gives two, although both bytes could
// begin a valid character.
TEST(BridgeHostMessages, GameTextBecomesUtf16WithMalformedBytesReplaced) {
    const struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"X", u"X"},
        {"插页广告", u"插页广告"},
        {"\xF0\x9F\x8E\xB1", u"\U0001F3B1"},
        {"a\xFFz", u"a\xFFFDz"},
        {"\xC0\x80", u"\xFFFD\xFFFD"},                      // an overlong NUL
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // beyond U+10FFFF
        {"\xE4\xBD", u"\xFFFD\xFFFD"},                      // cut short
    };
    for (const auto& c : cases) EXPECT_EQ(hostMessages::toUtf16(c.in), c.out) << c.in;
}

TEST(BridgeHostMessages, OnlyTheBridgesCallbacksGetThrough) {
    Harness h;
    // The bridge must exist first, since the messages are addressed to its object, Sdk.
    GameSdkQuarn::instance();
    // One unit over the limit, the shortest name that is too long.
    const std::u16string tooLong(hostMessages::kMaxNameLength + 1, u'S');
    const struct {
        std::u16string object, method;
        const char* dropped;  ///< nullptr: delivered
    } cases[] = {
        {u"Sdk", u"SdkCallPauseGame", nullptr},
        {u"Sdk", u"SdkCallShareFail", nullptr},
        {u"Sdk", u"SdkCallNothing", "Sdk offers no callback \"SdkCallNothing\""},
        {u"Sdk", u"Sdk\x01", "Sdk offers no callback \"Sdk?\""},
        {u"Sdk", u"VideoSuccess", "Sdk offers no callback \"VideoSuccess\""},
        {u"SDK", u"SdkCallPauseGame", "no scene object \"SDK\" takes host messages"},
        {u"Sdk", u"\xDBFF", "method name is not valid text"},
        {u"\xDBFF", u"SdkCallPauseGame", "object name is not valid text"},
        {tooLong, u"SdkCallPauseGame", "object name longer than 64 characters"},
        {u"Sdk", tooLong, "method name longer than 64 characters"},
    };
    int delivered = 0;
    for (const auto& c : cases) {
        const auto why = hostMessages::deliver(c.object, c.method);
        if (!c.dropped) {
            EXPECT_EQ(why, std::nullopt);
            ++delivered;
        } else {
            // Must be an ASSERT: the next line dereferences the optional.
            ASSERT_TRUE(why.has_value()) << c.dropped;
            EXPECT_EQ(*why, std::string("host message dropped: ") + c.dropped);
        }
    }
    EXPECT_TRUE(h.log().lines().empty()) << "nothing runs before the next frame";
    h.step();
    // Only the two accepted messages leave lines, in the order they were sent; the eight refused
    // ones log nothing here.
    EXPECT_EQ(h.log().lines(),
              (std::vector<std::string>{"SDK 调用暂停游戏!!!!!", "分享失败!!!!!"}));
    EXPECT_EQ(delivered, 2);
}

}  // namespace

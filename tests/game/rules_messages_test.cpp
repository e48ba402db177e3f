#include <gtest/gtest.h>

#include <string>

#include "game/rules_match.h"
#include "match/StaticStrings.h"
#include "screen/GameControllerScript.h"

using rules::Match;

namespace {

constexpr float kFrame = testing_support::Harness::kFrame;

TEST(RulesMessages, TheOpeningMessageWaitsForTheWindowOfTheAppStart) {
    Match m;
    // The game clock starts with the application, and the last message counts as shown at 0.
    m.run(5.9f);
    EXPECT_TRUE(m.shown().empty());
    EXPECT_EQ(m.bubbleAlpha(), 0.f);
    m.run(0.2f);
    ASSERT_EQ(m.shown().size(), 1u);
    EXPECT_EQ(m.shown()[0].text, StaticStrings::youAreBreaking);
    EXPECT_NEAR(m.shown()[0].time, 6.f, 2 * kFrame);
    // It is readable, then hidden five seconds later.
    m.run(1.f);
    EXPECT_EQ(m.bubbleText(), StaticStrings::youAreBreaking);
    EXPECT_GT(m.bubbleAlpha(), 0.99f);
    m.run(4.5f);
    EXPECT_LT(m.bubbleAlpha(), 0.01f);
}

TEST(RulesMessages, AMessageTwoSecondsAfterAnotherShowsFourSecondsLater) {
    Match m;
    m.waitForQuietBubble();
    const float start = m.h.time();
    m.screen().showMessage("first");
    m.run(2.f);
    m.screen().showMessage("second");
    EXPECT_EQ(m.bubbleText(), "first");
    m.run(3.9f);
    EXPECT_EQ(m.bubbleText(), "first");
    m.run(0.2f);
    EXPECT_EQ(m.bubbleText(), "second");

    const auto& shown = m.shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].text, "first");
    EXPECT_NEAR(shown[shown.size() - 2].time, start, 2 * kFrame);
    EXPECT_EQ(shown.back().text, "second");
    EXPECT_NEAR(shown.back().time, start + 6.f, 2 * kFrame);
}

TEST(RulesMessages, AMessageAfterTheWindowShowsAtOnce) {
    Match m;
    m.waitForQuietBubble();
    m.screen().showMessage("first");
    m.run(6.2f);
    m.screen().showMessage("second");
    EXPECT_EQ(m.bubbleText(), "second");
}

TEST(RulesMessages, MessagesWithinOneWindowAllShowWhenItEndsTheLastOneStays) {
    Match m;
    m.waitForQuietBubble();
    const float start = m.h.time();
    m.screen().showMessage("first");
    for (const char* text : {"second", "third", "fourth"}) {
        m.run(1.5f);
        m.screen().showMessage(text);
    }
    m.run(start + 5.9f - m.h.time());
    EXPECT_EQ(m.bubbleText(), "first");
    m.run(0.2f);
    // There is no queue: the waiting messages replace one another as the window ends, in
    // the order they came, and only the last remains readable.
    EXPECT_EQ(m.bubbleText(), "fourth");
    m.run(3.f);
    EXPECT_EQ(m.bubbleText(), "fourth");

    // The next window runs from the last message shown.
    m.screen().showMessage("fifth");
    m.run(2.8f);
    EXPECT_EQ(m.bubbleText(), "fourth");
    m.run(0.3f);
    EXPECT_EQ(m.bubbleText(), "fifth");
}

}  // namespace

/*
 * Sends an invitation from a host client to a guest and checks how it ends on the two sides:
 * agreed, expired, answered too late or declined. The fixture signs both in and records agreements
 * in agreed_ as they are reported, while other endings are read with takeAnswers(). Time is the
 * suite's now_, which moves only while until() or run() polls. A test can therefore let one side's
 * time pass by leaving the other client out of the list.
 */
#include <vector>

#include "client_support.h"

using online::Invitations;
using online::OnlineClient;
using Outcome = Invitations::Outcome;

namespace {

class ClientInvitations : public client_test::ClientSuite {
protected:
    /// The short expiry keeps the game clock's half-minute out of the test.
    static constexpr double kExpiry = 2;

    void SetUp() override {
        ClientSuite::SetUp();
        // A skip in the base SetUp() only returns from that function. Without this check
        // signedIn() would go on to use a null server_.
        if (IsSkipped()) return;
        host_ = signedIn("host", kExpiry);
        guest_ = signedIn("guest", kExpiry);
        for (auto* c : {host_.get(), guest_.get()})
            c->invitations().onAgreed = [this, c](const Invitations::Answer& a) {
                // Stores which client reported the agreement and whom it named, so a test can
                // check both directions and their order.
                agreed_.push_back({c, a.peer});
            };
    }
    /// Invites the guest and waits until the invitation shows there.
    std::string invite() {
        const std::string id = host_->invitations().invite(guest_->jid(), now_);
        // Checked with EXPECT because gtest's ASSERT macros need a function returning void, and
        // this one returns the id.
        EXPECT_TRUE(until({host_.get(), guest_.get()},
                          [&] { return !guest_->invitations().pending().empty(); }));
        return id;
    }
    std::vector<Invitations::Answer> answers(OnlineClient& c) {
        return c.invitations().takeAnswers();
    }

    std::unique_ptr<OnlineClient> host_, guest_;
    std::vector<std::pair<OnlineClient*, std::string>> agreed_;
};

TEST_F(ClientInvitations, AnAcceptedInvitationIsAMatchAgreedOnBothSides) {
    const std::string id = invite();
    ASSERT_EQ(guest_->invitations().pending().size(), 1u);
    const auto& seen = guest_->invitations().pending().front();
    EXPECT_EQ(seen.id, id);
    EXPECT_EQ(seen.peer, host_->jid());
    EXPECT_FALSE(seen.outgoing);

    guest_->invitations().accept(id);
    // Waits for two entries, one from each client. The checks after it also fix the order: the
    // host reports the agreement before the guest does.
    ASSERT_TRUE(until({host_.get(), guest_.get()}, [&] { return agreed_.size() == 2; }));
    EXPECT_EQ(agreed_[0], std::make_pair(host_.get(), guest_->jid()));
    EXPECT_EQ(agreed_[1], std::make_pair(guest_.get(), host_->jid()));
    EXPECT_TRUE(host_->invitations().pending().empty());
    EXPECT_TRUE(guest_->invitations().pending().empty());
}

TEST_F(ClientInvitations, AnUnansweredInvitationExpiresOnBothSides) {
    const std::string id = invite();
    // At 0.01 a round, 2 seconds of game clock take about 200 rounds. The invitation was made
    // before this span began, so it is past its expiry when the span ends.
    run({host_.get(), guest_.get()}, kExpiry);
    const auto hostSide = answers(*host_);
    const auto guestSide = answers(*guest_);
    ASSERT_EQ(hostSide.size(), 1u);
    ASSERT_EQ(guestSide.size(), 1u);
    EXPECT_EQ(hostSide[0].outcome, Outcome::expired);
    EXPECT_EQ(guestSide[0].outcome, Outcome::expired);
    EXPECT_TRUE(agreed_.empty());
}

TEST_F(ClientInvitations, AnAnswerThatComesTooLateIsNoMatch) {
    const std::string id = invite();
    // The host's time runs out while the guest's side, polled no more, still shows it open.
    const double end = now_ + kExpiry;
    // Only the host is polled, so the clock passes the expiry for it alone and the guest's entry
    // stays open to be accepted below.
    until({host_.get()}, [&] { return now_ >= end; });
    ASSERT_EQ(answers(*host_).size(), 1u);
    guest_->invitations().accept(id);
    ASSERT_TRUE(until({host_.get(), guest_.get()},
                      [&] { return guest_->invitations().pending().empty(); }));
    const auto guestSide = answers(*guest_);
    ASSERT_EQ(guestSide.size(), 1u);
    // The guest did accept, yet its own answer must read expired: the host had already closed the
    // invitation, and a match needs both.
    EXPECT_EQ(guestSide[0].outcome, Outcome::expired);
    EXPECT_TRUE(agreed_.empty());
}

TEST_F(ClientInvitations, ADeclinedInvitationEndsOnBothSides) {
    const std::string id = invite();
    guest_->invitations().decline(id);
    ASSERT_TRUE(
        until({host_.get(), guest_.get()}, [&] { return host_->invitations().pending().empty(); }));
    // The host learns of the refusal as an answer of its own, with an outcome distinct from an
    // expiry.
    const auto hostSide = answers(*host_);
    ASSERT_EQ(hostSide.size(), 1u);
    EXPECT_EQ(hostSide[0].outcome, Outcome::declined);
    EXPECT_TRUE(agreed_.empty());
}

}  // namespace

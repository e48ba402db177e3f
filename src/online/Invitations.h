#pragma once

#include <functional>
#include <string>
#include <vector>

#include "online/RefereeProtocol.h"
#include "online/Stanza.h"

namespace online {

/// Invitations to a match between two friends, as direct messages in a namespace of the
/// game's. The inviter's side decides: an answer "accept" that reaches it in time is
/// confirmed back, and only then do both sides count the match as agreed; one that comes
/// late is answered "expired". Either side lets an invitation go after `expiry` seconds of
/// its own clock. The clock is the caller's (`now`), so tests need not wait.
///
/// An invitation names the stake the match is played for, one of the referee's stakes; one
/// without it (from a device older than stakes) is for the lowest, and one naming any other
/// is ignored with a log line.
class Invitations {
public:
    static constexpr const char* kNamespace = "urn:cushion:invite:0";
    static constexpr double kExpirySeconds = 30;

    enum class Outcome { accepted, declined, expired };
    struct Invitation {
        std::string id;
        std::string peer;  ///< bare address of the other player
        bool outgoing = false;
        bool answered = false;  ///< accepted here, waiting for the inviter's confirmation
        double expiresAt = 0;
        int level = 0;  ///< the level the inviter asks to play; 0 when it named none
        int stake = referee_protocol::kStakes.front();
    };
    struct Answer {
        std::string id;
        std::string peer;
        bool outgoing = false;
        Outcome outcome = Outcome::expired;
        int level = 0;
        int stake = referee_protocol::kStakes.front();
    };
    /// The highest level an invitation may name.
    static constexpr int kMaxLevel = 1000;
    using Send = std::function<void(Stanza)>;

    explicit Invitations(Send send, double expiry = kExpirySeconds);

    /// Invites `friendJid` to play `level` (0: none named) for `stake` (one of the referee's
    /// stakes; any other is logged and the lowest is asked); returns the invitation's id.
    std::string invite(const std::string& friendJid, double now, int level = 0,
                       int stake = referee_protocol::kStakes.front());
    /// Sends an open invitation of this side's again (the first may have gone before the
    /// friend was online: invitations are not kept for later); the friend sees it once.
    void remind(const std::string& id);
    /// Answers an invitation received; an unknown id is logged and ignored.
    void accept(const std::string& id);
    void decline(const std::string& id);
    /// Takes an invitation message; false when the stanza is not one.
    bool handle(const Stanza& stanza, double now);
    /// Lets go of the invitations whose time is up.
    void expire(double now);
    /// Everything open (neither agreed, declined nor expired), oldest first.
    const std::vector<Invitation>& pending() const { return pending_; }
    /// How the invitations ended, oldest first, since the last call.
    std::vector<Answer> takeAnswers();
    /// Called once for each match agreed, on both sides; the match itself starts from here.
    std::function<void(const Answer&)> onAgreed;
    int revision() const { return revision_; }

private:
    Send send_;
    double expiry_;
    std::vector<Invitation> pending_;
    std::vector<Answer> answers_;
    long count_ = 0;
    int revision_ = 0;

    Invitation* find(const std::string& id, const std::string& peer);
    void reply(const std::string& peer, const char* what, const std::string& id, int level = 0,
               int stake = 0);
    void finish(const std::string& id, Outcome outcome);
};

}  // namespace online

#pragma once

#include <array>
#include <cstddef>

/// What the game and the referee say to each other. The referee is an XMPP component at
/// "referee.<domain>"; every exchange is a <message> between a player's full JID and the
/// referee's JID that carries exactly one payload element in `kNamespace`. Either side ignores,
/// with one log line, a payload it does not know, one over `kMaxPayloadBytes`, one with a field
/// missing or out of range, and one from a sender that has no say in it; nothing is answered to
/// such a payload, so a hostile sender learns nothing. What is not well-formed XML (invalid
/// UTF-8 included) or is over the server's stanza limit never gets past ejabberd.
///
/// Every match is played for a stake, one of `kStakes`. The referee keeps each account's coin
/// balance (`kStartingCoins` for an account it has never seen) and holds both stakes from the
/// moment it opens the match until the result is recorded: the winner is then paid both stakes
/// (`payout`), and a match with no winner gives each stake back to its owner. Holding and paying
/// are each one transaction of the referee's store, so a result is paid once, whatever is
/// reported again and whenever the referee restarts.
///
/// Game -> referee
///   <seek level="L" stake="S"/>
///                            "play someone": wait for an opponent who seeks the same stake S
///                            (one of `kStakes`; a seek without it is for the lowest). L in
///                            [1, kMaxLevel] is the level wanted; the match is played at the
///                            level of whoever waited longest. A second seek from the same
///                            account while it waits for the same stake only moves the waiting
///                            to the device that sent it; for another stake it replaces it.
///   <open opponent="JID" stake="S" level="L"/>
///                            a match with a friend both sides agreed on (an accepted
///                            invitation): each side names the other's bare JID, with the same S
///                            and L. The referee opens the match, as for a seek, when the second
///                            open arrives within `kOpenWaitSeconds` of the first; the side that
///                            opened first breaks. A first open left unanswered that long is
///                            refused ("expired"); opens that disagree on S or L are both refused
///                            ("terms").
///   <cancel/>                stop waiting (a seek or an open). A player that sent the referee its
///                            presence before seeking also stops waiting when that presence ends.
///   <balance/>               asks for this account's coin balance.
///   <result match="ID" winner="JID" shots="S"/>
///                            the end of match ID as this device saw it: the winner's bare JID
///                            (one of the two players) or "" for no winner, S shots played in
///                            [0, kMaxShots]. Only the match's two players may report, once each;
///                            a later report from the same side is ignored.
///   <presence/> (directed to the referee's JID, no payload)
///                            this device is here. A device sends it before it seeks or opens and
///                            again whenever it signs in again during a match; the server tells
///                            the referee when the device's session ends.
/// Referee -> game
///   <queued/>                the seek or open is taken; a <match/> (or a <refused/>) follows.
///   <cancelled/>             the answer to <cancel/>: this player is not waiting (any more).
///   <refused reason="R" stake="S" coins="N"/>
///                            the seek or open of stake S will not be served; N is this account's
///                            balance. R is one of the `kRefused*` reasons below.
///   <balance coins="N"/>     the answer to <balance/>: N coins, stakes held in open matches
///                            already taken off.
///   <match id="ID" room="ROOM" opponent="JID" breaker="JID" level="L" stake="S" coins="N"
///          opponentCoins="M"/>
///                            a match is open: ROOM is the bare JID of a members-only room whose
///                            only members are the two players (enter it with the account name,
///                            the JID's part before '@', as the nickname); breaker is the bare
///                            JID of the side that breaks. Both stakes S are held: N is this
///                            player's balance after that, M the opponent's.
///   <announce/>              sent to the players of every open match when the referee starts
///                            again: each device that gets it sends its presence again (see
///                            <presence/> above); a side none of whose devices does is away.
///   <recorded match="ID" winner="JID" rule="R" payout="P" coins="N" opponentCoins="M"/>
///                            the result as stored, sent to both players. R is one of the
///                            `kRule*` names below; winner "" means none. P coins (both stakes)
///                            went to the winner, 0 when there is none and each stake went back.
///                            N is the receiver's balance after the payout, M the opponent's:
///                            what a device shows and keeps, in one write.
///
/// How a result is decided (the referee's rule): when both sides report the same winner it is
/// recorded ("agreed"). When they report different winners nobody wins ("disputed"). When only
/// one side reports within `kResultWaitSeconds` of that report (a referee may be set to
/// another wait), its report is recorded, the silent side being taken to have left the match
/// ("unanswered"). A side whose every device has been away (its session over) for
/// `kForfeitSeconds` (a referee may be set to another bound) loses ("forfeit"): the other side
/// wins, or nobody when both are away; a side back within the bound loses nothing. A result is
/// recorded once.
namespace online::referee_protocol {

inline constexpr const char* kNamespace = "urn:cushion:referee:0";

inline constexpr const char* kSeek = "seek";
inline constexpr const char* kCancel = "cancel";
inline constexpr const char* kResult = "result";
inline constexpr const char* kQueued = "queued";
inline constexpr const char* kCancelled = "cancelled";
inline constexpr const char* kMatch = "match";
inline constexpr const char* kRecorded = "recorded";
inline constexpr const char* kOpen = "open";
inline constexpr const char* kBalance = "balance";
inline constexpr const char* kRefused = "refused";
inline constexpr const char* kAnnounce = "announce";

inline constexpr const char* kLevel = "level";
inline constexpr const char* kId = "id";
inline constexpr const char* kRoom = "room";
inline constexpr const char* kOpponent = "opponent";
inline constexpr const char* kBreaker = "breaker";
inline constexpr const char* kMatchId = "match";
inline constexpr const char* kWinner = "winner";
inline constexpr const char* kShots = "shots";
inline constexpr const char* kRule = "rule";
inline constexpr const char* kStake = "stake";
inline constexpr const char* kCoins = "coins";
inline constexpr const char* kOpponentCoins = "opponentCoins";
inline constexpr const char* kPayout = "payout";
inline constexpr const char* kReason = "reason";

inline constexpr const char* kRuleAgreed = "agreed";
inline constexpr const char* kRuleDisputed = "disputed";
inline constexpr const char* kRuleUnanswered = "unanswered";
inline constexpr const char* kRuleForfeit = "forfeit";

/// This account cannot cover the stake.
inline constexpr const char* kRefusedCoins = "coins";
/// The opponent could not cover the stake when the match was to open.
inline constexpr const char* kRefusedOpponent = "opponent";
/// The friend never opened the same match within `kOpenWaitSeconds`.
inline constexpr const char* kRefusedExpired = "expired";
/// The two opens disagree on the stake or the level.
inline constexpr const char* kRefusedTerms = "terms";
/// The referee could not set the match up; seeking again may work.
inline constexpr const char* kRefusedFailed = "failed";

/// The stakes a match may be played for, lowest first.
inline constexpr std::array<int, 3> kStakes = {100, 500, 2000};
/// The balance of an account the referee has never seen.
inline constexpr int kStartingCoins = 1000;

/// A match id is 32 lower-case hex digits (128 random bits); it is also the room's node.
inline constexpr std::size_t kMatchIdLength = 32;
/// The serialized payload element, attributes included.
inline constexpr std::size_t kMaxPayloadBytes = 1024;
/// A bare JID in a field.
inline constexpr std::size_t kMaxJidLength = 256;
inline constexpr int kMaxLevel = 1000;
inline constexpr int kMaxShots = 100000;
inline constexpr int kResultWaitSeconds = 120;
inline constexpr int kOpenWaitSeconds = 30;
inline constexpr int kForfeitSeconds = 30;

}  // namespace online::referee_protocol

#pragma once

#include <cstddef>

/// What the game and the referee say to each other. The referee is an XMPP component at
/// "referee.<domain>"; every exchange is a <message> between a player's full JID and the
/// referee's JID that carries exactly one payload element in `kNamespace`. Either side ignores,
/// with one log line, a payload it does not know, one over `kMaxPayloadBytes`, one with a field
/// missing or out of range, and one from a sender that has no say in it; nothing is answered to
/// such a payload, so a hostile sender learns nothing.
///
/// Game -> referee
///   <seek level="L"/>        "play someone": wait for an opponent. L in [1, kMaxLevel] is the
///                            level wanted; the match is played at the level of whoever waited
///                            longest. A second seek from the same account while it waits
///                            only moves the waiting to the device that sent it.
///   <cancel/>                stop waiting. A player that sent the referee its presence before
///                            seeking also stops waiting when that presence ends (offline).
///   <result match="ID" winner="JID" shots="S"/>
///                            the end of match ID as this device saw it: the winner's bare JID
///                            (one of the two players) or "" for no winner, S shots played in
///                            [0, kMaxShots]. Only the match's two players may report, once each;
///                            a later report from the same side is ignored.
/// Referee -> game
///   <queued/>                the seek is taken; a <match/> follows when an opponent comes.
///   <cancelled/>             the answer to <cancel/>: this player is not waiting (any more).
///   <match id="ID" room="ROOM" opponent="JID" breaker="JID" level="L"/>
///                            a match is open: ROOM is the bare JID of a members-only room whose
///                            only members are the two players (enter it with the account name,
///                            the JID's part before '@', as the nickname); breaker is the bare
///                            JID of the side that breaks.
///   <recorded match="ID" winner="JID" rule="R"/>
///                            the result as stored, sent to both players. R is one of the
///                            `kRule*` names below; winner "" means none.
///
/// How a result is decided (the referee's rule): when both sides report the same winner it is
/// recorded ("agreed"). When they report different winners nobody wins ("disputed"). When only
/// one side reports within `kResultWaitSeconds` of that report (a referee may be set to
/// another wait), its report is recorded, the silent side being taken to have left the match
/// ("unanswered"). A result is recorded once.
namespace online::referee_protocol {

inline constexpr const char* kNamespace = "urn:cushion:referee:0";

inline constexpr const char* kSeek = "seek";
inline constexpr const char* kCancel = "cancel";
inline constexpr const char* kResult = "result";
inline constexpr const char* kQueued = "queued";
inline constexpr const char* kCancelled = "cancelled";
inline constexpr const char* kMatch = "match";
inline constexpr const char* kRecorded = "recorded";

inline constexpr const char* kLevel = "level";
inline constexpr const char* kId = "id";
inline constexpr const char* kRoom = "room";
inline constexpr const char* kOpponent = "opponent";
inline constexpr const char* kBreaker = "breaker";
inline constexpr const char* kMatchId = "match";
inline constexpr const char* kWinner = "winner";
inline constexpr const char* kShots = "shots";
inline constexpr const char* kRule = "rule";

inline constexpr const char* kRuleAgreed = "agreed";
inline constexpr const char* kRuleDisputed = "disputed";
inline constexpr const char* kRuleUnanswered = "unanswered";

/// A match id is 32 lower-case hex digits (128 random bits); it is also the room's node.
inline constexpr std::size_t kMatchIdLength = 32;
/// The serialized payload element, attributes included.
inline constexpr std::size_t kMaxPayloadBytes = 1024;
/// A bare JID in a field.
inline constexpr std::size_t kMaxJidLength = 256;
inline constexpr int kMaxLevel = 1000;
inline constexpr int kMaxShots = 100000;
inline constexpr int kResultWaitSeconds = 120;

}  // namespace online::referee_protocol

#pragma once

#include <cstddef>

/// What the two devices of a match say to each other: direct <message type="chat"> stanzas
/// between the players' accounts (chat, so the server keeps one for a device that is briefly
/// away), each carrying one payload element in `kNamespace`. A receiver ignores, with one log
/// line, a payload from anyone but the match's other player, one over `kMaxPayloadBytes`, one
/// with a field missing or out of range, and one out of sequence; a copy of one already taken
/// (a resent stanza) is dropped quietly.
///
/// Shots are numbered from 1 across the whole match, whoever plays them; `seq` of the next
/// shot is always one more than the last shot either side sent or took.
///
///   <shot seq="N" dx="X" dy="Y" power="P" cue="C" sx="SX" sy="SY" sz="SZ"
///         [cx="X" cy="Y" cz="Z"]/>
///       sent by the shooter at the strike: the aim (a direction in the table's plane,
///       normalised by the receiver), the strength P, a whole number in [1, kMaxStrength] as
///       the power bar gives it, the power bonus C of the shooter's cue in [0, kMaxCuePower]
///       (the two players may own different cues), where the cue meets the ball off its
///       centre (the spin offset, each part in [-kMaxSpin, kMaxSpin]), and the cue ball's
///       position when it was placed by hand.
///   <rest seq="N" verdict="V" lives="L" [message="M"] [potted="1"] [scratch="1"]>
///         <ball n="I" x="X" y="Y" z="Z" [potted="1"]/>...</rest>
///       sent by the shooter once the balls of shot N are at rest: where each ball lies
///       (I in [0, kMaxBalls), each once; potted="1" for a ball off the table) and the
///       verdict: V a short word of the rules, L the lives left after the shot in
///       [-kMaxLives, kMaxLives], M the rules' message for the shot (printable, at most
///       kMaxMessage bytes), potted="1" when an object ball dropped and scratch="1" when the
///       cue ball did.
///   <aim seq="N" dx="X" dy="Y"/>
///       the shooter's aim while it lines up shot N, at most `kAimPerSecond` a second.
///   <chat id="N"/>
///       a fixed phrase from either side at any time, N in [0, kMaxPhrase), at most one every
///       `kChatSeconds` (wall clock); a faster one is dropped with a log line. Phrases travel
///       as ids only, so nothing typed by a player ever reaches the other.
namespace online::match {

inline constexpr const char* kNamespace = "urn:cushion:match:0";
inline constexpr const char* kShot = "shot";
inline constexpr const char* kRest = "rest";
inline constexpr const char* kAim = "aim";
inline constexpr const char* kChat = "chat";

inline constexpr std::size_t kMaxPayloadBytes = 4096;
inline constexpr int kMaxBalls = 24;
inline constexpr std::size_t kMaxVerdict = 32;
inline constexpr long kMaxSequence = 100000;
inline constexpr int kMaxStrength = 50;
inline constexpr double kMaxSpin = 1;
inline constexpr int kMaxCuePower = 100;
inline constexpr int kMaxLives = 1000;
inline constexpr std::size_t kMaxMessage = 64;
/// No table coordinate lies further out than this from the table's centre.
inline constexpr double kMaxCoordinate = 100;
inline constexpr double kAimPerSecond = 4;
/// The number of chat phrases this version knows; the game's phrase table has as many.
inline constexpr int kMaxPhrase = 8;
inline constexpr double kChatSeconds = 1;

}  // namespace online::match

#pragma once

#include <cstddef>

/// What the two devices of a match say to each other: direct <message type="chat"> stanzas
/// between the players' accounts (chat, so the server keeps one for a device that is briefly
/// away), each carrying one payload element in `kNamespace`. A receiver ignores, with one log
/// line, a payload from anyone but the match's other player, one in a message of another type
/// (an error bounced back, a headline), one over `kMaxPayloadBytes`, one with a field missing
/// or out of range, one out of sequence, and a copy of a shot or rest already taken (a resent
/// stanza, or a replay).
///
/// Shots are numbered from 1 across the whole match, whoever plays them (a rematch goes on
/// from the match before); `seq` of the next shot is always one more than the last shot
/// either side sent or took.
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
///   <rematch seq="N"/>
///       after the match whose last shot was N, from either side: this player wants another
///       match against the same opponent on the same level. The same stanza answers the other
///       side's; each side sends one a match, and a second one, or one for another shot than
///       the match's last, is ignored with a log line. Once a side has sent its own and heard
///       the other's, the match starts again with the side that did not break last breaking,
///       fresh counts, and shots numbered on from N + 1, so nothing of the match before passes
///       for the new one. In a staked match each side opens the new match with the referee
///       (<open/>, RefereeProtocol.h), and the referee lets the first opener break: the side
///       that breaks next opens before it sends its <rematch/>, the other once it has sent
///       its own and heard that one.
///   <leave seq="N"/>
///       after the match whose last shot was N: this player went back to the menu (by choice,
///       or with no answer to a rematch for `kRematchAnswerSeconds`), so no rematch follows.
///       At most one a match, as for <rematch/>.
///   <sync last="N"/>
///       sent by a device that came back with a new session (or a new process) and cannot
///       know what it missed: N is the last shot whose rest it took or sent (0 for none). It is
///       answered with a <position/>. An answerer behind N asks back with a <sync/> of its own;
///       one that heard a shot after its own last position drops that shot, whose shooter
///       lost it with its rest and plays it again.
///   <position last="N" lives="L" turn="me|you" [hand="1"] myshots="A" yourshots="B"
///             mypots="C" yourpots="D" lastpot="me|you|none">
///         <ball n="I" x="X" y="Y" z="Z" [potted="1"]/>...</position>
///       the last position the sender had after shot N's hand-over (the lives spent, the cue
///       ball back on its spot): where each ball lies, the lives left, who is at the table
///       next ("me" the sender) and whether with the cue ball in hand, each side's shots and
///       pots and who potted last, all as the sender counts them. It is taken only in answer
///       to a <sync/>, and only when N is not behind the receiver's own last position; it is
///       answered once the sender's table is at rest, never while its own shot rolls.
///   <over/>
///       the answer to a <sync/> from a device whose match with the sender has ended.
///
/// What a device missed while it had no session is not needed from the server: chat
/// messages to an account with no session wait in ejabberd's offline storage and usually
/// arrive at the next sign-in, but a <sync/> makes the two tables whole without them, and a
/// copy arriving after it is dropped as already taken.
namespace online::match {

inline constexpr const char* kNamespace = "urn:cushion:match:0";
inline constexpr const char* kShot = "shot";
inline constexpr const char* kRest = "rest";
inline constexpr const char* kAim = "aim";
inline constexpr const char* kChat = "chat";
inline constexpr const char* kRematch = "rematch";
inline constexpr const char* kLeave = "leave";
inline constexpr const char* kSync = "sync";
inline constexpr const char* kPosition = "position";
inline constexpr const char* kOver = "over";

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
/// An offer of a rematch, or both sides' yes waiting for the referee, lapses after this long
/// (wall clock): the side still waiting leaves.
inline constexpr double kRematchAnswerSeconds = 30;

}  // namespace online::match

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/Stanza.h"

namespace online {

/// One match's messages between its two devices, as direct messages to the other player's
/// account (see MatchProtocol.h). It keeps the shot count both sides agree on and hands on
/// only what the other player sent, in order and once; everything else is logged and
/// dropped. The game plays what it hears (`onShot`, `onRest`, `onAim`, `onChat`) on its main
/// thread.
class MatchLink {
public:
    struct Point {
        double x = 0, y = 0, z = 0;
    };
    struct Shot {
        long seq = 0;  ///< set by `sendShot`
        double aimX = 0, aimY = 0;
        int strength = 1;
        Point spin;
        std::optional<Point> cueBallInHand;
        int cuePower = 0;  ///< the power bonus of the shooter's cue
    };
    struct Ball {
        int number = 0;
        Point position;
        bool potted = false;
    };
    struct Rest {
        long seq = 0;  ///< set by `sendRest`: the last shot sent
        std::string verdict;
        std::vector<Ball> balls;
        int lives = 0;         ///< left after the shot
        std::string message;   ///< the rules' message for the shot; empty for none
        bool potted = false;   ///< an object ball dropped
        bool scratch = false;  ///< the cue ball dropped
    };
    struct Aim {
        long seq = 0;
        double aimX = 0, aimY = 0;
    };
    /// The last position a device had after a shot's hand-over, as the device that sends it
    /// counts: "my" is the sender's side, "your" the receiver's.
    struct Position {
        long last = 0;  ///< the shots played up to it
        std::vector<Ball> balls;
        int lives = 0;
        bool myTurn = false;  ///< the sender is at the table next
        bool cueBallInHand = false;
        int myShots = 0, yourShots = 0, myPots = 0, yourPots = 0;
        enum class LastPot { none, me, you } lastPot = LastPot::none;
    };
    using Send = std::function<void(Stanza)>;
    /// Seconds of the wall clock, which paces the other side's chat.
    using Clock = std::function<double()>;

    /// `peer` is the other player's address (any resource of it is heard); `clock` is the
    /// steady clock unless given.
    MatchLink(Send send, const std::string& peer, Clock clock = nullptr);

    /// Numbers the shot as the next of the match and sends it; returns its number.
    long sendShot(Shot shot);
    /// Sends where the balls of the last shot sent came to rest.
    void sendRest(Rest rest);
    /// Sends the aim of the shot being lined up, unless one went less than
    /// 1/`kAimPerSecond` s ago (`now` is the game clock); the last aim is what counts.
    void sendAim(double aimX, double aimY, double now);
    /// Sends chat phrase `phraseId`; an id out of [0, kMaxPhrase) is logged and not sent.
    void sendChat(int phraseId);

    /// Asks the other device where the match stands; the last position this device had is
    /// after shot `last`. Only an answer to this is taken as a position.
    void sendSync(long last);
    /// Answers a sync with the last position this device had.
    void sendPosition(const Position& position);
    /// Answers a sync: the match with the other device is over here.
    void sendOver();
    /// Both sides' shot count goes back (or on) to `last`, the position the match goes on from:
    /// the next shot is `last` + 1 and anything up to `last` is a copy.
    void rewind(long last);

    /// After the match: asks for a rematch, or answers the other side's ask with yes.
    void sendRematch();
    /// After the match: this side has gone back to the menu.
    void sendLeave();

    /// Takes the stanza if it is a match message; false if not.
    bool handle(const Stanza& stanza);

    std::function<void(const Shot&)> onShot;
    /// Asked before a shot of the other player is taken: false while this device's side is
    /// at the table, when no shot of the other's can be due. Unset, every shot in sequence is.
    std::function<bool()> opponentAtTable;
    std::function<void(const Rest&)> onRest;
    std::function<void(const Aim&)> onAim;
    std::function<void(int phraseId)> onChat;
    /// The other side's rematch or leave after shot `seq`, the last of the match so far.
    std::function<void(long seq)> onRematch, onLeave;
    std::function<void(long last)> onSync;
    std::function<void(const Position&)> onPosition;
    std::function<void()> onOver;

    /// The last shot either side played.
    long lastShot() const { return lastShot_; }
    const std::string& peer() const { return peer_; }
    /// A sync went out and its answer has not come.
    bool syncAsked() const { return syncAsked_; }

private:
    Send send_;
    std::string peer_;
    long lastShot_ = 0;
    long lastShotTaken_ = 0;  ///< the last shot of the other side
    long lastRestTaken_ = 0;
    double lastAimSent_ = -1e9;
    Clock clock_;
    double lastChatTaken_ = -1e9;
    bool syncAsked_ = false;  ///< a sync went out and no position or over came back yet
    long syncedFrom_ = 0;     ///< the last shot of the position that sync was sent from

    void sendPayload(Stanza payload);
    void takeShot(const Stanza& payload);
    void takeRest(const Stanza& payload);
    void takeAim(const Stanza& payload);
    void takeChat(const Stanza& payload);
    long rematchTaken_ = 0, leaveTaken_ = 0;  ///< the last shot each was taken after
    void sendAfterMatch(const char* name);
    void takeAfterMatch(const Stanza& payload, long& takenAfter,
                        const std::function<void(long)>& deliver);
    void takeSync(const Stanza& payload);
    void takePosition(const Stanza& payload);
    void takeOver();
};

}  // namespace online

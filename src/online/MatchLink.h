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

    /// Takes the stanza if it is a match message; false if not.
    bool handle(const Stanza& stanza);

    std::function<void(const Shot&)> onShot;
    std::function<void(const Rest&)> onRest;
    std::function<void(const Aim&)> onAim;
    std::function<void(int phraseId)> onChat;

    /// The last shot either side played.
    long lastShot() const { return lastShot_; }
    const std::string& peer() const { return peer_; }

private:
    Send send_;
    std::string peer_;
    long lastShot_ = 0;
    long lastShotTaken_ = 0;  ///< the last shot of the other side
    long lastRestTaken_ = 0;
    double lastAimSent_ = -1e9;
    Clock clock_;
    double lastChatTaken_ = -1e9;

    void sendPayload(Stanza payload);
    void takeShot(const Stanza& payload);
    void takeRest(const Stanza& payload);
    void takeAim(const Stanza& payload);
    void takeChat(const Stanza& payload);
};

}  // namespace online

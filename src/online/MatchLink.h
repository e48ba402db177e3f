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
/// dropped. The game plays what it hears (`onShot`, `onRest`, `onAim`) on its main thread.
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
    };
    struct Ball {
        int number = 0;
        Point position;
    };
    struct Rest {
        long seq = 0;  ///< set by `sendRest`: the last shot sent
        std::string verdict;
        std::vector<Ball> balls;
    };
    struct Aim {
        long seq = 0;
        double aimX = 0, aimY = 0;
    };
    using Send = std::function<void(Stanza)>;

    /// `peer` is the other player's address (any resource of it is heard).
    MatchLink(Send send, const std::string& peer);

    /// Numbers the shot as the next of the match and sends it; returns its number.
    long sendShot(Shot shot);
    /// Sends where the balls of the last shot sent came to rest.
    void sendRest(Rest rest);
    /// Sends the aim of the shot being lined up, unless one went less than
    /// 1/`kAimPerSecond` s ago (`now` is the game clock); the last aim is what counts.
    void sendAim(double aimX, double aimY, double now);

    /// Takes the stanza if it is a match message; false if not.
    bool handle(const Stanza& stanza);

    std::function<void(const Shot&)> onShot;
    std::function<void(const Rest&)> onRest;
    std::function<void(const Aim&)> onAim;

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

    void sendPayload(Stanza payload);
    void takeShot(const Stanza& payload);
    void takeRest(const Stanza& payload);
    void takeAim(const Stanza& payload);
};

}  // namespace online

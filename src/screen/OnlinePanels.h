#pragma once

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

/// The two players of an online match on the top bar: each side's avatar (painted from its
/// name), name and coin balance, the match's stake between them, a mark on the side at the
/// table, and the chat phrases each side sends, shown in a bubble under its panel. Side 1
/// (`kMe`) is this device's player, at the left; side 2 the opponent, at the right. It is
/// built hidden with the game scene and shows only once `showPlayers` is called, so the
/// offline game never sees it. It knows nothing of the network: the online match drives it.
class OnlinePanels : public engine::Behaviour {
public:
    static constexpr int kMe = 1;
    static constexpr int kOpponent = 2;
    /// How long a chat bubble stays, in seconds of the game clock.
    static constexpr float kBubbleSeconds = 2.5f;

    /// The game scene's panels, set when the scene is built; empty in any other scene.
    static inline engine::Ref<OnlinePanels> instance;

    struct Player {
        std::string name;
        long coins = 0;
    };

    /// One side's widgets, wired by the scene.
    struct SidePanel {
        engine::Ref<engine::Image> avatar;
        engine::Ref<engine::Text> initial, name, balance;
        engine::Ref<engine::GameObject> turnMark;  ///< shown while the side is at the table
        engine::Ref<engine::GameObject> bubble;
        engine::Ref<engine::Text> bubbleText;
    };
    SidePanel sides[2];
    engine::Ref<engine::GameObject> players;  ///< both panels and the stake
    engine::Ref<engine::Text> stake;
    engine::Ref<engine::GameObject> chatButton;

    /// Shows the online interface with both players and the stake each side put up; the
    /// side at the table is the breaker, `kMe`, until `setTurn` says otherwise.
    void showPlayers(const Player& me, const Player& opponent, int stake);
    /// Marks `side` (kMe or kOpponent) as the one at the table.
    void setTurn(int side);
    void setBalance(int side, long coins);
    /// Shows phrase `phraseId` in a bubble under `side`'s panel for kBubbleSeconds; a newer
    /// phrase of the same side replaces it and has the whole time again. A side or phrase
    /// not known is logged and shows nothing.
    void showBubble(int side, int phraseId);
    int turn() const { return turn_; }

    /// A player's name as the online screens show it: at most kShownName characters, a
    /// longer one cut with "…", so that every name fits its place.
    static constexpr int kShownName = 12;
    static std::string shownName(const std::string& name);

private:
    SidePanel* panel(int side, const char* what);
    engine::Coroutine hideBubbleLater(int side);

    int turn_ = kMe;
    int bubbleTimer_[2] = {-1, -1};
};

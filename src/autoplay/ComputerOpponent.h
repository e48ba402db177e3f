#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/GameObject.h"

class AutoPlayer;

/// Plays Player 2's turns of the match it is placed in, through the pointer as a person at
/// the device would, at the autoplayer preset it is given: after a short pause the cue is seen
/// turning to its aim, then the power bar is pulled. The match's own rules, lives and messages
/// judge its shots; Player 1's turns are never touched.
///
/// It weighs shots by their geometry alone: playing them out in forked copies is unsafe in a
/// windowed game (audio and render threads, the store on disk). It writes no saved value.
///
/// While the computer has the table, the player's pointer is muted: `shield` (a clear
/// full-screen catcher under the match screen's buttons) takes the presses that would reach
/// the power bar or the cue ball, and the pointer state the cue's drag reads is cleared
/// before any script reads it. Both stand aside from a frame before the computer's own
/// pointer goes down until the host has taken its last event.
class ComputerOpponent : public engine::Behaviour {
public:
    static constexpr int kSide = 2;

    std::string preset = "casual";
    std::uint32_t seed = 0;
    engine::Ref<engine::GameObject> shield;

    /// Adds the computer to the running match when the saved setting asks for it.
    static void joinIfChosen(engine::Ref<engine::GameObject> shield);
    static void registerScriptOrder();

    void Start() override;
    void Update() override;

    /// The computer has the table now.
    bool hasTheTable() const;
    AutoPlayer* player() const { return player_; }

private:
    AutoPlayer* player_ = nullptr;
};

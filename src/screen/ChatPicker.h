#pragma once

#include <functional>
#include <limits>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

class OnlinePanels;

/// The chat button's picker of the fixed phrases. Choosing one closes the picker, shows the
/// phrase in this player's bubble and hands its id to `onSend`; at most one phrase goes out a
/// second: until the second is over the phrase buttons are shown disabled and a tap on them
/// does nothing. The chat button opens and closes it.
class ChatPicker : public engine::Behaviour {
public:
    static constexpr float kSecondsBetweenPhrases = 1.f;

    /// The game scene's picker, set when the scene is built; empty in any other scene.
    static inline engine::Ref<ChatPicker> instance;

    /// Called with the id of each phrase the player sends (see ChatPhrases).
    std::function<void(int phraseId)> onSend;

    engine::Ref<engine::GameObject> picker;                  ///< the card of phrase buttons
    std::vector<engine::Ref<engine::Button>> phraseButtons;  ///< indexed by phrase id
    engine::Ref<OnlinePanels> panels;

    void Update() override;

    void toggle();  ///< the chat button
    void close();
    /// Sends phrase `phraseId` as a tap on its button does.
    void send(int phraseId);
    /// A phrase may go out now.
    bool ready() const;

private:
    void showReady(bool ready);

    float lastSent_ = -std::numeric_limits<float>::infinity();
    int shownReady_ = -1;
};

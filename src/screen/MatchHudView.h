#pragma once

#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

/// Keeps the match screen's read-outs in step with the match: the mark and name colour of
/// the side at the table, the balls still on the table and those potted, and the coin
/// balance on the level-complete panel.
class MatchHudView : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> turnMark1;
    engine::Ref<engine::GameObject> turnMark2;
    engine::Ref<engine::Text> name1;
    engine::Ref<engine::Text> name2;
    engine::Ref<engine::Text> ballsLeft;
    engine::Ref<engine::Text> potted;  ///< "potted/rack", beside the tube
    engine::Ref<engine::Text> coinBalance;

    void Update() override;
};

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UI.h"

/// One self-contained catalogue item: its price, its power, aim and time marks and an owned
/// look. It works on the match state's shop values and saves nothing.
class CueShopController : public engine::Behaviour {
public:
    int index = 0;  ///< the item's cue index
    int additionalPower = 0;
    int additionalAim = 0;
    int additionalTime = 0;
    int price = 25;
    engine::Ref<engine::Text> priceText;
    std::vector<engine::Ref<engine::Image>> forceIndicators;
    std::vector<engine::Ref<engine::Image>> aimIndicators;
    std::vector<engine::Ref<engine::Image>> timeIndicators;
    engine::Ref<engine::Image> button;
    engine::Ref<engine::Text> buttonText;
    std::shared_ptr<engine::Texture> blueSprite;  ///< the owned look of `button`
    bool own = false;

    CueShopController();
    void Start() override;
    /// A press on the item: use it when owned, else take it if the coin count allows.
    void buyCue();

    /// At least two digits, a single space between groups of three: 05, 25, 1 500.
    static std::string formatPrice(int value);

private:
    void takeOwnership();
};

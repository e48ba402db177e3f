#pragma once

#include "engine/scene/Component.h"
#include "engine/time/Coroutine.h"

/// The launch screen's controller: three seconds after its scene starts it loads "Menu".
class loading : public engine::Behaviour {
public:
    static constexpr float kSeconds = 3.f;

    void Start() override;

private:
    engine::Coroutine toMenu();
};

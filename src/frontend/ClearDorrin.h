#pragma once

#include "engine/scene/Component.h"

/// Erases the saved progress when a control wired to `clear` is used; idle otherwise.
class ClearDorrin : public engine::Behaviour {
public:
    ClearDorrin();
    /// Every key of the prefs store at once: levels, coins, owned cues and the first-run flag.
    void clear();
};

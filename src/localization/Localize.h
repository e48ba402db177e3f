#pragma once

#include <string>

#include "engine/scene/Component.h"

/// Fills the text label or picture on its object with the table entry for `Key` when the
/// object is created. Pictures are resources at the table's "FilePath" followed by the entry.
class Localize : public engine::Behaviour {
public:
    std::string Key;       ///< set in the scene
    std::string filePath;  ///< the picture folder last read from the table

    void Awake() override { LoadKey(); }
    void LoadKey();
};

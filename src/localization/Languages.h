#pragma once

#include <string>

#include "engine/scene/Component.h"

/// Chooses the language once per process, from the device's system language, and reads its
/// table. Runs when an object carrying it is created and before every lookup.
class Languages : public engine::Behaviour {
public:
    static inline bool isInitLanguages = false;

    static void Init();
    /// The table for a device language: Chinese of any script reads "ChineseSimplified",
    /// every other language "DefaultLanguage".
    static std::string languageFor(const std::string& systemLanguage);

    void Awake() override { Init(); }
};

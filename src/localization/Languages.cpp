/*
 * Maps the device's language to a table name and has Localization load it, at most once per
 * process.
 */
#include "localization/Languages.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "localization/Localization.h"

using engine::Log;

std::string Languages::languageFor(const std::string& systemLanguage) {
    if (systemLanguage == "Chinese" || systemLanguage == "ChineseSimplified" ||
        systemLanguage == "ChineseTraditional")
        return "ChineseSimplified";
    return "DefaultLanguage";
}

void Languages::Init() {
    if (isInitLanguages) return;
    Log::line("[Languages] Init called.");
    const std::string device = engine::Platform::systemLanguage();
    Localization::setLanguage(languageFor(device));
    Log::print("[Languages] Language set to: ", Localization::language());
    Log::print("[Languages] systemLanguage is: ", device);
    // Set even when the table was not found, so later lookups return their keys instead of trying
    // the read again.
    isInitLanguages = true;
}

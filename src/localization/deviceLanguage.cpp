/*
 * Turns a locale code or a command-line option into a language name, with English as the fallback.
 */
#include "localization/deviceLanguage.h"

#include <SDL.h>

namespace deviceLanguage {

std::string fromLocale(std::string_view languageCode) {
    // Comparing two characters lets "zh_TW" match as well as "zh".
    if (languageCode.substr(0, 2) == "zh") return "ChineseSimplified";
    if (languageCode == "ja") return "Japanese";
    return "English";
}

std::string preferred() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return "English";
    const std::string name = locales[0].language ? fromLocale(locales[0].language) : "English";
    // The list belongs to the caller; name is already a copy, so freeing it here is fine.
    SDL_free(locales);
    return name;
}

std::string forOption(const std::string& option) {
    if (option == "zh") return "ChineseSimplified";
    if (option == "default") return "English";
    return preferred();
}

}  // namespace deviceLanguage

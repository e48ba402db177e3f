#pragma once

#include <string>
#include <string_view>

/// The device's language as the host names it ("English", "ChineseSimplified", ...).
namespace deviceLanguage {

/// The language name of a locale's language code: any Chinese ("zh", "zh_TW", ...) gives
/// "ChineseSimplified", "ja" gives "Japanese", anything else (or nothing) "English".
std::string fromLocale(std::string_view languageCode);

/// The first of the user's preferred locales, through SDL; "English" when none is known.
std::string preferred();

/// What `--lang` asks for: "zh" Chinese, "default" English, nothing the device's language.
std::string forOption(const std::string& option);

}  // namespace deviceLanguage

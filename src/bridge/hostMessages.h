#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Messages the native host's side sends to scene objects, checked where they enter the game,
/// and the text conversions between the game (UTF-8) and the Java side (UTF-16).
namespace hostMessages {

/// The longest object or method name accepted, in UTF-16 units.
inline constexpr std::size_t kMaxNameLength = 64;

/// `text` from the Java side as UTF-8; nothing when it holds an unpaired surrogate or a NUL.
std::optional<std::string> toUtf8(std::u16string_view text);
/// Game text for the Java side; each malformed UTF-8 sequence becomes U+FFFD.
std::u16string toUtf16(std::string_view text);

/// Queues `method` for `object` on the game's main thread (run in its next frame) when it is
/// one of the callbacks the bridge offers. Anything else is dropped, and the reason, fit for
/// the log, is returned. Safe from any thread while the game runs.
std::optional<std::string> deliver(std::u16string_view object, std::u16string_view method);

}  // namespace hostMessages

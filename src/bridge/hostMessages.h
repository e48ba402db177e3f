#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Runtime;
}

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
/// one of the callbacks the bridge offers and the door is open. Anything else is dropped, and
/// the reason, fit for the log, is returned. Safe from any thread at any time, even while the
/// game starts or ends.
std::optional<std::string> deliver(std::u16string_view object, std::u16string_view method);

/// The door of `deliver`: the bridge opens it on its runtime when it is made and closes it as
/// it goes, which is before its runtime ends. A Java thread therefore never posts into a
/// runtime that is not there yet or no more. A later opener takes the door over; only the
/// opener of the moment closes it.
void openDoor(engine::Runtime& runtime, const void* opener);
void closeDoor(const void* opener);

}  // namespace hostMessages

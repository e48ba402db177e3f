/*
 * Checks host messages on the calling thread and hands the accepted ones to the runtime through a
 * pointer guarded by a mutex. `deliver` takes both names through the length and text checks,
 * compares them with what GameSdkQuarn offers, and only then locks the door and posts. `openDoor`
 * and `closeDoor` change the pointer under the same mutex. The two conversions treat bad input
 * differently: `toUtf8` gives up at the first bad unit, while `toUtf16` puts in a replacement
 * character and goes on.
 */
#include "bridge/hostMessages.h"

#include <mutex>

#include "bridge/GameSdkQuarn.h"
#include "engine/app/Runtime.h"

namespace hostMessages {

namespace {

/// Lives as long as the process, so Java threads may use it before and after any runtime.
struct Door {
    std::mutex mutex;
    engine::Runtime* runtime = nullptr;
    // Only compared, to tell whose door it is; never dereferenced.
    const void* opener = nullptr;
};

Door& door() {
    // Built on the first call; the language makes that safe when several threads arrive at once.
    static Door d;
    return d;
}

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        // The 20 bits left after the subtraction are split in two halves: U+1F600 leaves 0xF600,
        // which gives D83D DE00.
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}

/// The code point starting at `text[i]`, advancing `i` past it; nothing for a malformed
/// sequence (overlong, surrogate, beyond U+10FFFF or cut short), with `i` past its first byte.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& i) {
    const unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t c = 0;
    // The least value that needs this many bytes. C0 80 decodes to 0, below 0x80, and is refused
    // as overlong.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // `i` moves on only after success, so a failed sequence costs just its lead byte: E2 followed
    // by 'A' yields nothing, and the next call still reads the 'A'.
    std::size_t j = i;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c))
        return std::nullopt;
    i = j;
    return c;
}

/// A name fit for a log line: control characters shown as '?'.
std::string printable(std::string text) {
    // A line break in a name would otherwise split the log entry.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return '"' + text + '"';
}

/// The name as UTF-8, or why it cannot be one.
std::optional<std::string> checkedName(std::u16string_view name, const char* what,
                                       std::string& why) {
    // Checked before the conversion, so an overlong name is never converted: 64 units pass, 65 do
    // not.
    if (name.size() > kMaxNameLength) {
        why = std::string(what) + " name longer than " + std::to_string(kMaxNameLength) +
              " characters";
        return std::nullopt;
    }
    auto utf8 = toUtf8(name);
    if (!utf8) why = std::string(what) + " name is not valid text";
    return utf8;
}

}  // namespace

std::optional<std::string> toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == 0 || isLowSurrogate(c)) return std::nullopt;
        if (isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) return std::nullopt;
            // Joins the pair and steps over its low half: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        appendUtf16(out, decodeUtf8(text, i).value_or(kReplacement));
    return out;
}

std::optional<std::string> deliver(std::u16string_view object, std::u16string_view method) {
    std::string why;
    const auto objectName = checkedName(object, "object", why);
    if (!objectName) return "host message dropped: " + why;
    const auto methodName = checkedName(method, "method", why);
    if (!methodName) return "host message dropped: " + why;
    if (*objectName != GameSdkQuarn::kObjectName)
        return "host message dropped: no scene object " + printable(*objectName) +
               " takes host messages";
    if (!GameSdkQuarn::offersCallback(*methodName))
        return "host message dropped: " + std::string(GameSdkQuarn::kObjectName) +
               " offers no callback " + printable(*methodName);
    Door& d = door();
    // Held until the message is posted, so `closeDoor` cannot return, and the runtime cannot go
    // away after it, in the middle of a post.
    std::lock_guard lock(d.mutex);
    if (!d.runtime) return "host message dropped: no bridge takes host messages now";
    d.runtime->postMessage(*objectName, *methodName);
    return std::nullopt;
}

void openDoor(engine::Runtime& runtime, const void* opener) {
    Door& d = door();
    std::lock_guard lock(d.mutex);
    d.runtime = &runtime;
    d.opener = opener;
}

void closeDoor(const void* opener) {
    Door& d = door();
    std::lock_guard lock(d.mutex);
    // When a newer bridge has already opened the door, the late close of an older one must not
    // shut it.
    if (d.opener != opener) return;
    d.runtime = nullptr;
    d.opener = nullptr;
}

}  // namespace hostMessages

#pragma once

#include <string>

/// The fixed phrases players of an online match may send each other. A phrase travels as its
/// id, never as text, and each device shows it in its own language, so nothing typed by a
/// player ever reaches another: there is nothing to moderate. Ids are stable across versions;
/// a new phrase takes the next id, and none is ever reused.
class ChatPhrases {
public:
    static constexpr int kCount = 8;

    /// An id this version knows: 0 to kCount - 1.
    static bool valid(int id);
    /// The text-table key of phrase `id`; empty when the id is not valid.
    static std::string key(int id);
    /// The phrase in the current language; empty, with a log line, for an id not valid.
    static std::string text(int id);
};

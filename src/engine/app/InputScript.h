#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

/// Pointer and key events to replay, read from a text file: one event a line, the game
/// time in seconds then `press X Y`, `move X Y`, `release X Y` (screen pixels from the
/// top-left corner) or `back`. Blank lines, lines starting with # and a UTF-8 byte-order
/// mark at the start are skipped.
class InputScript {
public:
    struct Entry {
        double time;
        InputEvent event;
    };

    /// Reads a script for a screen `screenHeight` pixels high. On a malformed line,
    /// `error` names its line number and quotes its start, short and safe for a terminal,
    /// and nothing is returned.
    static std::optional<InputScript> parse(const std::string& text, int screenHeight,
                                            std::string& error);
    static std::optional<InputScript> load(const std::string& path, int screenHeight,
                                           std::string& error);

    /// Feeds every event due by `gameTime` that has not been fed yet.
    void feedDue(double gameTime);
    bool finished() const { return next_ >= entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    size_t next_ = 0;
};

}  // namespace engine

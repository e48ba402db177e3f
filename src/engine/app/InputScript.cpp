/*
 * Reads a text script of pointer and key events and replays it against the game clock. load reads
 * the file and passes its text to parse, which checks each line, converts it to an event and sorts
 * the result by time. The first bad line stops parsing with an error and no script. The caller
 * then calls feedDue with the current game time, which hands due events to Input once each.
 */
#include "engine/app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

namespace engine {

namespace {

/// Up to `shown` characters of `text` as they may go to a terminal: control bytes spelled
/// out (a NUL would cut the message, an escape would drive the terminal), and a cut marked
/// with "…" and made between letters, never inside one.
std::string quoted(const std::string& text, size_t shown) {
    std::string out;
    size_t next = 0;
    // The limit counts output characters, so an escape takes its full spelling; one begun just
    // below the limit may run past it.
    for (; next < text.size() && out.size() < shown; ++next) {
        const unsigned char c = text[next];
        if (c == '\0') {
            out += "\\0";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    if (next == text.size()) return out;
    auto continues = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    // If the cut falls inside a letter, its bytes already copied are taken back. For the two bytes
    // C3 A9 cut between them, A9 is a continuation, so C3 is removed.
    while (next > 0 && continues(next)) {
        --next;
        out.pop_back();
    }
    return out + "\u2026";
}

constexpr size_t kLineShown = 80;
constexpr size_t kWordShown = 24;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::optional<InputScript> InputScript::parse(const std::string& text, int screenHeight,
                                              std::string& error) {
    InputScript script;
    // Some editors start a UTF-8 file with a byte-order mark; it is no part of line 1.
    const bool marked = std::string_view(text).starts_with(kByteOrderMark);
    std::istringstream lines(marked ? text.substr(kByteOrderMark.size()) : text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The file is opened in binary mode, so the carriage return of a CRLF line end is still
        // here and would otherwise show up in quoted errors.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        double time;
        std::string verb;
        auto fail = [&](const std::string& why) {
            error = "input line " + std::to_string(number) + ": " + why + ": " +
                    quoted(line, kLineShown);
            return std::nullopt;
        };
        if (!(in >> time) || !std::isfinite(time) || time < 0)
            return fail("expected a game time in seconds");
        if (!(in >> verb)) return fail("expected press, move, release or back");
        // Starts as the Escape key-up that "back" stands for; the pointer verbs replace the kind
        // and fill in the position.
        Entry e{time, {InputEvent::Kind::KeyUp, {}, KeyCode::Escape}};
        if (verb == "back") {
            e.event.kind = InputEvent::Kind::KeyUp;
        } else {
            if (verb == "press")
                e.event.kind = InputEvent::Kind::Press;
            else if (verb == "move")
                e.event.kind = InputEvent::Kind::Move;
            else if (verb == "release")
                e.event.kind = InputEvent::Kind::Release;
            else
                return fail("unknown event '" + quoted(verb, kWordShown) + "'");
            float x, y;
            if (!(in >> x >> y) || !std::isfinite(x) || !std::isfinite(y))
                return fail("expected X Y screen pixels");
            // Scripts count y down from the top, events count it up from the bottom: on a
            // 720-pixel screen, 100 becomes 620.
            e.event.screen = {x, float(screenHeight) - y};
        }
        std::string extra;
        if (in >> extra) return fail("unexpected '" + quoted(extra, kWordShown) + "'");
        script.entries_.push_back(e);
    }
    // Lines may be in any time order, but feedDue needs them ascending. The stable sort keeps file
    // order for equal times, so a press written before a release at the same time stays before it.
    std::stable_sort(script.entries_.begin(), script.entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.time < b.time; });
    return script;
}

std::optional<InputScript> InputScript::load(const std::string& path, int screenHeight,
                                             std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read input file " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), screenHeight, error);
}

void InputScript::feedDue(double gameTime) {
    // next_ only moves forward, so nothing is fed twice, and one call catches up on all events due
    // since the last. The margin lets an event at 0.5 through when rounding leaves the clock a
    // hair below it.
    while (next_ < entries_.size() && entries_[next_].time <= gameTime + 1e-9)
        Input::feed(entries_[next_++].event);
}

}  // namespace engine

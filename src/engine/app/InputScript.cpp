#include "engine/app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

std::optional<InputScript> InputScript::parse(const std::string& text, int screenHeight,
                                              std::string& error) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        double time;
        std::string verb;
        auto fail = [&](const std::string& why) {
            error = "input line " + std::to_string(number) + ": " + why + ": " + line;
            return std::nullopt;
        };
        if (!(in >> time) || !std::isfinite(time) || time < 0)
            return fail("expected a game time in seconds");
        if (!(in >> verb)) return fail("expected press, move, release or back");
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
                return fail("unknown event '" + verb + "'");
            float x, y;
            if (!(in >> x >> y) || !std::isfinite(x) || !std::isfinite(y))
                return fail("expected X Y screen pixels");
            e.event.screen = {x, float(screenHeight) - y};
        }
        std::string extra;
        if (in >> extra) return fail("unexpected '" + extra + "'");
        script.entries_.push_back(e);
    }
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
    while (next_ < entries_.size() && entries_[next_].time <= gameTime + 1e-9)
        Input::feed(entries_[next_++].event);
}

}  // namespace engine

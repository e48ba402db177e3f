/*
 * Writes each log line to standard error, if echo is on, and copies it into every registered
 * capture. Captures join a shared list when built and leave it when destroyed.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
bool gEcho = true;
std::vector<LogCapture*>& captures() {
    // Local to the function, so the list exists before the first capture registers, even during
    // static initialization.
    static std::vector<LogCapture*> all;
    return all;
}
}  // namespace

void Log::line(std::string_view text) {
    if (gEcho) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    for (LogCapture* c : captures()) c->lines_.emplace_back(text);
}

void Log::setEcho(bool echo) { gEcho = echo; }

LogCapture::LogCapture() { captures().push_back(this); }

// Removed by address, so captures may end in any order.
LogCapture::~LogCapture() { std::erase(captures(), this); }

bool LogCapture::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

int LogCapture::count(std::string_view text) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), text));
}

}  // namespace engine

#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The engine log: plain lines without levels. Every line goes to standard error unless
/// silenced, and to every capture that is alive (tests read what the game logged).
class Log {
public:
    static void line(std::string_view text);

    /// Concatenates the arguments with `operator<<` and logs the result as one line.
    template <class... Args>
    static void print(const Args&... args) {
        std::ostringstream out;
        (out << ... << args);
        line(out.str());
    }

    /// Turns the copy to standard error off or on (tests keep their output quiet).
    static void setEcho(bool echo);
};

/// Records every log line while it lives. Captures nest; each sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;  ///< some line contains `text`
    int count(std::string_view text) const;      ///< lines equal to `text`
    void clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<std::string> lines_;
};

}  // namespace engine

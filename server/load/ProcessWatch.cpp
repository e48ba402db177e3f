/*
 * Adds up the CPU ticks and resident pages of one session's processes by walking /proc. Each call
 * to sample() starts its sums at zero, then moves the kept figures: the first CPU reading, the
 * latest one and the memory peak. The getters work from those, so samples have to be taken before
 * and during the load for the costs to mean anything.
 */
#include "load/ProcessWatch.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

ProcessWatch::ProcessWatch(std::string name, pid_t session)
    : name_(std::move(name)),
      session_(session),
      ticksPerSecond_(static_cast<double>(sysconf(_SC_CLK_TCK))) {}

bool ProcessWatch::sample() {
    long long ticks = 0, bytes = 0;
    bool found = false;
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
        std::ifstream statFile(entry.path() / "stat");
        std::string stat;
        std::getline(statFile, stat);
        // The command name is in parentheses and may hold spaces; the fields follow it.
        const auto close = stat.rfind(')');
        // A process that ended after the directory was listed leaves an empty line here and is
        // passed over.
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long long ppid = 0, group = 0, session = 0, skip = 0, utime = 0, stime = 0, rss = 0;
        fields >> state >> ppid >> group >> session;
        if (!fields || session != session_) continue;
        // Skipped by position, so these counts must follow the order of the fields in
        // /proc/PID/stat.
        for (int i = 0; i < 7; ++i) fields >> skip;  // tty_nr .. cmajflt
        fields >> utime >> stime;
        for (int i = 0; i < 8; ++i) fields >> skip;  // cutime .. vsize
        fields >> rss;
        if (!fields) continue;
        found = true;
        ticks += utime + stime;
        // rss is counted in pages.
        bytes += rss * pageSize;
    }
    if (!found) {
        if (!reportedGone_)
            engine::Log::print("load: ", name_, " (session ", session_, ") is gone");
        reportedGone_ = true;
        return false;
    }
    // -1 marks that no sample has succeeded yet.
    if (firstTicks_ < 0) firstTicks_ = ticks;
    lastTicks_ = ticks;
    peakBytes_ = std::max(peakBytes_, bytes);
    return true;
}

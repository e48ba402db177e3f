#pragma once

#include <sys/types.h>

#include <string>

/// What a server process costs while the load runs: the CPU time and the resident memory of
/// every process in its session (ejabberd's Erlang VM and its helpers; the referee), read from
/// /proc. The CPU counts from the first sample; memory is the highest sum any sample saw.
class ProcessWatch {
public:
    ProcessWatch(std::string name, pid_t session);

    /// Reads /proc once; false, with one log line the first time, when the session is gone.
    bool sample();

    const std::string& name() const { return name_; }
    double cpuSeconds() const { return (lastTicks_ - firstTicks_) / ticksPerSecond_; }
    double peakResidentMegabytes() const { return peakBytes_ / (1024.0 * 1024.0); }

private:
    std::string name_;
    pid_t session_;
    double ticksPerSecond_;
    long long firstTicks_ = -1, lastTicks_ = 0;
    long long peakBytes_ = 0;
    bool reportedGone_ = false;
};

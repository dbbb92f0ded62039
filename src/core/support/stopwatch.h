#pragma once

#include <chrono>

namespace core {

/// Wall time since construction or the last restart, on the steady clock.
class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    /// Seconds elapsed.
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    void restart() { start_ = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point start_;
};

/// Adds the wall time of a scope to `total` (seconds) when the scope ends, also when it is left
/// by an exception.
class ScopeTimer {
public:
    explicit ScopeTimer(double& total) : total_(total) {}
    ~ScopeTimer() { total_ += watch_.seconds(); }
    ScopeTimer(const ScopeTimer&) = delete;
    ScopeTimer& operator=(const ScopeTimer&) = delete;

private:
    double& total_;
    Stopwatch watch_;
};

} // namespace core

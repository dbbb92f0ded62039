#pragma once

#include "core/support/feedback.h"

#include <csignal>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

/// A command line that cannot be understood: the subcommand prints its usage and exits 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// True when the command line asks for the usage ("--help" or "-h" anywhere in it).
bool chiedeAiuto(const std::vector<std::string>& args);

/// True once Ctrl+C has been pressed while an `InterruptGuard` was alive (false again when the
/// next one starts).
bool interrupted();

/// Catches Ctrl+C while it lives: the work in progress sees it through `interrupted()` (and the
/// feedback's `canceled()`) and stops as a normal outcome. The previous handler comes back at
/// the end.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    void (*previous_)(int);
};

/// The feedback of the commands: progress as a percentage on standard error when it is a
/// terminal, messages there line by line, stopped by Ctrl+C (`interrupted()`).
class TerminalFeedback : public core::Feedback {
public:
    /// `clearAtEnd`: the percentage goes away when it reaches 100 (a command of one stage);
    /// otherwise it stays until `finish()`.
    explicit TerminalFeedback(std::ostream& err, bool clearAtEnd = true);
    void progress(std::int64_t done, std::int64_t total) override;
    bool canceled() const override { return interrupted(); }
    void message(core::Severity severity, std::string_view text) override;
    /// Clears the percentage shown, if any.
    void finish();

private:
    std::ostream& err_;
    bool terminal_;
    bool clearAtEnd_;
    int last_ = -1;
};

/// "timing <stage> <seconds>" on standard error (three decimals).
void printTiming(std::ostream& err, std::string_view stage, double seconds);

/// Ctrl+C stops the work, nothing is shown.
class SilentTerminalFeedback : public core::Feedback {
public:
    bool canceled() const override { return interrupted(); }
};

} // namespace batch

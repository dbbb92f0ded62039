/*
 * Holds what the subcommands share at the terminal: the help check, the Ctrl+C flag and the output
 * on the error stream. The signal handler only raises the flag; running work sees it through
 * `interrupted()` and stops by itself.
 */
#include "cli/terminale.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace batch {

namespace {

std::atomic<bool> interruptFlag{false};

extern "C" void onInterrupt(int)
{
    interruptFlag = true;
}

} // namespace

bool chiedeAiuto(const std::vector<std::string>& args)
{
    return std::find(args.begin(), args.end(), "--help") != args.end() ||
           std::find(args.begin(), args.end(), "-h") != args.end();
}

bool interrupted()
{
    return interruptFlag.load();
}

InterruptGuard::InterruptGuard()
{
    // Lowered before the handler is installed, so a Ctrl+C caught by the new handler is not
    // erased.
    interruptFlag = false;
    previous_ = std::signal(SIGINT, onInterrupt);
}

InterruptGuard::~InterruptGuard()
{
    std::signal(SIGINT, previous_);
}

TerminalFeedback::TerminalFeedback(std::ostream& err, bool clearAtEnd)
    : err_(err), terminal_(isatty(STDERR_FILENO) != 0), clearAtEnd_(clearAtEnd)
{
}

void TerminalFeedback::progress(std::int64_t done, std::int64_t total)
{
    if (!terminal_ || total <= 0)
        return;
    // Whole percents, rounded down: 2 of 3 gives 66. An unchanged percentage is not printed again.
    const int percent = static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100));
    if (percent == last_)
        return;
    last_ = percent;
    err_ << "\r" << percent << "% " << std::flush;
    if (clearAtEnd_ && percent == 100)
        err_ << "\r     \r" << std::flush;
}

void TerminalFeedback::message(core::Severity, std::string_view text)
{
    err_ << text << '\n';
}

void TerminalFeedback::finish()
{
    // `last_` is -1 until a percentage is shown; five blanks cover the longest, "100% ".
    if (terminal_ && last_ >= 0)
        err_ << "\r     \r" << std::flush;
}

void printTiming(std::ostream& err, std::string_view stage, double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    err << "timing " << stage << ' ' << text << '\n' << std::flush;
}

} // namespace batch

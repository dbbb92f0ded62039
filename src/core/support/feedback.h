#pragma once

#include <cstdint>
#include <string_view>

namespace core {

enum class Severity { Info, Warning, Error };

/// Passed into long work: throttled progress, a cancel flag and messages.
/// The app adapts it to the progress bar, "Stop analysis" and the console; the batch
/// command to standard error and Ctrl+C. Every method may be called from a worker thread.
class Feedback {
public:
    virtual ~Feedback() = default;
    /// Work done so far out of total (units chosen by the caller of the long work).
    virtual void progress(std::int64_t done, std::int64_t total) { (void)done, (void)total; }
    /// True once the user asked to stop; stopping is a normal outcome, not an error.
    virtual bool canceled() const { return false; }
    virtual void message(Severity severity, std::string_view text) { (void)severity, (void)text; }
};

/// A feedback that ignores everything and never cancels.
inline Feedback& silentFeedback()
{
    static Feedback silent;
    return silent;
}

} // namespace core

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

/// The progress of one pass (0-based `pass` of `passes`) over work read several times, reported to
/// `outer` as a part of the whole; cancelling and messages go straight through.
class PassFeedback : public Feedback {
public:
    PassFeedback(Feedback& outer, int pass, int passes) : outer_(outer), pass_(pass), passes_(passes) {}
    void progress(std::int64_t done, std::int64_t total) override
    {
        if (total > 0)
            outer_.progress(done + total * pass_, total * passes_);
    }
    bool canceled() const override { return outer_.canceled(); }
    void message(Severity severity, std::string_view text) override { outer_.message(severity, text); }

private:
    Feedback& outer_;
    std::int64_t pass_;
    std::int64_t passes_;
};

} // namespace core

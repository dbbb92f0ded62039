#pragma once

#include <cstddef>

namespace core {

/// A dataset that is read while it is analysed: its table (`Modello::traiettorie`) holds only a
/// window of instants at a time, so a file far larger than the memory it may use can be
/// analysed. The layout of all its instants is known from the start.
class FlussoIstanti {
public:
    virtual ~FlussoIstanti() = default;
    /// Number of instants of the whole dataset.
    virtual std::size_t istanti() const = 0;
    /// Time of the first entry of instant k (a placeholder's time for an empty instant).
    virtual double tempo(std::size_t k) const = 0;
    /// Reads on until instants 0..k are complete in the table (all of them when k is past the end).
    virtual void leggiFino(std::size_t k) = 0;
    /// The instants below k will not be read again.
    virtual void rilascia(std::size_t k) = 0;
    /// About how many entries the scan should take in at a time.
    virtual std::size_t vociPerFetta() const { return 100'000; }
};

} // namespace core

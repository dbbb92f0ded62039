#pragma once

#include <cstdint>
#include <string_view>

namespace core {

/// A 64-bit checksum of a byte stream, fed in pieces of any size, that finds accidental damage
/// (a truncated or overwritten file): the bytes are taken as little-endian 8-byte words (the
/// last one padded with zeros), each word mixed in with a multiply and a rotation, the length
/// folded in at the end. Not a defence against deliberate changes.
class Checksum64 {
public:
    void update(std::string_view bytes);
    /// The checksum of everything given so far (the object may go on taking bytes).
    std::uint64_t value() const;

private:
    void mix(std::uint64_t word);

    std::uint64_t hash_ = 0xcbf29ce484222325ull;
    std::uint64_t length_ = 0;
    unsigned char pending_[8]{};
    unsigned pendingSize_ = 0;
};

} // namespace core

/*
 * Computes a checksum that depends on the bytes alone, not on how callers split them. update()
 * mixes complete 8-byte words at once and keeps up to 7 leftover bytes for the next call; value()
 * finishes on a copy.
 */
#include "core/support/checksum.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace core {

namespace {

std::uint64_t littleEndianWord(const unsigned char* p)
{
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i)
        w = (w << 8) | p[i];
    return w;
}

} // namespace

void Checksum64::mix(std::uint64_t word)
{
    // Both steps are one-to-one, so any single damaged word changes the result.
    hash_ = std::rotl((hash_ ^ word) * 0x9e3779b97f4a7c15ull, 29);
}

void Checksum64::update(std::string_view bytes)
{
    length_ += bytes.size();
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    // A word still short returns early, before the tail copy below could overwrite it: with 5
    // bytes held, 2 more just wait, while 4 more give 3 to complete the word and leave 1.
    if (pendingSize_ > 0) {
        const std::size_t take = std::min<std::size_t>(8 - pendingSize_, n);
        std::memcpy(pending_ + pendingSize_, p, take);
        pendingSize_ += static_cast<unsigned>(take);
        p += take;
        n -= take;
        if (pendingSize_ < 8)
            return;
        mix(littleEndianWord(pending_));
        pendingSize_ = 0;
    }
    if constexpr (std::endian::native == std::endian::little) {
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            mix(w);
        }
    } else {
        for (; n >= 8; p += 8, n -= 8)
            mix(littleEndianWord(p));
    }
    std::memcpy(pending_, p, n);
    pendingSize_ = static_cast<unsigned>(n);
}

std::uint64_t Checksum64::value() const
{
    Checksum64 copy = *this;
    if (copy.pendingSize_ > 0) {
        unsigned char last[8]{};
        std::memcpy(last, copy.pending_, copy.pendingSize_);
        copy.mix(littleEndianWord(last));
    }
    // Zero padding makes "a" and "a" plus a zero byte the same last word; the length separates
    // them.
    copy.mix(copy.length_);
    std::uint64_t h = copy.hash_;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

} // namespace core

#include "core/support/hugepages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace core {

namespace {

#if defined(__linux__) && (defined(MADV_HUGEPAGE) || defined(MADV_POPULATE_WRITE))
/// `madvise(advice)` over the whole pages of `page` bytes inside `bytes` bytes at `data`.
void adviseWholePages(const void* data, std::size_t bytes, std::uintptr_t page, int advice)
{
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = (start + bytes) & ~(page - 1);
    if (data && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, advice);
}
#endif

} // namespace

void adviseHugePages(const void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    adviseWholePages(data, bytes, std::uintptr_t{2} << 20, MADV_HUGEPAGE);
#else
    (void)data, (void)bytes;
#endif
}

void prepareForWriting(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Older systems refuse the request: the pages then come one fault at a time, as before.
    adviseWholePages(data, bytes, 4096, MADV_POPULATE_WRITE);
#else
    (void)data, (void)bytes;
#endif
}

} // namespace core

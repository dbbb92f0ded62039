#pragma once

#include <cstddef>
#include <vector>

namespace core {

/// Asks the system to back the whole 2 MB pages inside `bytes` bytes at `data` with huge pages,
/// where it offers them on request: a large buffer written once from end to end then costs one
/// page fault per 2 MB instead of one per 4 KB. Only a hint; the contents are not touched.
void adviseHugePages(const void* data, std::size_t bytes);

/// Has the system map now the whole 4 KB pages inside `bytes` bytes at `data`, ready for
/// writing, where it offers that: one call instead of a page fault per page when a buffer's
/// reserved room is about to be filled. Only a request; the contents are not touched.
void prepareForWriting(void* data, std::size_t bytes);

/// `adviseHugePages` over the room a vector has reserved.
template <class T> void adviseHugePages(const std::vector<T>& v)
{
    adviseHugePages(v.data(), v.capacity() * sizeof(T));
}

} // namespace core

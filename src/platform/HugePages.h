#pragma once
// Asks the kernel to back a large buffer with 2 MiB pages as it is first written. A load of a
// big comment file fills tens of megabytes once: with 4 KiB pages that is thousands of page
// faults, which cost more than the writing itself. Only the whole 2 MiB pages inside the
// buffer are affected, so at most one such page more than is written becomes resident.

#include <cstddef>
#include <vector>

// Call before the buffer is written. Does nothing for buffers too small to hold a whole huge
// page, or where the kernel does not offer them.
void AdviseHugePages(const void* data, std::size_t bytes);

template <typename T>
void AdviseHugePages(const std::vector<T>& buffer) {
    AdviseHugePages(buffer.data(), buffer.capacity() * sizeof(T));
}

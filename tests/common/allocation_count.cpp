// Replaces every plain form of new and delete in the test program that links it, so that
// allocation and release always pair up; only the calling thread's news are counted, so a
// routine's own allocations are not mixed with those of the test framework's other threads.
#include "common/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long t_nAllocations = 0;
thread_local long t_nFailingAllocation = -1; // allocations still to pass before the one that fails

void* CountedMalloc(std::size_t size) noexcept
{
    ++t_nAllocations;
    if (t_nFailingAllocation >= 0 && t_nFailingAllocation-- == 0)
        return nullptr;
    return std::malloc(size ? size : 1);
}

void* CountedAllocation(std::size_t size)
{
    if (void* p = CountedMalloc(size))
        return p;
    throw std::bad_alloc();
}
} // namespace

long AllocationsOfThisThread() { return t_nAllocations; }

void FailAllocationOfThisThread(long passing) { t_nFailingAllocation = passing; }

// (GCC takes the malloc inside the replaced new for a mismatch with the free in the replaced
// delete.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return CountedAllocation(size); }
void* operator new[](std::size_t size) { return CountedAllocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

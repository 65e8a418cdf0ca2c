// allocation_counter.cpp -- a counting operator new for the tests that check a loop allocates nothing
#include "tests/sound/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The sanitizers own operator new; under them allocations are not counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARN_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARN_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef TARN_COUNT_ALLOCATIONS
#define TARN_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<long> allocations { 0 };
} // namespace

#if TARN_COUNT_ALLOCATIONS
// These new and delete are a matching malloc/free pair, whatever the compiler assumes of them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void *operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

namespace tarn::test {

bool CountsAllocations() { return TARN_COUNT_ALLOCATIONS != 0; }

long AllocationCount() { return allocations.load(); }

} // namespace tarn::test

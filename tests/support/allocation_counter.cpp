// Replacement allocation functions that count while an AllocationCounter is alive. They
// forward to the C library's allocator; nothing is replaced under AddressSanitizer.
#include "support/allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TAVENCAM_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Tested in a nested #if because a preprocessor without __has_feature could not parse the call,
// even behind a defined() check on the same line.
#define TAVENCAM_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef TAVENCAM_COUNT_ALLOCATIONS
#define TAVENCAM_COUNT_ALLOCATIONS 1
#endif

namespace {

// Both are constant-initialised, so allocations made by static constructors before main already
// find them in a valid state.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Runs inside the allocation functions, so it must not allocate itself. Relaxed order is enough
// because the counter publishes no other data between threads.
inline void note_allocation() {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

namespace tavencam::test {

bool AllocationCounter::available() {
    return TAVENCAM_COUNT_ALLOCATIONS != 0;
}

AllocationCounter::AllocationCounter() {
    // Cleared before counting is switched on, so no counted allocation is wiped. Flag and counter
    // are shared by the whole process: allocations of other threads count too, and counters must
    // not overlap, since a second one would reset the first and stop it when destroyed.
    allocations.store(0);
    counting.store(true);
}

AllocationCounter::~AllocationCounter() {
    counting.store(false);
}

long AllocationCounter::count() const {
    return allocations.load();
}

} // namespace tavencam::test

#if TAVENCAM_COUNT_ALLOCATIONS

#if defined(__GLIBC__)
// glibc's own entry points, so that the C allocation functions can be replaced too.
extern "C" {
// Calling these names directly keeps the replacements below from calling themselves.
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t n, std::size_t size);
void *__libc_realloc(void *p, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *p);

void *malloc(std::size_t size) {
    note_allocation();
    return __libc_malloc(size);
}
void *calloc(std::size_t n, std::size_t size) {
    note_allocation();
    return __libc_calloc(n, size);
}
// Counts one for each call, even if the block could grow in place.
void *realloc(void *p, std::size_t size) {
    note_allocation();
    return __libc_realloc(p, size);
}
void *aligned_alloc(std::size_t alignment, std::size_t size) {
    note_allocation();
    return __libc_memalign(alignment, size);
}
// Reports failure through its return value and leaves *out untouched in that case.
int posix_memalign(void **out, std::size_t alignment, std::size_t size) {
    note_allocation();
    void *p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12; // ENOMEM
    *out = p;
    return 0;
}
// Frees are not counted. Blocks from all the functions above come from the same glibc allocator,
// so one call releases any of them.
void free(void *p) {
    __libc_free(p);
}
}
// The operators use these raw forms and count for themselves; going through the replaced malloc
// would count each new twice.
#define TC_RAW_ALLOC(size)       __libc_malloc(size)
#define TC_RAW_ALIGNED(al, size) __libc_memalign(al, size)
#define TC_RAW_FREE(p)           __libc_free(p)
#else
#define TC_RAW_ALLOC(size)       std::malloc(size)
// Rounds the size up to a multiple of the alignment, as std::aligned_alloc expects: 20 bytes at
// alignment 16 become 35 / 16 * 16 = 32.
#define TC_RAW_ALIGNED(al, size) std::aligned_alloc(al, ((size) + (al)-1) / (al) * (al))
#define TC_RAW_FREE(p)           std::free(p)
#endif

namespace {

void *counted_new(std::size_t size) {
    note_allocation();
    // malloc may return null for size 0, which would look like a failure here, so at least one
    // byte is requested.
    void *p = TC_RAW_ALLOC(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void *counted_new_aligned(std::size_t size, std::align_val_t al) {
    note_allocation();
    void *p = TC_RAW_ALIGNED(static_cast<std::size_t>(al), size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

} // namespace

void *operator new(std::size_t size) {
    return counted_new(size);
}
void *operator new[](std::size_t size) {
    return counted_new(size);
}
// Counts and allocates directly instead of using counted_new, which throws; here a failure is
// returned as null.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    note_allocation();
    return TC_RAW_ALLOC(size == 0 ? 1 : size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    note_allocation();
    return TC_RAW_ALLOC(size == 0 ? 1 : size);
}
void *operator new(std::size_t size, std::align_val_t al) {
    return counted_new_aligned(size, al);
}
void *operator new[](std::size_t size, std::align_val_t al) {
    return counted_new_aligned(size, al);
}
void *operator new(std::size_t size, std::align_val_t al, const std::nothrow_t &) noexcept {
    note_allocation();
    return TC_RAW_ALIGNED(static_cast<std::size_t>(al), size == 0 ? 1 : size);
}
void *operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t &) noexcept {
    note_allocation();
    return TC_RAW_ALIGNED(static_cast<std::size_t>(al), size == 0 ? 1 : size);
}
// Every delete form ends in the same raw free, so the size and alignment arguments can be ignored.
void operator delete(void *p) noexcept {
    TC_RAW_FREE(p);
}
void operator delete[](void *p) noexcept {
    TC_RAW_FREE(p);
}
void operator delete(void *p, std::size_t) noexcept {
    TC_RAW_FREE(p);
}
void operator delete[](void *p, std::size_t) noexcept {
    TC_RAW_FREE(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept {
    TC_RAW_FREE(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept {
    TC_RAW_FREE(p);
}
void operator delete(void *p, std::align_val_t) noexcept {
    TC_RAW_FREE(p);
}
void operator delete[](void *p, std::align_val_t) noexcept {
    TC_RAW_FREE(p);
}
void operator delete(void *p, std::size_t, std::align_val_t) noexcept {
    TC_RAW_FREE(p);
}
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept {
    TC_RAW_FREE(p);
}
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept {
    TC_RAW_FREE(p);
}
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept {
    TC_RAW_FREE(p);
}

#endif

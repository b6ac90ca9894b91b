/// Counts the heap allocations a piece of code makes.
///
/// A test executable that uses this replaces the global allocation functions (operator
/// new in every form and, on glibc, malloc, calloc, realloc and aligned allocation) with
/// forwarding versions that count while counting is switched on. Under AddressSanitizer
/// the sanitizer owns the allocator, nothing is replaced and `available()` is false.
#ifndef TAVENCAM_TESTS_SUPPORT_ALLOCATION_COUNTER_H
#define TAVENCAM_TESTS_SUPPORT_ALLOCATION_COUNTER_H

namespace tavencam::test {

class AllocationCounter {
public:
    /// False when the allocation functions could not be replaced in this build.
    static bool available();

    /// Starts counting from 0.
    AllocationCounter();
    /// Stops counting.
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter &) = delete;
    AllocationCounter &operator=(const AllocationCounter &) = delete;

    /// Allocations counted since construction (frees are not subtracted).
    long count() const;
};

} // namespace tavencam::test

#endif

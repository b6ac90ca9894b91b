// The allocation counter replaces the allocation functions of a statically linked
// Windows executable too, so the tests that expect no allocation can see one.
#include "support/allocation_counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>

namespace {

TEST(WindowsAllocationCounter, CountsNewOfEveryFormInTheTestExecutable) {
    ASSERT_TRUE(tavencam::test::AllocationCounter::available());
    tavencam::test::AllocationCounter counter;
    auto plain = std::make_unique<int>(1);
    auto array = std::make_unique<double[]>(4);
    struct alignas(64) Wide {
        double lanes[8];
    };
    auto wide = std::make_unique<Wide>();
    EXPECT_EQ(counter.count(), 3);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % 64, 0u);
}

} // namespace

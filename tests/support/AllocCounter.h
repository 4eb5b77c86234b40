#pragma once
// Counts heap allocations while an AllocationCounter is alive. The test binary replaces the
// global operator new/delete once (AllocCounter.cpp); counting is off outside a counter.
#include <atomic>

extern std::atomic<bool> gCountAllocs;
extern std::atomic<long> gAllocCount;

class AllocationCounter {
public:
    AllocationCounter() {
        gAllocCount = 0;
        gCountAllocs = true;
    }
    ~AllocationCounter() { gCountAllocs = false; }
    long Count() const { return gAllocCount.load(); }
};

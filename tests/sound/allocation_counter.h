// allocation_counter.h -- counts every operator new of the test binary that links it
#pragma once

namespace tarn::test {

// False under a sanitizer, which owns operator new: then nothing is counted.
bool CountsAllocations();
// Allocations made so far in the whole binary.
long AllocationCount();

} // namespace tarn::test

// The allocations of the calling thread, for the tests that a routine allocates nothing or meets
// a lack of memory: the test programs that link allocation_count.cpp count every plain and
// nothrow new and new[].
#pragma once

long AllocationsOfThisThread();
// The calling thread's allocation after the next `passing` ones fails (new throws std::bad_alloc,
// the nothrow forms answer null), once; -1 takes a pending failure back.
void FailAllocationOfThisThread(long passing);

// The allocations of the calling thread, for the tests that a routine allocates nothing: the test
// programs that link allocation_count.cpp count every plain and nothrow new and new[].
#pragma once

long AllocationsOfThisThread();

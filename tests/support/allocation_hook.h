// Counts the allocations a thread makes while it has counting switched on:
// operator new in every build, malloc, calloc and realloc too where no
// sanitizer replaces them. It can also make a thread's operator new fail.
#pragma once

#include <cstddef>

namespace allocation_hook {

// Allocations counted so far, over all threads.
std::size_t Count();

// Counts this thread's allocations while it lives.
class Counting {
public:
    Counting();
    ~Counting();
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
};

// This thread's operator new (all but the nothrow forms) throws
// std::bad_alloc while it lives: memory run out, as the code sees it.
class Failing {
public:
    Failing();
    ~Failing();
    Failing(const Failing&) = delete;
    Failing& operator=(const Failing&) = delete;
};

}  // namespace allocation_hook

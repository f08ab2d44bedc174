/*
 * Replaces the global allocation functions so that each call can bump a thread-local counter while
 * the flag beside it is set. Start zeroes the count and raises the flag, and Stop lowers it and
 * returns the total. The operators end in malloc or aligned_alloc, so a request is noted either at
 * that lower layer or, in sanitizer builds, in the operator itself.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

// Where malloc is counted, operator new (which calls it) is not counted again.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCountMalloc = false;
#else
constexpr bool kCountMalloc = true;
#endif

// Constant-initialized per thread, so malloc can read it without running any initializer, and
// other threads' allocations stay out of the count.
thread_local bool tCounting = false;
thread_local long tCount = 0;

void Note() {
    if (tCounting) ++tCount;
}

void NoteNew() {
    if (!kCountMalloc) Note();
}

void* Allocate(std::size_t size) {
    NoteNew();
    // A zero-byte request becomes one byte, so a null result can only mean failure.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    NoteNew();
    const auto a = static_cast<std::size_t>(align);
    // The size is rounded up to a multiple of the alignment: 20 bytes at 16 become (20 + 15) / 16
    // * 16 = 32.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace allocation_counter {

// A second Start before Stop discards what was counted so far.
void Start() {
    tCount = 0;
    tCounting = true;
}

long Stop() {
    tCounting = false;
    return tCount;
}

}  // namespace allocation_counter

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    NoteNew();
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    NoteNew();
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

// Under the sanitizers malloc belongs to their runtime; elsewhere the C
// allocation functions are counted as well, through glibc's own entry points.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    Note();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    Note();
    return __libc_calloc(n, size);
}
// Counts one per call, even when the block shrinks or stays in place.
void* realloc(void* p, std::size_t size) {
    Note();
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    Note();
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    Note();
    void* p = __libc_memalign(align, size);
    // The error is the return value, and *out keeps its old value.
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif

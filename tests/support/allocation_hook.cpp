/*
 * Replaces the program's global operator new and delete, and outside the sanitizer builds malloc,
 * calloc and realloc, so that a test can count allocations or make them fail. Each replacement
 * passes through Note(), which adds to one total shared by all threads if the calling thread's
 * flag is set. Counting and Failing objects set and clear those per-thread flags.
 */
#include "support/allocation_hook.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> gCount{0};
thread_local bool tCounting = false;
thread_local bool tFailing = false;

void Note() {
    if (tCounting) gCount.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t n) {
    // Noted before the failure check, so a refused request counts too.
    Note();
    if (tFailing) throw std::bad_alloc();
    // malloc(0) may return null, which would read as memory run out.
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
    Note();
    if (tFailing) throw std::bad_alloc();
    const auto align = static_cast<std::size_t>(a);
    // aligned_alloc wants a multiple of the alignment: 40 bytes at 32 become (40 + 31) / 32 * 32 =
    // 64.
    void* p = std::aligned_alloc(align, (n + align - 1) / align * align);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace allocation_hook {

std::size_t Count() { return gCount.load(); }
Counting::Counting() { tCounting = true; }
// A flag, not a depth: when a nested object ends, counting stops for the outer one too.
Counting::~Counting() { tCounting = false; }
Failing::Failing() { tFailing = true; }
Failing::~Failing() { tFailing = false; }

}  // namespace allocation_hook

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(n == 0 ? 1 : n);
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The C allocator, counted and passed on to the C library's own.
extern "C" {
// glibc's own entry points; calling malloc from its replacement would recurse.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t n) noexcept {
    Note();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
    Note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) noexcept {
    Note();
    return __libc_realloc(p, n);
}
}
#endif

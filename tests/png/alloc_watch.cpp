// Replaces the global operator new/delete of the PNG test program with malloc/free plus a record
// of the largest request and of the bytes held. Each block carries its size in a header in front.
// Kept in its own file so the compiler never inlines the pairs together.
#include "alloc_watch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
constexpr size_t kHeader = alignof(std::max_align_t);
std::atomic<size_t> g_largest{0};
std::atomic<size_t> g_held{0};
std::atomic<size_t> g_base{0};
std::atomic<size_t> g_peak{0};

void raise(std::atomic<size_t>& mark, size_t v) {
  size_t seen = mark.load(std::memory_order_relaxed);
  while (v > seen && !mark.compare_exchange_weak(seen, v)) {
  }
}

void* allocate(size_t n) {
  raise(g_largest, n);
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!p) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(p) = n;
  raise(g_peak, g_held.fetch_add(n) + n);
  return p + kHeader;
}

void release(void* q) noexcept {
  if (!q) return;
  auto* p = static_cast<unsigned char*>(q) - kHeader;
  g_held.fetch_sub(*reinterpret_cast<size_t*>(p));
  std::free(p);
}
}  // namespace

namespace alloc_watch {
void reset() {
  g_largest = 0;
  g_base = g_held.load();
  g_peak = g_base.load();
}
size_t largest_request() { return g_largest; }
size_t peak_held() { return g_peak - g_base; }
}  // namespace alloc_watch

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }

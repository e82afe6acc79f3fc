// Asking the processor to start loading a cache line that will be read soon. A hint only: it
// changes no value, and a wrong address costs nothing but the hint.
#pragma once

namespace qx {

inline void prefetchLine(const void* p_address) {
#if defined(__x86_64__) || defined(__i386__)
  // As an instruction the compiler must keep: a loop of nothing but the builtin's hints is
  // dropped as having no effect.
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p_address)));
#else
  __builtin_prefetch(p_address);
#endif
}

}  // namespace qx

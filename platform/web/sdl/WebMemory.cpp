/*
 * Copies memory in ever smaller steps and, under Emscripten, serves as the program's memcpy. Each
 * loop leaves the count and both pointers ready for the next: with SIMD, 87 bytes go as one step
 * of 64, one of 16, one of 4 and three single bytes.
 */
#include "WebMemory.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// The compiler would otherwise turn these loops back into calls to memcpy.
__attribute__((no_builtin("memcpy"))) void* WebMemory::copy(void* to, const void* from,
                                                            std::size_t count) {
    unsigned char* d = static_cast<unsigned char*>(to);
    const unsigned char* s = static_cast<const unsigned char*>(from);
#if defined(__wasm_simd128__)
    for (; count >= 64; count -= 64, d += 64, s += 64) {
        const v128_t a = wasm_v128_load(s), b = wasm_v128_load(s + 16);
        const v128_t c = wasm_v128_load(s + 32), e = wasm_v128_load(s + 48);
        wasm_v128_store(d, a);
        wasm_v128_store(d + 16, b);
        wasm_v128_store(d + 32, c);
        wasm_v128_store(d + 48, e);
    }
    for (; count >= 16; count -= 16, d += 16, s += 16)
        wasm_v128_store(d, wasm_v128_load(s));
#endif
    for (; count >= 4; count -= 4, d += 4, s += 4) {
        unsigned int word;
        // The inline builtin never becomes a call to memcpy, which would lead back here. Going
        // through a local word lets both pointers be unaligned.
        __builtin_memcpy_inline(&word, s, 4);
        __builtin_memcpy_inline(d, &word, 4);
    }
    for (; count; --count)
        *d++ = *s++;
    return to;
}

#if defined(__EMSCRIPTEN__)
// Emscripten's libc defines memcpy as a weak alias: this one takes its place.
extern "C" __attribute__((no_builtin("memcpy"))) void*
memcpy(void* __restrict to, const void* __restrict from, std::size_t count) {
    return WebMemory::copy(to, from, count);
}
#endif

#pragma once

// Code paths for the processor in use. On x86-64 ELF systems GCC builds a
// function twice (AVX2 and plain) and the loader picks one through an
// ifunc (FATHOMDRIFT_CLONES); Windows has no ifunc, so there
// (FATHOMDRIFT_CHOSEN_AT_RUN_TIME) a function's body is built into both
// versions by hand and its first call picks one with hasAvx2().
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define FATHOMDRIFT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define FATHOMDRIFT_CLONES
#endif
#if defined(__x86_64__) && defined(__GNUC__) && defined(_WIN32)
#define FATHOMDRIFT_CHOSEN_AT_RUN_TIME 1
#else
#define FATHOMDRIFT_CHOSEN_AT_RUN_TIME 0
#endif

class CpuChoice {
  public:
    static bool hasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
        // Also from static constructors, before libgcc has looked.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
};

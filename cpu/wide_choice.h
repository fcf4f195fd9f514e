// Which instruction set the bulk path takes: the widest that the build
// holds, that the processor has and whose registers its system saves, and
// that TARNEX_SET allows. The choice itself is a plain function of the
// processor's answers (cpuid and xgetbv), so that what any processor gets
// can be worked out, and tested, on any other.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

// The instruction sets, narrowest first. Every build has its baseline set
// (NEON counts as SSE2's rank on 64-bit ARM); on x86-64 Linux with GCC or
// Clang it also holds the bulk path's files built for AVX2 and for AVX-512
// (the build compiles them on the same condition).
enum wide_set_id { WIDE_PLAIN, WIDE_SSE2, WIDE_AVX2, WIDE_AVX512 };

// The set that this file is compiled for; WIDE_SET names the namespace of
// its functions.
#if defined(__AVX512VBMI2__) && defined(__AVX512VBMI__) && defined(__AVX512BW__) && \
    defined(__AVX512VL__) && defined(__BMI2__) && defined(__POPCNT__)
#define WIDE_SET wide_avx512
#define WIDE_AVX512_FILE 1
constexpr int WIDE_FILE_SET = WIDE_AVX512;
#elif defined(__AVX2__)
#define WIDE_SET wide_avx2
constexpr int WIDE_FILE_SET = WIDE_AVX2;
#elif defined(__SSE2__)
#define WIDE_SET wide_sse2
constexpr int WIDE_FILE_SET = WIDE_SSE2;
#elif defined(__aarch64__) && defined(__ARM_NEON) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define WIDE_SET wide_neon
#define WIDE_NEON 1
constexpr int WIDE_FILE_SET = WIDE_SSE2;
#else
#define WIDE_SET wide_plain
constexpr int WIDE_FILE_SET = WIDE_PLAIN;
#endif

#if defined(__SSE2__) || defined(WIDE_NEON)
constexpr int WIDE_BASELINE = WIDE_SSE2;
#else
constexpr int WIDE_BASELINE = WIDE_PLAIN;
#endif

// What an x86 processor says it has, one bit for each feature that some
// set's build may use.
constexpr std::uint32_t CPU_SSE2 = 1u << 0;
constexpr std::uint32_t CPU_SSE3 = 1u << 1;
constexpr std::uint32_t CPU_SSSE3 = 1u << 2;
constexpr std::uint32_t CPU_SSE41 = 1u << 3;
constexpr std::uint32_t CPU_SSE42 = 1u << 4;
constexpr std::uint32_t CPU_POPCNT = 1u << 5;
constexpr std::uint32_t CPU_OSXSAVE = 1u << 6;  // XSAVE, turned on by the system
constexpr std::uint32_t CPU_AVX = 1u << 7;
constexpr std::uint32_t CPU_AVX2 = 1u << 8;
constexpr std::uint32_t CPU_BMI1 = 1u << 9;
constexpr std::uint32_t CPU_BMI2 = 1u << 10;
constexpr std::uint32_t CPU_FMA = 1u << 11;
constexpr std::uint32_t CPU_F16C = 1u << 12;
constexpr std::uint32_t CPU_AVX512F = 1u << 13;
constexpr std::uint32_t CPU_AVX512BW = 1u << 14;
constexpr std::uint32_t CPU_AVX512VL = 1u << 15;
constexpr std::uint32_t CPU_AVX512VBMI = 1u << 16;
constexpr std::uint32_t CPU_AVX512VBMI2 = 1u << 17;
// Any other: no set asks for it, so no set's build may use it.
constexpr std::uint32_t CPU_UNASKED = 1u << 31;

// The registers whose state the system saves when it switches tasks (XCR0,
// as xgetbv reads it). A processor's wider registers are no use without:
// another task's values would turn up in them.
constexpr std::uint64_t SAVES_XMM = 1u << 1;
constexpr std::uint64_t SAVES_YMM = 1u << 2;
constexpr std::uint64_t SAVES_OPMASK = 1u << 5;
constexpr std::uint64_t SAVES_ZMM_UPPER = 1u << 6;  // the upper halves of ZMM0-15
constexpr std::uint64_t SAVES_ZMM_HIGH = 1u << 7;   // ZMM16-31

// The features that each set's build may use. Clang's -mavx512f brings FMA
// and F16C with it; every flag of add_wide_set in CMakeLists.txt, and what
// it implies, is here, and each file checks it below.
constexpr std::uint32_t WIDE_AVX2_NEEDS = CPU_SSE2 | CPU_SSE3 | CPU_SSSE3 | CPU_SSE41 | CPU_SSE42 |
                                          CPU_POPCNT | CPU_OSXSAVE | CPU_AVX | CPU_AVX2 | CPU_BMI1 |
                                          CPU_BMI2;
constexpr std::uint32_t WIDE_AVX512_NEEDS = WIDE_AVX2_NEEDS | CPU_FMA | CPU_F16C | CPU_AVX512F |
                                            CPU_AVX512BW | CPU_AVX512VL | CPU_AVX512VBMI |
                                            CPU_AVX512VBMI2;

constexpr std::uint32_t wide_set_needs(int set)
{
    return set == WIDE_AVX512 ? WIDE_AVX512_NEEDS
           : set == WIDE_AVX2 ? WIDE_AVX2_NEEDS
           : set == WIDE_SSE2 ? CPU_SSE2
                              : 0;
}

constexpr std::uint64_t wide_set_saves(int set)
{
    const std::uint64_t ymm = SAVES_XMM | SAVES_YMM;
    return set == WIDE_AVX512 ? ymm | SAVES_OPMASK | SAVES_ZMM_UPPER | SAVES_ZMM_HIGH
           : set == WIDE_AVX2 ? ymm
                              : 0;
}

// Whether a processor with `features`, whose system saves `saved`, runs
// the set's build.
constexpr bool wide_set_runs_on(int set, std::uint32_t features, std::uint64_t saved)
{
    return (features & wide_set_needs(set)) == wide_set_needs(set) &&
           (saved & wide_set_saves(set)) == wide_set_saves(set);
}

// The widest set up to `widest` that such a processor runs.
constexpr int wide_set_for(int widest, std::uint32_t features, std::uint64_t saved)
{
    int set = widest;
    while (set > WIDE_PLAIN && !wide_set_runs_on(set, features, saved))
        set--;
    return set;
}

// The features that this file's compiler was told it may use, beyond
// those of x86-64 itself (which it assumes).
constexpr std::uint32_t wide_compiled_features()
{
    std::uint32_t f = 0;
#if defined(__i386__) && defined(__SSE2__)
    f |= CPU_SSE2;
#endif
#if defined(__SSE3__)
    f |= CPU_SSE3;
#endif
#if defined(__SSSE3__)
    f |= CPU_SSSE3;
#endif
#if defined(__SSE4_1__)
    f |= CPU_SSE41;
#endif
#if defined(__SSE4_2__) || defined(__CRC32__)
    f |= CPU_SSE42;
#endif
#if defined(__POPCNT__)
    f |= CPU_POPCNT;
#endif
#if defined(__XSAVE__)
    f |= CPU_OSXSAVE;
#endif
#if defined(__AVX__)
    f |= CPU_AVX;
#endif
#if defined(__AVX2__)
    f |= CPU_AVX2;
#endif
#if defined(__BMI__)
    f |= CPU_BMI1;
#endif
#if defined(__BMI2__)
    f |= CPU_BMI2;
#endif
#if defined(__FMA__)
    f |= CPU_FMA;
#endif
#if defined(__F16C__)
    f |= CPU_F16C;
#endif
#if defined(__AVX512F__)
    f |= CPU_AVX512F;
#endif
#if defined(__AVX512BW__)
    f |= CPU_AVX512BW;
#endif
#if defined(__AVX512VL__)
    f |= CPU_AVX512VL;
#endif
#if defined(__AVX512VBMI__)
    f |= CPU_AVX512VBMI;
#endif
#if defined(__AVX512VBMI2__)
    f |= CPU_AVX512VBMI2;
#endif
#if defined(__AVX512DQ__) || defined(__AVX512CD__) || defined(__AVX512IFMA__) ||        \
    defined(__AVX512BITALG__) || defined(__AVX512VPOPCNTDQ__) || defined(__AVX512VNNI__) || \
    defined(__AVX512BF16__) || defined(__AVX512FP16__) || defined(__AVXVNNI__) ||           \
    defined(__GFNI__) || defined(__VAES__) || defined(__VPCLMULQDQ__) || defined(__AES__) || \
    defined(__PCLMUL__) || defined(__SHA__) || defined(__LZCNT__) || defined(__MOVBE__) ||  \
    defined(__ADX__) || defined(__RDRND__) || defined(__XSAVEOPT__) || defined(__XSAVEC__)
    f |= CPU_UNASKED;
#endif
    return f;
}

// A file built for a set runs only where the choice asked for every
// feature its compiler may use.
static_assert((wide_compiled_features() & ~wide_set_needs(WIDE_FILE_SET)) == 0,
              "compiled for an instruction that the choice of its set does not ask the processor for");

// What the processor in hand says.
struct wide_processor {
    std::uint32_t features;
    std::uint64_t saved;
};

// The registers that cpuid answers with, where the features are: leaf 1's
// ECX and EDX, and leaf 7's (subleaf 0) EBX and ECX; zero where the
// processor has no such leaf.
struct cpuid_registers {
    std::uint32_t leaf1_ecx, leaf1_edx, leaf7_ebx, leaf7_ecx;
};

// Where each feature's bit is, as Intel's and AMD's manuals give them:
// which register, and which bit of it.
struct cpuid_bit {
    std::uint32_t cpuid_registers::*reg;
    unsigned bit;
    std::uint32_t feature;
};

inline constexpr cpuid_bit cpuid_bits[] = {
    {&cpuid_registers::leaf1_edx, 26, CPU_SSE2},
    {&cpuid_registers::leaf1_ecx, 0, CPU_SSE3},
    {&cpuid_registers::leaf1_ecx, 9, CPU_SSSE3},
    {&cpuid_registers::leaf1_ecx, 12, CPU_FMA},
    {&cpuid_registers::leaf1_ecx, 19, CPU_SSE41},
    {&cpuid_registers::leaf1_ecx, 20, CPU_SSE42},
    {&cpuid_registers::leaf1_ecx, 23, CPU_POPCNT},
    {&cpuid_registers::leaf1_ecx, 27, CPU_OSXSAVE},
    {&cpuid_registers::leaf1_ecx, 28, CPU_AVX},
    {&cpuid_registers::leaf1_ecx, 29, CPU_F16C},
    {&cpuid_registers::leaf7_ebx, 3, CPU_BMI1},
    {&cpuid_registers::leaf7_ebx, 5, CPU_AVX2},
    {&cpuid_registers::leaf7_ebx, 8, CPU_BMI2},
    {&cpuid_registers::leaf7_ebx, 16, CPU_AVX512F},
    {&cpuid_registers::leaf7_ebx, 30, CPU_AVX512BW},
    {&cpuid_registers::leaf7_ebx, 31, CPU_AVX512VL},
    {&cpuid_registers::leaf7_ecx, 1, CPU_AVX512VBMI},
    {&cpuid_registers::leaf7_ecx, 6, CPU_AVX512VBMI2},
};

// What a processor with these registers has, and which registers its
// system saves. XCR0, which says the latter, is read (by read_xcr0) only
// where OSXSAVE says that the system has turned XSAVE on: before that,
// xgetbv is an illegal instruction.
inline wide_processor wide_decode(const cpuid_registers &r, std::uint64_t (*read_xcr0)())
{
    std::uint32_t f = 0;
    for (const cpuid_bit &b : cpuid_bits)
        if (r.*b.reg >> b.bit & 1)
            f |= b.feature;
    return {f, f & CPU_OSXSAVE ? read_xcr0() : 0};
}

#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

constexpr int WIDE_WIDEST_BUILT = WIDE_AVX512;

inline std::uint64_t wide_xgetbv()
{
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (std::uint64_t)hi << 32 | lo;
}

inline wide_processor wide_ask_processor()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    cpuid_registers r = {0, 0, 0, 0};
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        r.leaf1_ecx = c;
        r.leaf1_edx = d;
    }
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        r.leaf7_ebx = b;
        r.leaf7_ecx = c;
    }
    return wide_decode(r, wide_xgetbv);
}

// Asked once: cpuid, each time, would be a trip out to the host under a
// virtual machine. The answer is kept in one atomic word, so that threads
// that start converting together may each ask and store it (the same
// answer) without a data race; a static of a function would do the same
// with a guard that brings in the C++ runtime library. Bit 63 says that the
// word holds an answer: the features below it, and the saved registers
// that the sets ask about (XCR0's low byte) above them.
inline std::atomic<std::uint64_t> wide_processor_seen{0};

inline wide_processor wide_this_processor()
{
    const std::uint64_t asked = 1ull << 63;
    std::uint64_t seen = wide_processor_seen.load(std::memory_order_relaxed);
    if (!(seen & asked)) {
        wide_processor p = wide_ask_processor();
        seen = asked | (p.saved & 0xFF) << 32 | p.features;
        wide_processor_seen.store(seen, std::memory_order_relaxed);
    }
    return {(std::uint32_t)seen, seen >> 32 & 0xFF};
}
#else
constexpr int WIDE_WIDEST_BUILT = WIDE_BASELINE;
inline wide_processor wide_this_processor() { return {0, 0}; }
#endif

// The widest set that the program may take: any, unless TARNEX_SET or a
// test caps it. Atomic, as the library's threads may all read it while the
// first of them sets it from TARNEX_SET.
inline std::atomic<int> wide_set_allowed{WIDE_AVX512};

// The set that this processor runs: the widest that is built, allowed and
// supported, and the baseline where none above it is.
inline int wide_set_chosen()
{
    if constexpr (WIDE_WIDEST_BUILT == WIDE_BASELINE)
        return WIDE_BASELINE;
    wide_processor cpu = wide_this_processor();
    int allowed = wide_set_allowed.load(std::memory_order_relaxed);
    int widest = allowed < WIDE_WIDEST_BUILT ? allowed : WIDE_WIDEST_BUILT;
    int set = wide_set_for(widest, cpu.features, cpu.saved);
    return set > WIDE_BASELINE ? set : WIDE_BASELINE;
}

// Whether the build holds `set` and this processor runs it, by what the
// processor says it has rather than by the choice above: the tests ask it,
// so that a choice that took the wrong set could not make them pass by
// skipping that set.
inline bool wide_set_runs_here(int set)
{
    if (set > WIDE_WIDEST_BUILT || set < WIDE_BASELINE)
        return false;
    wide_processor cpu = wide_this_processor();
    return set == WIDE_BASELINE || wide_set_runs_on(set, cpu.features, cpu.saved);
}

// The names that TARNEX_SET takes: those of this kind of processor's sets
// (`neon` means nothing to an x86 build, nor `avx2` to an ARM one).
struct wide_set_name_row {
    const char *name;
    int set;
};
inline constexpr wide_set_name_row wide_set_names[] = {
    {"plain", WIDE_PLAIN},
#if defined(__x86_64__) || defined(__i386__)
    {"sse2", WIDE_SSE2},
    {"avx2", WIDE_AVX2},
    {"avx512", WIDE_AVX512},
#elif defined(WIDE_NEON)
    {"neon", WIDE_SSE2},
#endif
};

// The set that a value of TARNEX_SET names, or -1 for any other value or
// none.
inline int wide_set_named(const char *name)
{
    for (const wide_set_name_row &n : wide_set_names)
        if (name != nullptr && std::strcmp(name, n.name) == 0)
            return n.set;
    return -1;
}

// The name that TARNEX_SET gives a set, or null where it has none here.
inline const char *wide_set_name(int set)
{
    for (const wide_set_name_row &n : wide_set_names)
        if (n.set == set)
            return n.name;
    return nullptr;
}

// Caps the sets that the program may take at the one that `name` names,
// so as to check or time each; any other name, or none, leaves the choice
// as it is.
inline void wide_set_cap(const char *name)
{
    int set = wide_set_named(name);
    if (set >= 0)
        wide_set_allowed.store(set, std::memory_order_relaxed);
}

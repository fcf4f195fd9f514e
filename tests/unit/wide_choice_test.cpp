// Which instruction set a processor gets: real processors' cpuid registers,
// decoded; a table of processors, each with the features its cpuid shows
// and the registers its system saves, worked out here whatever this
// processor is; the names that TARNEX_SET takes, as
// the program reads them from its environment; the set that this processor
// itself gets, against what its kernel says; and that each set calls its
// own build of the bulk path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "case_name.h"
#include "convert/convert_bulk.h"
#include "fake_platform.h"
#include "run_program.h"
#include "convert/line_ends_choice.h"
#include "cpu/wide_choice.h"
#include "wide_sets.h"

namespace {

// Each processor below has the features of the one before it.
constexpr std::uint32_t WESTMERE = CPU_SSE2 | CPU_SSE3 | CPU_SSSE3 | CPU_SSE41 | CPU_SSE42 | CPU_POPCNT;
constexpr std::uint32_t SANDY_BRIDGE = WESTMERE | CPU_OSXSAVE | CPU_AVX;
constexpr std::uint32_t HASWELL = SANDY_BRIDGE | CPU_AVX2 | CPU_BMI1 | CPU_BMI2 | CPU_FMA | CPU_F16C;
constexpr std::uint32_t SKYLAKE_SERVER = HASWELL | CPU_AVX512F | CPU_AVX512BW | CPU_AVX512VL;
constexpr std::uint32_t ICE_LAKE = SKYLAKE_SERVER | CPU_AVX512VBMI | CPU_AVX512VBMI2;

// XCR0 of a system that saves x87, SSE and AVX state, and of one that
// saves the AVX-512 state as well.
constexpr std::uint64_t SAVES_AVX = 0x7;
constexpr std::uint64_t SAVES_AVX512 = 0xE7;

struct processor_case {
    const char *name;
    std::uint32_t features;
    std::uint64_t saved;
    int cap;
    int set;
};

void PrintTo(const processor_case &c, std::ostream *os) { *os << c.name; }

const processor_case processor_cases[] = {
    {"no_sse2", 0, 0, WIDE_AVX512, WIDE_PLAIN},
    {"westmere", WESTMERE, 0, WIDE_AVX512, WIDE_SSE2},
    {"sandy_bridge", SANDY_BRIDGE, SAVES_AVX, WIDE_AVX512, WIDE_SSE2},
    {"haswell", HASWELL, SAVES_AVX, WIDE_AVX512, WIDE_AVX2},
    {"haswell_bmi1_hidden", HASWELL & ~CPU_BMI1, SAVES_AVX, WIDE_AVX512, WIDE_SSE2},
    {"haswell_bmi2_hidden", HASWELL & ~CPU_BMI2, SAVES_AVX, WIDE_AVX512, WIDE_SSE2},
    {"haswell_popcnt_hidden", HASWELL & ~CPU_POPCNT, SAVES_AVX, WIDE_AVX512, WIDE_SSE2},
    {"haswell_sse4_2_hidden", HASWELL & ~CPU_SSE42, SAVES_AVX, WIDE_AVX512, WIDE_SSE2},
    {"haswell_ymm_not_saved", HASWELL, 0x3, WIDE_AVX512, WIDE_SSE2},
    {"haswell_xsave_off", HASWELL & ~CPU_OSXSAVE, 0, WIDE_AVX512, WIDE_SSE2},
    {"haswell_capped_sse2", HASWELL, SAVES_AVX, WIDE_SSE2, WIDE_SSE2},
    {"skylake_server", SKYLAKE_SERVER, SAVES_AVX512, WIDE_AVX512, WIDE_AVX2},
    {"cannon_lake", SKYLAKE_SERVER | CPU_AVX512VBMI, SAVES_AVX512, WIDE_AVX512, WIDE_AVX2},
    {"vbmi2_without_vbmi", SKYLAKE_SERVER | CPU_AVX512VBMI2, SAVES_AVX512, WIDE_AVX512, WIDE_AVX2},
    {"ice_lake", ICE_LAKE, SAVES_AVX512, WIDE_AVX512, WIDE_AVX512},
    {"ice_lake_without_avx512f", ICE_LAKE & ~CPU_AVX512F, SAVES_AVX512, WIDE_AVX512, WIDE_AVX2},
    {"ice_lake_without_bw", ICE_LAKE & ~CPU_AVX512BW, SAVES_AVX512, WIDE_AVX512, WIDE_AVX2},
    {"ice_lake_without_vl", ICE_LAKE & ~CPU_AVX512VL, SAVES_AVX512, WIDE_AVX512, WIDE_AVX2},
    {"ice_lake_bmi1_hidden", ICE_LAKE & ~CPU_BMI1, SAVES_AVX512, WIDE_AVX512, WIDE_SSE2},
    {"ice_lake_bmi2_hidden", ICE_LAKE & ~CPU_BMI2, SAVES_AVX512, WIDE_AVX512, WIDE_SSE2},
    {"ice_lake_avx2_hidden", ICE_LAKE & ~CPU_AVX2, SAVES_AVX512, WIDE_AVX512, WIDE_SSE2},
    {"ice_lake_zmm_not_saved", ICE_LAKE, SAVES_AVX, WIDE_AVX512, WIDE_AVX2},
    {"ice_lake_opmask_not_saved", ICE_LAKE, SAVES_AVX512 & ~0x20u, WIDE_AVX512, WIDE_AVX2},
    {"ice_lake_zmm_upper_not_saved", ICE_LAKE, SAVES_AVX512 & ~0x40u, WIDE_AVX512, WIDE_AVX2},
    {"ice_lake_zmm16_31_not_saved", ICE_LAKE, SAVES_AVX512 & ~0x80u, WIDE_AVX512, WIDE_AVX2},
    {"ice_lake_nothing_saved", ICE_LAKE, 0, WIDE_AVX512, WIDE_SSE2},
    {"ice_lake_capped_avx2", ICE_LAKE, SAVES_AVX512, WIDE_AVX2, WIDE_AVX2},
    {"ice_lake_capped_sse2", ICE_LAKE, SAVES_AVX512, WIDE_SSE2, WIDE_SSE2},
    {"ice_lake_capped_plain", ICE_LAKE, SAVES_AVX512, WIDE_PLAIN, WIDE_PLAIN},
};

class Processors : public testing::TestWithParam<processor_case> {};

TEST_P(Processors, Set)
{
    const processor_case &c = GetParam();
    EXPECT_EQ(wide_set_for(c.cap, c.features, c.saved), c.set);
}

INSTANTIATE_TEST_SUITE_P(Table, Processors, testing::ValuesIn(processor_cases),
                         case_name<processor_case>);

// Real processors' registers, from the AIDA64 dumps in the InstLatx64
// repository on GitHub (InstLatx64/InstLatx64, the file under
// GenuineIntel/ or AuthenticAMD/ that each row names, logical CPU #0:
// "CPUID 00000001" and "CPUID 00000007" give EAX-EBX-ECX-EDX). The dumps do
// not give XCR0: each row has what Linux turns on for the processor's
// registers, the x87, SSE and AVX state (0x7), with the AVX-512 opmask and
// ZMM state (0xE0) where it has them.
struct dump_case {
    const char *name;
    const char *file;
    cpuid_registers regs;  // leaf 1 ECX, EDX; leaf 7 EBX, ECX
    std::uint64_t xcr0;
    int set;
};

void PrintTo(const dump_case &c, std::ostream *os) { *os << c.name; }

const dump_case dump_cases[] = {
    // AVX2 alone; leaf 7 EBX bit 6 (FDP_EXCPTN_ONLY) clear, as VBMI2's ECX bit 6.
    {"core_i7_4770_haswell", "GenuineIntel00306C3_Haswell_CPUID.txt",
     {0x7FFAFBFF, 0xBFEBFBFF, 0x000027AB, 0x00000000}, 0x7, WIDE_AVX2},
    {"ryzen_9_5900x_zen_3", "AuthenticAMD0A20F10_K19_Vermeer2_CPUID.txt",
     {0x7ED8320B, 0x178BFBFF, 0x219C97A9, 0x0040068C}, 0x7, WIDE_AVX2},
    // AVX-512 F, BW and VL without VBMI; EBX bit 6 set.
    {"xeon_silver_4108_skylake_sp", "GenuineIntel0050654_SkylakeXeon_CPUID8.txt",
     {0x7FFEFBFF, 0xBFEBFBFF, 0xD39FFFFB, 0x00000008}, 0xE7, WIDE_AVX2},
    // VBMI without VBMI2, EBX bit 6 set: an EBX read for VBMI2 would take
    // AVX-512 here, and fault at the first compression.
    {"core_i3_8121u_cannon_lake", "GenuineIntel0060663_CannonLake_CPUID2.txt",
     {0x7FFAFBBF, 0xBFEBFBFF, 0xF2BF67EB, 0x0000000E}, 0xE7, WIDE_AVX2},
    {"core_i7_1065g7_ice_lake", "GenuineIntel00706E5_IceLakeY_CPUID.txt",
     {0x7FFAFBBF, 0xBFEBFBFF, 0xF2BF27EF, 0x40405F4E}, 0xE7, WIDE_AVX512},
    // VBMI2 with EBX bit 6 clear: an EBX read would never take AVX-512 here.
    {"ryzen_5_7600x_zen_4", "AuthenticAMD0A60F12_K19_Raphael_01_CPUID.txt",
     {0x7EF8320B, 0x178BFBFF, 0xF1BF97A9, 0x00405FCE}, 0xE7, WIDE_AVX512},
    // No XSAVE, so no OSXSAVE: XCR0 must not be read at all.
    {"core_2_x6800_conroe", "GenuineIntel00006F6_Conroe_CPUID.txt",
     {0x0000E3BD, 0xBFEBFBFF, 0x00000000, 0x00000000}, 0, WIDE_SSE2},
};

class ProcessorDumps : public testing::TestWithParam<dump_case> {};

// The XCR0 of the row in hand, and whether the decoding asked for it.
std::uint64_t row_xcr0;
bool xcr0_read;

std::uint64_t read_row_xcr0()
{
    xcr0_read = true;
    return row_xcr0;
}

TEST_P(ProcessorDumps, DecodedSet)
{
    const dump_case &c = GetParam();
    row_xcr0 = c.xcr0;
    xcr0_read = false;
    wide_processor p = wide_decode(c.regs, read_row_xcr0);
    bool osxsave = c.regs.leaf1_ecx >> 27 & 1;
    EXPECT_EQ(xcr0_read, osxsave) << "XCR0 is to be read exactly where OSXSAVE is set (" << c.file << ")";
    EXPECT_EQ(wide_set_for(WIDE_AVX512, p.features, p.saved), c.set) << c.file;
}

INSTANTIATE_TEST_SUITE_P(InstLatx64, ProcessorDumps, testing::ValuesIn(dump_cases), case_name<dump_case>);

struct name_case {
    const char *name;
    const char *value;
    int set;  // -1: the choice left as it is
};

void PrintTo(const name_case &c, std::ostream *os) { *os << c.name; }

const name_case name_cases[] = {
    {"plain", "plain", WIDE_PLAIN},
#if defined(__x86_64__) || defined(__i386__)
    {"sse2", "sse2", WIDE_SSE2},
    {"avx2", "avx2", WIDE_AVX2},
    {"avx512", "avx512", WIDE_AVX512},
    {"neon_on_x86", "neon", -1},
#elif defined(WIDE_NEON)
    {"neon", "neon", WIDE_SSE2},
    {"sse2_on_arm", "sse2", -1},
    {"avx2_on_arm", "avx2", -1},
#endif
    {"unset", nullptr, -1},
    {"empty", "", -1},
    {"capitals", "AVX2", -1},
    {"prefix", "avx", -1},
    {"longer", "avx5122", -1},
    {"trailing_space", "sse2 ", -1},
};

class SetNames : public testing::TestWithParam<name_case> {};

// Through the program, as its environment gives the name.
TEST_P(SetNames, Cap)
{
    const name_case &c = GetParam();
    if (c.value)
        setenv("TARNEX_SET", c.value, 1);
    else
        unsetenv("TARNEX_SET");
    reset_fake_world();
    wide_set_allowed = WIDE_AVX2;
    run_program({});
    unsetenv("TARNEX_SET");
    EXPECT_EQ(wide_set_allowed, c.set < 0 ? WIDE_AVX2 : c.set);
    take_own_set();
}

INSTANTIATE_TEST_SUITE_P(Table, SetNames, testing::ValuesIn(name_cases), case_name<name_case>);

// The flags of /proc/cpuinfo, each with a space either side; empty where
// there is no such file.
std::string cpuinfo_flags()
{
    std::ifstream f("/proc/cpuinfo");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("flags", 0) == 0)
            return " " + line.substr(line.find(':') + 1) + " ";
    return "";
}

bool has_all(const std::string &flags, const char *wanted)
{
    std::istringstream words(wanted);
    std::string w;
    while (words >> w)
        if (flags.find(" " + w + " ") == std::string::npos)
            return false;
    return true;
}

// The kernel lists a feature only where it saves the registers that go
// with it.
TEST(ThisProcessor, TakesTheWidestSetItsKernelShows)
{
    take_own_set();
    int expected = WIDE_BASELINE;
    if constexpr (WIDE_WIDEST_BUILT > WIDE_BASELINE) {
        std::string flags = cpuinfo_flags();
        if (flags.empty())
            GTEST_SKIP() << "no flags in /proc/cpuinfo";
        if (has_all(flags, "avx avx2 bmi1 bmi2 popcnt sse4_2"))
            expected = WIDE_AVX2;
        if (expected == WIDE_AVX2 && has_all(flags, "avx512f avx512bw avx512vl avx512vbmi avx512_vbmi2"))
            expected = WIDE_AVX512;
    }
    EXPECT_EQ(wide_set_chosen(), expected);
}

// Another set's build gives the same output, so only the functions called
// show which set runs. A template, so that a build without the wider sets
// does not name their functions.
template <int widest>
void expect_own_builds()
{
    if (take_set(wide_sets[0])) {
        EXPECT_EQ(chosen_convert_runs(), &WIDE_SET::convert_runs);
        EXPECT_EQ(chosen_line_ends().join, &WIDE_SET::join_line_ends_wide);
        EXPECT_EQ(chosen_line_ends().expand, &WIDE_SET::expand_line_ends_wide);
    }
    if constexpr (widest >= WIDE_AVX2) {
        if (take_set(wide_sets[1])) {
            EXPECT_EQ(chosen_convert_runs(), &wide_avx2::convert_runs);
            EXPECT_EQ(chosen_line_ends().join, &wide_avx2::join_line_ends_wide);
            EXPECT_EQ(chosen_line_ends().expand, &wide_avx2::expand_line_ends_wide);
        }
    }
    if constexpr (widest >= WIDE_AVX512) {
        if (take_set(wide_sets[2])) {
            EXPECT_EQ(chosen_convert_runs(), &wide_avx512::convert_runs);
            EXPECT_EQ(chosen_line_ends().join, &wide_avx512::join_line_ends_wide);
            EXPECT_EQ(chosen_line_ends().expand, &wide_avx512::expand_line_ends_wide);
        }
    }
    take_own_set();
}

TEST(ThisProcessor, CallsEachSetsOwnBuild) { expect_own_builds<WIDE_WIDEST_BUILT>(); }

}  // namespace

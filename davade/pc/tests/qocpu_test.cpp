/*
 * Runs the processor detection against a scripted CPUID source, so that the decoding of vendor,
 * signature and feature bits does not depend on the host. The fixture clears the detected record,
 * renews the global fake and installs its three functions; a test then fills in answers and calls
 * QoCpuDetect, or a query that detects on first use. Answers have to be in place before that first
 * call, because the result is kept until the next reset. The fake also counts its calls, which
 * lets tests prove that a function was not asked. The last test does without the fake and compares
 * with the platform layer.
 */
#include "davade/pc/qocpu.h"

#include "platform/os_system.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

namespace {

// A processor made of answers: function -> EAX, EBX, ECX, EDX.
struct FakeCpu {
    bool hasCpuid = true;
    bool sseRuns = true;
    std::map<uint32_t, std::array<uint32_t, 4>> answers;
    int detections = 0;
    int sseTests = 0;
    // Keyed by function number. A function that was not asked has no entry, so tests look at
    // count() or empty().
    std::map<uint32_t, int> asked;
};
// Global because the source is a set of plain function pointers with no context argument.
FakeCpu g_fakeCpu;

bool FakeCpuHasCpuid() {
    ++g_fakeCpu.detections;
    return g_fakeCpu.hasCpuid;
}
void FakeCpuCpuid(uint32_t function, uint32_t regs[4]) {
    ++g_fakeCpu.asked[function];
    auto it = g_fakeCpu.answers.find(function);
    // A function without a scripted answer gives four zeros, so a test scripts just the functions
    // it is about.
    for (int i = 0; i < 4; ++i)
        regs[i] = it == g_fakeCpu.answers.end() ? 0 : it->second[size_t(i)];
}
bool FakeCpuSseRuns() {
    ++g_fakeCpu.sseTests;
    return g_fakeCpu.sseRuns;
}
const QoCpuidSource kFakeCpuSource = {FakeCpuHasCpuid, FakeCpuCpuid, FakeCpuSseRuns};

// Function 0: the highest function and the vendor in EBX, EDX, ECX.
std::array<uint32_t, 4> VendorAnswer(uint32_t maxFunction, const char* vendor) {
    uint32_t words[3];
    // Copies exactly 12 characters without the terminator; a shorter vendor text would be read
    // past its end.
    std::memcpy(words, vendor, 12);
    // The array is in EAX, EBX, ECX, EDX order, so the last two words swap: "GenuineIntel" puts
    // "Genu" in EBX, "ntel" in ECX and "ineI" in EDX.
    return {maxFunction, words[0], words[2], words[1]};
}

// FPU 0, TSC 4, CX8 8, CMOV 15, MMX 23, SSE 25 and SSE2 26. The other bits stay clear, so a query
// that reads a neighbouring bit is noticed.
constexpr uint32_t kFeatureEdx = (1u << 0) | (1u << 4) | (1u << 8) | (1u << 15) | (1u << 23) |
                                 (1u << 25) | (1u << 26);
// Type 1, family 6, model 0xF, stepping 0xB; brand index 0x2A.
constexpr std::array<uint32_t, 4> kSignature = {0x16FB, 0x1234562A, 0, kFeatureEdx};

// Tests that loop over cases call SetUp again themselves, since a finished detection would
// otherwise be reused for the next case.
struct CpuDetection : ::testing::Test {
    void SetUp() override {
        QoCpuResetForTests();
        g_fakeCpu = FakeCpu{};
        QoCpuSetSource(&kFakeCpuSource);
    }
    void TearDown() override { QoCpuResetForTests(); }
};

TEST_F(CpuDetection, IntelGivesItsSignatureFeaturesAndBothSse) {
    g_fakeCpu.answers[0] = VendorAnswer(0x0D, "GenuineIntel");
    g_fakeCpu.answers[1] = kSignature;
    g_fakeCpu.answers[0x80000000u] = {0x80000008u, 0, 0, 0};
    // Bit 31 is the 3DNow bit. It is set here so that the zero expected below shows the word was
    // not used.
    g_fakeCpu.answers[0x80000001u] = {0, 0, 0, 0x80000000u};
    QoCpuDetect();
    EXPECT_STREQ(QoCpu.vendorString, "GenuineIntel");
    EXPECT_EQ(QoCpu.vendor, kQoCpuVendorIntel);
    EXPECT_EQ(QoCpuGetMaxFunction(), 0x0D);
    // 0x16FB read by nibbles: 1 is the type, 6 the family, F the model and B the stepping.
    EXPECT_EQ(QoCpuGetType(), 1);
    EXPECT_EQ(QoCpuGetFamily(), 6);
    EXPECT_EQ(QoCpuGetModel(), 0xF);
    EXPECT_EQ(QoCpuGetStepping(), 0xB);
    EXPECT_EQ(QoCpu.brandIndex, 0x2A);
    // The sums check many flags at once: five set bits add up to 5, the ten clear ones to 0.
    EXPECT_EQ(QoCpuHasFPU() + QoCpuHasTSC() + QoCpuHasCX8() + QoCpuHasCMOV() + QoCpuHasMMX(), 5);
    EXPECT_EQ(QoCpuHasVME() + QoCpuHasDE() + QoCpuHasPSE() + QoCpuHasMSR() + QoCpuHasPAE() +
                  QoCpuHasMCE() + QoCpuHasAPIC() + QoCpuHasMTRR() + QoCpuHasPGE() + QoCpuHasMCA(),
              0);
    EXPECT_EQ(QoCpuHasSSE(), 1);
    EXPECT_EQ(QoCpuHasSSE2(), 1);
    // Intel is never asked for extended functions, nor given the SSE test.
    EXPECT_EQ(QoCpuHas3DNow(), 0);
    EXPECT_EQ(g_fakeCpu.asked.count(0x80000000u), 0u);
    EXPECT_EQ(g_fakeCpu.sseTests, 0);
}

TEST_F(CpuDetection, AmdReadsItsExtendedFeaturesAndTestsSse) {
    struct Case {
        uint32_t maxExtended;
        bool sseRuns;
        int32_t sse, amd3DNow, extFeatures;
    };
    const Case cases[] = {
        {0x80000008u, true, 1, 1, int32_t(0x80400000u)},
        {0x80000008u, false, 0, 1, int32_t(0x80400000u)},  // the OS does not keep SSE state
        {0, true, 1, 0, 0},                                 // no extended functions
    };
    for (const Case& c : cases) {
        SetUp();
        g_fakeCpu.sseRuns = c.sseRuns;
        g_fakeCpu.answers[0] = VendorAnswer(1, "AuthenticAMD");
        g_fakeCpu.answers[1] = kSignature;
        g_fakeCpu.answers[0x80000000u] = {c.maxExtended, 0, 0, 0};
        g_fakeCpu.answers[0x80000001u] = {0, 0, 0, 0x80400000u};
        QoCpuDetect();
        EXPECT_EQ(QoCpu.vendor, kQoCpuVendorAmd);
        // The feature bit is set in all three cases; the result follows the SSE test instead, so
        // the second case gives 0.
        EXPECT_EQ(QoCpuHasSSE(), c.sse);
        EXPECT_EQ(QoCpuHasSSE2(), 0);  // Intel only
        EXPECT_EQ(QoCpuHas3DNow(), c.amd3DNow);
        EXPECT_EQ(QoCpu.extFeatures, c.extFeatures);
        EXPECT_EQ(QoCpu.maxExtFunction, int32_t(c.maxExtended));
        EXPECT_EQ(g_fakeCpu.sseTests, 1);
    }
}

TEST_F(CpuDetection, CyrixStoresTheExtendedWordWithoutSseOr3DNow) {
    // 0x80000001 is the lowest maximum that includes the feature function. With 0x80000000 the
    // stored word stays 0, although the fake would have answered.
    for (uint32_t maxExtended : {0x80000001u, 0x80000000u}) {
        SetUp();
        g_fakeCpu.answers[0] = VendorAnswer(1, "CyrixInstead");
        g_fakeCpu.answers[1] = kSignature;
        g_fakeCpu.answers[0x80000000u] = {maxExtended, 0, 0, 0};
        g_fakeCpu.answers[0x80000001u] = {0, 0, 0, 0x80000001u};
        QoCpuDetect();
        EXPECT_EQ(QoCpu.vendor, kQoCpuVendorCyrix);
        EXPECT_EQ(QoCpu.extFeatures, maxExtended == 0x80000001u ? int32_t(0x80000001u) : 0);
        EXPECT_EQ(QoCpuHasSSE() + QoCpuHasSSE2() + QoCpuHas3DNow(), 0);
        EXPECT_EQ(QoCpuHasFPU(), 1);
        EXPECT_EQ(g_fakeCpu.sseTests, 0);
    }
}

TEST_F(CpuDetection, WithoutCpuidEverythingIsZero) {
    g_fakeCpu.hasCpuid = false;
    g_fakeCpu.answers[0] = VendorAnswer(1, "GenuineIntel");
    g_fakeCpu.answers[1] = kSignature;
    EXPECT_STREQ(QoCpu.vendorString, "????????????");
    int32_t (*const queries[])() = {
        QoCpuHasCpuid,   QoCpuGetFamily,  QoCpuGetType,    QoCpuGetModel,   QoCpuGetStepping,
        QoCpuGetMaxFunction, QoCpuHasFPU, QoCpuHasMMX,     QoCpuHasTSC,     QoCpuHasDE,
        QoCpuHasAPIC,    QoCpuHasCMOV,    QoCpuHasVME,     QoCpuHasPSE,     QoCpuHasMSR,
        QoCpuHasPAE,     QoCpuHasMCE,     QoCpuHasCX8,     QoCpuHasMTRR,    QoCpuHasPGE,
        QoCpuHasMCA,     QoCpuHas3DNow,   QoCpuHasSSE,     QoCpuHasSSE2,    QoCpuSpareFlag0,
        QoCpuSpareFlag1, QoCpuSpareFlag2, QoCpuSpareFlag3, QoCpuSpareFlag4, QoCpuSpareFlag5,
    };
    static_assert(sizeof queries / sizeof queries[0] == 30);
    // The first call in the list triggers the detection, and the rest read the stored record.
    for (auto query : queries)
        EXPECT_EQ(query(), 0);
    EXPECT_STREQ(QoCpu.vendorString, "__No_CPUID__");
    EXPECT_EQ(QoCpu.vendor, kQoCpuVendorOther);
    EXPECT_TRUE(g_fakeCpu.asked.empty());
    // The first query detected; the other 29 did not detect again.
    EXPECT_EQ(g_fakeCpu.detections, 1);
    EXPECT_EQ(QoCpu.detected, 1);
}

TEST_F(CpuDetection, AnUnknownVendorOrNoFunctionOneGivesNoFeatures) {
    // A highest function of 0 means function 1 does not exist. It is scripted all the same, to
    // show that it is not asked.
    g_fakeCpu.answers[0] = VendorAnswer(0, "GenuineIntel");
    g_fakeCpu.answers[1] = kSignature;
    EXPECT_EQ(QoCpuHasCpuid(), 1);
    EXPECT_EQ(QoCpu.vendor, kQoCpuVendorIntel);
    EXPECT_EQ(QoCpuHasFPU() + QoCpuGetFamily() + QoCpuHasSSE(), 0);
    EXPECT_EQ(g_fakeCpu.asked.count(1), 0u);

    SetUp();
    g_fakeCpu.answers[0] = VendorAnswer(1, "SomeOtherCPU");
    g_fakeCpu.answers[1] = kSignature;
    QoCpuDetect();
    EXPECT_EQ(QoCpu.vendor, kQoCpuVendorOther);
    // An unknown vendor still has its function 1 bits read, so FPU is 1; SSE and SSE2 stay 0
    // although bits 25 and 26 are set.
    EXPECT_EQ(QoCpuHasFPU(), 1);
    EXPECT_EQ(QoCpuHasSSE() + QoCpuHasSSE2(), 0);
}

TEST(CpuPlatform, TheRunningProcessorIsDetected) {
    QoCpuResetForTests();
    EXPECT_EQ(QoCpuHasCpuid(), plat::os::hasCpuid() ? 1 : 0);
    if (plat::os::hasCpuid()) {
        EXPECT_EQ(std::strlen(QoCpu.vendorString), 12u);
        EXPECT_EQ(QoCpuHasFPU(), 1);  // every x86-64 processor
    }
    // Leaves an empty record for whichever test runs next.
    QoCpuResetForTests();
}

}  // namespace

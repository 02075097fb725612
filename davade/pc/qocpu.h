// Processor detection: vendor, family, model and feature bits from the
// processor identification instruction, kept in one static record. Each query
// runs the detection first when it has not run yet.
//
// The identification comes from a source that tests replace. The platform's
// source: on x86-64 the identification instruction always exists and the
// operating system always keeps SSE state, so the SSE execution test (run for
// AMD processors only) always passes there; other processors report no
// identification at all.
#pragma once

#include <cstdint>

constexpr int32_t kQoCpuSpareFlags = 6;

enum : int32_t { kQoCpuVendorOther, kQoCpuVendorIntel, kQoCpuVendorAmd, kQoCpuVendorCyrix };

// All 0 and the vendor string "????????????" before detection.
struct QoCpuRecord {
    int32_t detected = 0;
    int32_t hasCpuid = 0;
    int32_t maxFunction = 0;  // highest standard function
    char vendorString[13] = "????????????";
    int32_t vendor = 0;  // kQoCpuVendor...
    int32_t type = 0;
    int32_t family = 0;
    int32_t model = 0;
    int32_t stepping = 0;
    uint8_t brandIndex = 0;
    int32_t fpu = 0, vme = 0, de = 0, pse = 0, tsc = 0, msr = 0, pae = 0, mce = 0, cx8 = 0;
    int32_t apic = 0, mtrr = 0, pge = 0, mca = 0, cmov = 0, mmx = 0;
    int32_t sse = 0, sse2 = 0;
    int32_t maxExtFunction = 0;  // AMD and Cyrix
    int32_t extFeatures = 0;     // EDX of the first extended function
    int32_t amd3DNow = 0;
    int32_t spare[kQoCpuSpareFlags] = {};  // never set
};

extern QoCpuRecord QoCpu;

// Where the identification comes from.
struct QoCpuidSource {
    // True when the processor has the identification instruction.
    bool (*hasCpuid)();
    // EAX, EBX, ECX and EDX of a function.
    void (*cpuid)(uint32_t function, uint32_t regs[4]);
    // True when one SSE instruction runs (the operating system keeps SSE state).
    bool (*sseRuns)();
};
// Null puts back the platform's source.
void QoCpuSetSource(const QoCpuidSource* source);

// Fills the record and sets "detected".
void QoCpuDetect();

// The queries.
int32_t QoCpuHasCpuid();
int32_t QoCpuGetFamily();
int32_t QoCpuGetType();
int32_t QoCpuGetModel();
int32_t QoCpuGetStepping();
int32_t QoCpuGetMaxFunction();
int32_t QoCpuHasFPU();
int32_t QoCpuHasMMX();
int32_t QoCpuHasTSC();
int32_t QoCpuHasDE();
int32_t QoCpuHasAPIC();
int32_t QoCpuHasCMOV();
int32_t QoCpuHasVME();
int32_t QoCpuHasPSE();
int32_t QoCpuHasMSR();
int32_t QoCpuHasPAE();
int32_t QoCpuHasMCE();
int32_t QoCpuHasCX8();
int32_t QoCpuHasMTRR();
int32_t QoCpuHasPGE();
int32_t QoCpuHasMCA();
int32_t QoCpuHas3DNow();
int32_t QoCpuHasSSE();
int32_t QoCpuHasSSE2();
// The six flags detection never sets: always 0.
int32_t QoCpuSpareFlag0();
int32_t QoCpuSpareFlag1();
int32_t QoCpuSpareFlag2();
int32_t QoCpuSpareFlag3();
int32_t QoCpuSpareFlag4();
int32_t QoCpuSpareFlag5();

// The record as before detection ("????????????", all 0) and the platform's
// source.
void QoCpuResetForTests();

/*
 * Identifies the processor once and answers every later feature query from the stored record. The
 * queries go through CpuDetected, which runs QoCpuDetect while the record's detected flag is 0.
 * Detection reads the processor through g_cpuSource, so a replaced source counts from the next
 * detection on. The vendor is settled before the feature bits, because it decides which SSE and
 * extended bits are read.
 */
#include "davade/pc/qocpu.h"

#include "platform/os_system.h"

#include <cstring>

namespace {

constexpr QoCpuRecord kCpuUndetected = {};

bool CpuPlatformHasCpuid() { return plat::os::hasCpuid(); }
void CpuPlatformCpuid(uint32_t function, uint32_t regs[4]) { plat::os::cpuid(function, 0, regs); }
// A 64-bit x86 operating system always keeps SSE state.
bool CpuPlatformSseRuns() { return true; }

constexpr QoCpuidSource kCpuPlatformSource = {CpuPlatformHasCpuid, CpuPlatformCpuid,
                                              CpuPlatformSseRuns};

// Constant-initialised, so a query made from another file's static initialiser already finds a
// usable source.
constinit QoCpuidSource g_cpuSource = kCpuPlatformSource;

int32_t CpuBit(uint32_t word, int bit) { return int32_t((word >> bit) & 1); }

// Indexes into the register array, in the order the source's cpuid callback fills it.
enum : int { kCpuEax, kCpuEbx, kCpuEcx, kCpuEdx };

}  // namespace

constinit QoCpuRecord QoCpu = kCpuUndetected;

// Copies the three function pointers, so the caller's structure need not outlive the call. A
// record that is already filled stays as it is until QoCpuDetect or QoCpuResetForTests runs.
void QoCpuSetSource(const QoCpuidSource* source) {
    g_cpuSource = source ? *source : kCpuPlatformSource;
}

void QoCpuDetect() {
    QoCpuRecord& c = QoCpu;
    // A repeated detection must start clean: fields that the new vendor's branch does not write
    // would otherwise keep their old values.
    c = kCpuUndetected;
    uint32_t r[4] = {};
    if (!g_cpuSource.hasCpuid()) {
        c.hasCpuid = 0;
        c.maxFunction = 0;
        // Twelve characters and the terminator fill the 13 bytes exactly. The vendor stays
        // kQoCpuVendorOther from the cleared record.
        std::memcpy(c.vendorString, "__No_CPUID__", sizeof c.vendorString);
        c.detected = 1;
        return;
    }

    c.hasCpuid = 1;
    g_cpuSource.cpuid(0, r);
    c.maxFunction = int32_t(r[kCpuEax]);
    // The name is spread over the registers in the order EBX, EDX, ECX: "Genu", "ineI", "ntel".
    std::memcpy(c.vendorString, &r[kCpuEbx], 4);
    std::memcpy(c.vendorString + 4, &r[kCpuEdx], 4);
    std::memcpy(c.vendorString + 8, &r[kCpuEcx], 4);
    c.vendorString[12] = '\0';
    if (std::memcmp(c.vendorString, "GenuineIntel", 12) == 0)
        c.vendor = kQoCpuVendorIntel;
    else if (std::memcmp(c.vendorString, "AuthenticAMD", 12) == 0)
        c.vendor = kQoCpuVendorAmd;
    else if (std::memcmp(c.vendorString, "CyrixInstead", 12) == 0)
        c.vendor = kQoCpuVendorCyrix;
    else
        c.vendor = kQoCpuVendorOther;

    // With no function above 0 there is nothing more to ask, and family, model and feature bits
    // stay 0.
    if (c.maxFunction != 0) {
        g_cpuSource.cpuid(1, r);
        // EDX is kept in its own variable because the extended functions below overwrite r, while
        // the SSE bits still come from function 1.
        const uint32_t a = r[kCpuEax], d = r[kCpuEdx];
        // A signature of 0x0F29 gives type 0, family 15, model 2 and stepping 9. The extended
        // family and model fields are not added in, so both stay within 0 to 15.
        c.type = int32_t((a >> 12) & 3);
        c.family = int32_t((a >> 8) & 15);
        c.model = int32_t((a >> 4) & 15);
        c.stepping = int32_t(a & 15);
        c.brandIndex = uint8_t(r[kCpuEbx] & 0xFF);
        c.fpu = CpuBit(d, 0);
        c.vme = CpuBit(d, 1);
        c.de = CpuBit(d, 2);
        c.pse = CpuBit(d, 3);
        c.tsc = CpuBit(d, 4);
        c.msr = CpuBit(d, 5);
        c.pae = CpuBit(d, 6);
        c.mce = CpuBit(d, 7);
        c.cx8 = CpuBit(d, 8);
        c.apic = CpuBit(d, 9);
        c.mtrr = CpuBit(d, 12);
        c.pge = CpuBit(d, 13);
        c.mca = CpuBit(d, 14);
        c.cmov = CpuBit(d, 15);
        c.mmx = CpuBit(d, 23);

        // SSE2 is read for Intel only. For a vendor in the default case both SSE flags stay 0
        // whatever EDX holds.
        switch (c.vendor) {
            case kQoCpuVendorIntel:
                c.sse = CpuBit(d, 25);
                c.sse2 = CpuBit(d, 26);
                break;
            case kQoCpuVendorAmd:
                c.sse = CpuBit(d, 25);
                g_cpuSource.cpuid(0x80000000u, r);
                c.maxExtFunction = int32_t(r[kCpuEax]);
                if (r[kCpuEax] != 0) {
                    g_cpuSource.cpuid(0x80000001u, r);
                    c.extFeatures = int32_t(r[kCpuEdx]);
                    c.amd3DNow = CpuBit(r[kCpuEdx], 31);
                }
                break;
            case kQoCpuVendorCyrix:
                g_cpuSource.cpuid(0x80000000u, r);
                c.maxExtFunction = int32_t(r[kCpuEax]);
                // The comparison uses the unsigned register, since the same value held in
                // maxExtFunction as int32_t is negative.
                if (r[kCpuEax] >= 0x80000001u) {
                    g_cpuSource.cpuid(0x80000001u, r);
                    c.extFeatures = int32_t(r[kCpuEdx]);
                }
                break;
            default:
                break;
        }
        // SSE on AMD counts only when the operating system keeps its state.
        if (c.vendor == kQoCpuVendorAmd && c.sse && !g_cpuSource.sseRuns())
            c.sse = 0;
    }
    c.detected = 1;
}

namespace {

// The one gate in front of all queries: the first call pays for the detection, later ones only
// test the flag.
const QoCpuRecord& CpuDetected() {
    if (!QoCpu.detected)
        QoCpuDetect();
    return QoCpu;
}

}  // namespace

int32_t QoCpuHasCpuid() { return CpuDetected().hasCpuid; }
int32_t QoCpuGetFamily() { return CpuDetected().family; }
int32_t QoCpuGetType() { return CpuDetected().type; }
int32_t QoCpuGetModel() { return CpuDetected().model; }
int32_t QoCpuGetStepping() { return CpuDetected().stepping; }
int32_t QoCpuGetMaxFunction() { return CpuDetected().maxFunction; }
int32_t QoCpuHasFPU() { return CpuDetected().fpu; }
int32_t QoCpuHasMMX() { return CpuDetected().mmx; }
int32_t QoCpuHasTSC() { return CpuDetected().tsc; }
int32_t QoCpuHasDE() { return CpuDetected().de; }
int32_t QoCpuHasAPIC() { return CpuDetected().apic; }
int32_t QoCpuHasCMOV() { return CpuDetected().cmov; }
int32_t QoCpuHasVME() { return CpuDetected().vme; }
int32_t QoCpuHasPSE() { return CpuDetected().pse; }
int32_t QoCpuHasMSR() { return CpuDetected().msr; }
int32_t QoCpuHasPAE() { return CpuDetected().pae; }
int32_t QoCpuHasMCE() { return CpuDetected().mce; }
int32_t QoCpuHasCX8() { return CpuDetected().cx8; }
int32_t QoCpuHasMTRR() { return CpuDetected().mtrr; }
int32_t QoCpuHasPGE() { return CpuDetected().pge; }
int32_t QoCpuHasMCA() { return CpuDetected().mca; }
int32_t QoCpuHas3DNow() { return CpuDetected().amd3DNow; }
int32_t QoCpuHasSSE() { return CpuDetected().sse; }
int32_t QoCpuHasSSE2() { return CpuDetected().sse2; }
int32_t QoCpuSpareFlag0() { return CpuDetected().spare[0]; }
int32_t QoCpuSpareFlag1() { return CpuDetected().spare[1]; }
int32_t QoCpuSpareFlag2() { return CpuDetected().spare[2]; }
int32_t QoCpuSpareFlag3() { return CpuDetected().spare[3]; }
int32_t QoCpuSpareFlag4() { return CpuDetected().spare[4]; }
int32_t QoCpuSpareFlag5() { return CpuDetected().spare[5]; }

// Clearing the record also clears its detected flag, so the next query detects again through the
// platform's source.
void QoCpuResetForTests() {
    QoCpu = kCpuUndetected;
    g_cpuSource = kCpuPlatformSource;
}

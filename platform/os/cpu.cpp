/*
 * Wraps the x86 CPUID instruction, with fallbacks for other processors that report it absent and
 * return zeros.
 */
#include "platform/os_system.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace plat::os {

#if defined(__x86_64__) || defined(__i386__)

bool hasCpuid() { return __get_cpuid_max(0, nullptr) != 0; }

void cpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) {
    unsigned a, b, c, d;
    __cpuid_count(leaf, subleaf, a, b, c, d);
    // The order is EAX, EBX, ECX, EDX.
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
}

#else

bool hasCpuid() { return false; }

void cpuid(uint32_t, uint32_t, uint32_t regs[4]) { regs[0] = regs[1] = regs[2] = regs[3] = 0; }

#endif

}  // namespace plat::os

/*
 * Each call replaces the kept reservation, so requests do not add up.
 */
#include "physics/pholmprealloc.h"

#include "davade/qocore/qoseams.h"

constinit int32_t Pholm_PreAllocKiloBytes = 0;
void Pholm_PreAllocate(int32_t kiloBytes) {
    QoSeamCall("Pholm_PreAllocate");
    Pholm_PreAllocKiloBytes = kiloBytes > 0 ? kiloBytes : 0;
}

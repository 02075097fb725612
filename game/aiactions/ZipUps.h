// The level's zip-up lines as the creature actions use them: a named line
// with a start point (where a rider hooks on), a top point and an end point,
// and a flag word whose bit 8 marks a line a character has taken. The
// zip-line gizmos fill the table when they load; until then it is empty and
// every look-up finds nothing (tests fill it).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kZipUpsMax = 32;
constexpr uint32_t kZipUpTaken = 0x100;

struct ZipUpObject {
    char name[32];
    QoVec start;
    QoVec top;
    QoVec end;
    uint32_t flags;
};

extern ZipUpObject ZipUp_Table[kZipUpsMax];
extern int32_t ZipUp_Count;

// The line of that name (without regard to case); null for none or a null
// name.
ZipUpObject* ZipUp_FindByName(const char* name);
// The first of the listed lines that no character has taken; null when
// every one is taken or the list is empty.
ZipUpObject* ZipUp_Pick(ZipUpObject* const* list, int32_t count);

void ZipUpsResetForTests();

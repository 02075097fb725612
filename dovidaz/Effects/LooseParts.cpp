/*
 * Hands out records of a fixed pool by copying a template over a dead slot, and marks them dead
 * again on a kill. The live byte alone decides whether a slot is free; a killed record keeps its
 * other contents until the slot is spawned into or the pool is cleared.
 */
#include "dovidaz/Effects/LooseParts.h"

constinit LoosePart LooseParts_Pool[kLoosePartSlots] = {};
constinit LoosePart Parts_Template = {};
constinit PartKillRecord Parts_KillRecord = {};

LoosePart* Parts_Spawn(const LoosePart* templ, int32_t slot) {
    if (!templ || slot < -1 || slot >= kLoosePartSlots)
        return nullptr;
    if (slot == -1) {
        for (int32_t i = 0; i < kLoosePartSlots && slot == -1; ++i) {
            if (!LooseParts_Pool[i].live)
                slot = i;
        }
        if (slot == -1)
            return nullptr;
    } else if (LooseParts_Pool[slot].live) {
        return nullptr;
    }
    LoosePart* part = &LooseParts_Pool[slot];
    *part = *templ;
    // Set after the copy, which brings the template's own live and killReason along.
    part->live = 1;
    part->killReason = -1;
    return part;
}

void Parts_Kill(LoosePart* part, int32_t reason) {
    if (!part || !part->live)
        return;
    part->live = 0;
    part->killReason = reason;
    ++Parts_KillRecord.kills;
    // A reason outside the counted range still shows in kills and lastReason.
    if (reason >= 0 && reason <= kPartKillTaken)
        ++Parts_KillRecord.byReason[reason];
    Parts_KillRecord.lastReason = reason;
    Parts_KillRecord.last = part;
}

void LooseParts_ResetPool() {
    for (LoosePart& part : LooseParts_Pool)
        part = LoosePart{};
}

int32_t Parts_SlotOf(const LoosePart* part) {
    // Compared as addresses: a part outside the pool has no slot.
    const auto at = reinterpret_cast<uintptr_t>(part);
    const auto first = reinterpret_cast<uintptr_t>(&LooseParts_Pool[0]);
    const auto end = reinterpret_cast<uintptr_t>(&LooseParts_Pool[kLoosePartSlots]);
    // The remainder test turns away an address inside a record, such as that of one of its fields.
    if (at < first || at >= end || (at - first) % sizeof(LoosePart) != 0)
        return -1;
    return static_cast<int32_t>((at - first) / sizeof(LoosePart));
}

int32_t Parts_LiveCount() {
    int32_t n = 0;
    for (const LoosePart& part : LooseParts_Pool)
        n += part.live ? 1 : 0;
    return n;
}

void LoosePartsResetForTests() {
    for (LoosePart& part : LooseParts_Pool)
        part = LoosePart{};
    Parts_Template = LoosePart{};
    Parts_KillRecord = PartKillRecord{};
}

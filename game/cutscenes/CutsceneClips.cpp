/*
 * Keeps a borrowed clip table and a fixed pool of playing instances in one file-level state. A
 * slot is free while its entry is null: starting a clip claims the first such slot, each step
 * moves on those with an entry, and release nulls the entry again. A finished instance keeps its
 * slot until it is released. The table lookups only test the world for null; the table itself is
 * shared by every world.
 */
#include "game/cutscenes/CutsceneClips.h"

#include "davade/qocore/qoseams.h"

constinit uint8_t Cutscene_GizmosHeld = 0;
constinit CutsceneClipsRecord CutsceneClips_Record = {};

namespace {

struct CutsceneClipsState {
    const CutsceneTableEntry* entries = nullptr;
    int32_t count = 0;
    CutsceneInstance instances[kCutsceneInstances] = {};
};
constinit CutsceneClipsState g_cutsceneClips;

}  // namespace

int32_t CutsceneTable_Count(const WorldInfo* world) { return world ? g_cutsceneClips.count : 0; }

const CutsceneTableEntry* CutsceneTable_Get(const WorldInfo* world, int32_t i) {
    return world && i >= 0 && i < g_cutsceneClips.count ? &g_cutsceneClips.entries[i] : nullptr;
}

// Matches by address, so a copy of an entry with the same names gives -1.
int32_t CutsceneTable_IndexOf(const WorldInfo* world, const CutsceneTableEntry* entry) {
    for (int32_t i = 0; world && entry && i < g_cutsceneClips.count; ++i)
        if (&g_cutsceneClips.entries[i] == entry)
            return i;
    return -1;
}

CutsceneInstance* Cutscene_StartClip(WorldInfo*, const CutsceneTableEntry* entry) {
    if (!entry)
        return nullptr;
    for (CutsceneInstance& c : g_cutsceneClips.instances) {
        if (c.entry)
            continue;
        QoSeamCall("Cutscene_StartClip");
        // Release nulls only the entry, so the time, flags and finished mark of the slot's last
        // use are wiped here.
        c = CutsceneInstance{};
        c.entry = entry;
        ++CutsceneClips_Record.starts;
        return &c;
    }
    return nullptr;
}

void Cutscene_ReleaseInstance(CutsceneInstance* instance) {
    if (!instance || !instance->entry)
        return;
    QoSeamCall("Cutscene_ReleaseInstance");
    instance->entry = nullptr;
    ++CutsceneClips_Record.releases;
}

void Cutscene_EnterState() {
    QoSeamCall("Cutscene_EnterState");
    ++CutsceneClips_Record.enters;
}

void Cutscene_AfterCutscene() {
    QoSeamCall("Cutscene_AfterCutscene");
    ++CutsceneClips_Record.afters;
}

void CutsceneInstances_Step(float dt) {
    for (CutsceneInstance& c : g_cutsceneClips.instances) {
        if (!c.entry || c.finished)
            continue;
        c.time += dt;
        const float length = c.entry->length;
        if (c.time < length)
            continue;
        // The length test keeps a zero-length loop from spinning forever below. With length 2,
        // time 1.9 and dt 0.3, the time reaches 2.2 and wraps to 0.2.
        if ((c.flags & kCutsceneInstLoops) && length > 0.0f) {
            while (c.time >= length)
                c.time -= length;
        } else {
            c.time = length;
            c.finished = 1;
        }
    }
}

void CutsceneTableSetForTests(const CutsceneTableEntry* entries, int32_t count) {
    g_cutsceneClips.entries = entries;
    g_cutsceneClips.count = entries && count > 0 ? count : 0;
}

void CutsceneClipsResetForTests() {
    g_cutsceneClips = CutsceneClipsState{};
    CutsceneClips_Record = {};
    Cutscene_GizmosHeld = 0;
}

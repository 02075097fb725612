// The bolts as a bolt-hit handler sees them before the bolt system exists:
// the bolt record's kind and caster, and the hook the bolts call for a
// character a bolt hits (null: the bolts do nothing more), which the running
// variant's rules install.
#pragma once

#include <cstdint>

struct GameObject;

struct BoltShot {
    int32_t kind;        // the bolt kind id
    GameObject* caster;  // who fired it; null none
};

extern void (*BoltHook_Hit)(GameObject* character, BoltShot* bolt);

void BoltHitSeamsResetForTests();

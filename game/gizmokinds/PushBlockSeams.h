// The push blocks as the game's rules see them, before their gizmo kind
// exists: a block's linked object and the block's own push routine, which
// notes its calls.
#pragma once

#include <cstdint>

// The object a push block is linked to: its flag byte.
struct PushBlockLink {
    uint8_t flags;
};

struct PushBlock {
    PushBlockLink* linked;  // null: none
    int32_t moves;          // PushBlock_Move calls on the block
};

// The push-block routine for a block whose linked object's flag byte has
// bit 0. Recorded: "PushBlock_Move".
void PushBlock_Move(PushBlock* block);

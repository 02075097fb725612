// The pause's care of the game messages of kind 6 (curio read-outs).
#pragma once

// Re-phases the timers of the kind-6 game messages: each one's elapsed time
// becomes its remainder modulo 4 s.
void GameMessages_RephaseKind6();

// What the pause asks of the game messages of kind 6 before they exist.
#pragma once

// Re-phases the timers of the kind-6 game messages (none yet: nothing).
void GameMessages_RephaseKind6();

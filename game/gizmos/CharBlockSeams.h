// The items code's set-up of the block a character keeps after its
// secondary anim player (GameObject::setupBlock); not built yet: it notes
// its call in the seam log.
#pragma once

void CharBlock_Setup(void* block);

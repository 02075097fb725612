// The clear of the render-target pool's surfaces that an adapter with more
// than one GPU needs at the start of each scene.
#pragma once

// Nothing: no vendor library is loaded, so the engine always runs on one
// GPU and the switch of this clear is never on.
void QoRndrMultiGpuClearTargets();

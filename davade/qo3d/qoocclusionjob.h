// The occlusion-test job of the scene renderer, started through the engine
// job table by the hash of its name.
#pragma once

#include <cstdint>

// The occlusion test of one batch (nothing to test yet).
void job_occlusion(void* argument);

// The hash of "job_occlusion", as the scene renderer and the post-processing
// code start the job by; 0 until the start-up step has run.
extern uint32_t QoOcclusionJobHash;

// Start-up step: registers the job under "job_occlusion", then stores its
// hash.
void QoOcclusionJobRegister();

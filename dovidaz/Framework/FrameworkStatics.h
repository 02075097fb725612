// Start-up steps of the framework's static things. FrameworkThing and
// GlobalEffects are complete in the image (masks 1/0x80 and 1/0x601); their
// steps register the exit action that takes each out of the manager still
// holding it.
#pragma once

void FrameworkThing_StaticInit();
void GlobalEffects_StaticInit();

// What vertical motion uses of the flight manoeuvres, built alongside it:
// the least form until the real one joins it.
#pragma once

struct GameObject;

// The extra height of a flight manoeuvre ("Turn", "Loop"); 0 otherwise.
float Flight_ManoeuvreHeight(const GameObject* character);

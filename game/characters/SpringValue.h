// A smoothed value: it follows its target with a velocity (a spring), and a
// timer the owner uses for its settling.
#pragma once

struct SpringValue {
    float current;
    float target;
    float velocity;
    float timer;
};

// Current and target become the value; velocity and timer 0. Null is ignored.
void SpringValue_Init(SpringValue* spring, float value);

// Audio levels: linear gains and decibels.
#pragma once

// -100 for a gain of 0 or less, 0 for 1 or more, else 20 log10(gain).
float QoLinearToDb(float gain);
// 0 for -100 dB or less, 1 for 0 dB or more, else 10^(dB / 20).
float QoDbToLinear(float decibels);

// Table-based decimal logarithm and power of ten, for code that converts
// between linear and logarithmic scales every frame (decibels, exposure).
//
// Each function keeps a table of one decade of its curve, taken with
// QoMemAlloc and filled on its first call, and interpolates linearly inside
// it; values outside the decade are scaled by tens. The tables are built once
// even when the first calls come from several threads at the same moment (the
// sound thread converts volumes too); after that the functions only read.
#pragma once

// The largest finite float: the logarithm of values that have none, and a
// value the power passes through unchanged.
constexpr float kQoFastLogNone = 3.4028235e38f;

constexpr int kQoLog10TableSize = 9000;   // log10((i + 1000) / 1000), i = 0..8999
constexpr int kQoPow10TableSize = 10000;  // 10^(i / 10000), i = 0..9999

// log10 x; kQoFastLogNone for x <= 0, NaN and infinity; 0 when the table
// cannot be allocated.
float QoLog10Fast(float x);
// 10^x; kQoFastLogNone when x is kQoFastLogNone; 0 when the table cannot be
// allocated. Results beyond the float range are infinity or 0; NaN stays NaN.
float QoPow10Fast(float x);

// Forgets both tables (their blocks stay with the memory source, as permanent
// blocks do), so that the next call builds them again.
void QoFastLogResetForTests();

// The level builder's grid.
#pragma once

// The grid unit in metres.
constexpr float kBuilderGridUnit = 0.00762f;

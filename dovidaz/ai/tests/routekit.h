// The route section of a level AI file written with the level AI file
// writer (dovidaz/ai/Ai2Write.h) under the tests' names, and a reader that
// loads a section from memory into a heap of its own.
#pragma once

#include <cstdint>
#include <vector>

struct AIRouteSet;

#include "dovidaz/ai/Ai2Write.h"

namespace routekit {

using Bytes = ai2write::Bytes;
using Link = ai2write::RouteLink;
using Node = ai2write::RouteNode;
using Layer = ai2write::RouteLayer;
using Route = ai2write::Route;
using Section = ai2write::RouteSection;

inline Bytes Write(const Section& section) { return ai2write::WriteRouteSection(section); }
// Loads the bytes with AIRoutes_Load from memory into `heap` (bytes of
// room, aligned); `left` gets the bytes the reader left unread.
AIRouteSet* Load(int32_t version, const Bytes& bytes, std::vector<uint8_t>& heap, int64_t room,
                 int64_t* left = nullptr, bool swapped = false);

}  // namespace routekit

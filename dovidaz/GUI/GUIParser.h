// The reader of GUI files: a text tree parser. Parsers are taken from the
// general heap (plain new and delete), not from a framework pool.
//
// Destroying one tears down the tree it read (the root parse node and every
// node below it go back to the parse-tree pool). `delete parser` then gives
// the parser's memory back to the heap; a parser embedded in another object
// or placed in storage of the caller's is destroyed in place
// (`parser->~GUIParser()`) and its memory stays the caller's.
#pragma once

#include "dovidaz/Serialise/TreeParser.h"

class GUIParser : public TreeParser {
public:
    GUIParser() = default;
    ~GUIParser() override;
    GUIParser(const GUIParser&) = delete;
    GUIParser& operator=(const GUIParser&) = delete;
};

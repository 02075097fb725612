// The text tree file reader: the parts its helpers use so far.
#pragma once

#include "dovidaz/Serialise/ParseNode.h"

#include <cstdint>

// Set by a text tree file load and never cleared again: parse-tree helpers
// read from the tree while it is set and build the tree otherwise.
extern int32_t g_treeLoadingFlag;

class TreeParser {
public:
    TreeParser() = default;
    virtual ~TreeParser();
    TreeParser(const TreeParser&) = delete;
    TreeParser& operator=(const TreeParser&) = delete;

    // Reads characters from the file up to and including the next line feed,
    // or to the end of the file, counting each in the column.
    void SkipLine();

    int32_t file = 0;    // engine file handle, 0 for none
    int32_t line = 1;    // 1 at the start of a file
    int32_t column = 0;  // characters read in the current line
    ParseNode root;      // the parent of the top-level block
};

// Clears the tree-loading flag.
void TreeParserResetForTests();

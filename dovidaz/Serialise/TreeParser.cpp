#include "dovidaz/Serialise/TreeParser.h"

#include "davade/qofile/qofile.h"

constinit int32_t g_treeLoadingFlag = 0;

TreeParser::~TreeParser() = default;

void TreeParser::SkipLine() {
    if (!file)
        return;
    for (;;) {
        char c;
        // A read that yields nothing is the end of the file, also when the
        // handle cannot tell.
        if (QoFileRead(file, &c, 1) != 1)
            return;
        ++column;
        if (c == '\n')
            return;
    }
}

void TreeParserResetForTests() { g_treeLoadingFlag = 0; }

// qo_content <out-dir> <description files...>: writes the data set the
// descriptions describe below <out-dir>.
#include "tools/content/Content.h"

#include <cstdio>

// Parses every description into one list before building, so blocks from different files can be
// built together. A parse or build error stops the run before WriteAll puts anything below the
// out-dir.
int main(int argc, char** argv) {
    // Only the out-dir is required: without descriptions the loop is skipped and BuildAll gets an
    // empty list.
    if (argc < 2) {
        std::fprintf(stderr, "usage: qo_content <out-dir> <description files...>\n");
        return 2;
    }
    std::vector<content::Block> blocks;
    content::Error error;
    for (int i = 2; i < argc; ++i) {
        if (!content::ParseFile(argv[i], &blocks, &error)) {
            std::fprintf(stderr, "%s\n", error.Text().c_str());
            return 1;
        }
    }
    content::Files files;
    if (!content::BuildAll(blocks, &files, &error) || !content::WriteAll(files, argv[1], &error)) {
        std::fprintf(stderr, "%s\n", error.Text().c_str());
        return 1;
    }
    return 0;
}

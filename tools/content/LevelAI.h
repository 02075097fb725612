// The AI data of a "level" block (LevelAI.cpp): its AI areas, locators,
// locator sets and creature spawn records, written as the level's AI file.
#pragma once

#include "tools/content/Content.h"

#include <string>

namespace content {

// Whether the keyword is one of a level's AI lines.
bool IsLevelAIKeyword(const std::string& keyword);
// Writes levels/<folder>/ai/<file>.ai2 from the block's AI lines (nothing
// for a block without any); false with the error at the bad line.
bool BuildLevelAI(const Block& block, const std::string& folder, const std::string& file,
                  Files& files, Error* error);

}  // namespace content

/*
 * Fills the table of built-in texts; until ZuboapiText_SetBuiltInTexts has run, its entries hold
 * id 0 and a null label.
 */
#include "davade/qofile/qogametextlabels.h"

#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qogametext.h"

constinit ZuboapiTextLabel g_zuboapiTextLabels[kZuboapiBuiltInTexts] = {};

void ZuboapiText_SetBuiltInTexts() {
    // The position becomes the id, so reordering these lines renumbers the texts.
    const char* const texts[kZuboapiBuiltInTexts] = {
        kZuboapiTextHash,
        kZuboapiTextUnknown,
        kZuboapiTextInvalidString,
        kZuboapiTextInvalidId,
        "***TEXT STRING ERROR*** Please update the text string in the GizHint Editor",
        "***TEXT STRING ERROR*** No valid name entry in character text file",
        kQoTextMissing,
    };
    for (int32_t id = 0; id < kZuboapiBuiltInTexts; ++id)
        g_zuboapiTextLabels[id] = ZuboapiTextLabel{id, texts[id]};
}

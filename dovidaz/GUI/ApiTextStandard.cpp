/*
 * Maps text labels to the standard messages a game shows, with built-in English as the starting
 * content and a CSV table as the replacement. The label table and the current texts are parallel
 * arrays: a label's position in the first is its position in the second. A lookup therefore finds
 * the index by label, then reads the current text there. Loading a table rewrites the current
 * texts in place, so lookups made before a successful load give the English defaults. PC option
 * texts take a separate path, by number, and are filled on first use.
 */
#include "dovidaz/GUI/ApiTextStandard.h"

#include "davade/pc/qolanguage.h"
#include "davade/pc/qopcoptions.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qotextload.h"

#include <utility>

// constexpr, so that the defaults below are built from it at compile time
// (the header's extern declaration keeps it visible to other files).
constexpr ApiTextStandard kApiTextStandards[kApiTextStandardCount] = {
    {"GAMENAME", "Game"},
    {"GAMETITLE", "Game"},
    {"GAMESUBTITLE", ""},
    {"GEN_YES", "Yes"},
    {"GEN_NO", "No"},
    {"GEN_OK", "OK"},
    {"GEN_CANCEL", "Cancel"},
    {"GEN_RETRY", "Retry"},
    {"GEN_SLOT", "Profile"},
    {"GEN_PRESENT", "Present"},
    {"GEN_EMPTY", "Empty"},
    {"GEN_NOSPACE", "No Space"},
    {"GEN_CONTINUE", "Continue"},
    {"GEN_SAVEGAME", "Save Game"},
    {"GEN_LOADGAME", "Load Game"},
    {"GEN_DELETEGAME", "Delete Game"},
    {"GEN_GAMESAVED", "Save Successful"},
    {"GEN_GAMEOVERWRITTEN", "Overwrite Successful"},
    {"GEN_GAMELOADED", "Game Loaded"},
    {"GEN_DELETING", "Deleting data."},
    {"GEN_FORMATTING", "Formatting."},
    {"GEN_CORRUPTLOAD", "Load Corrupted"},
    {"GEN_CORRUPTED", "Corrupted"},
    {"GEN_CONFIRMLOAD", "Confirm Load?"},
    {"GEN_CONFIRMSAVE", "Confirm Save?"},
    {"GEN_CONFIRMOVERWRITE", "Are you sure you wish to overwrite this save file?"},
    {"GEN_DOYOUWANTTOSTART", "Do you want to start the game?"},
    {"GEN_DOYOUWANTTOABORT", "Do you want to cancel the Save?"},
    {"GEN_DOYOUWANTTOABORTLOAD", "Do you want to cancel the Load?"},
    {"GEN_DOYOUWANTTOABORTFORMAT", "Do you want to cancel the Format?"},
    {"GEN_CONTINUEWITHOUTSAVING", "Continue without Saving"},
    {"GEN_GAMEOVERWRITING", "Overwriting data."},
    {"GEN_NEWSAVE", "New Save"},
    {"GEN_CONTINUEWITHOUTLOADING", "Continue without loading"},
    {"GEN_COMPLETED", "Completed"},
    {"GEN_SELECT", "Select"},
    {"GEN_BACK", "Back"},
    {"GEN_VIBRATION", "Vibration"},
    {"GEN_CONFIRMDELETE", "Are you sure you wish to delete this save file?"},
    {"GEN_PROGRESS", "Progress: %.1f%%"},
    {"GEN_TIMEPLAYED", "Time Played: %s"},
    {"GEN_PRESSSTART", "Press START"},
    {"GEN_OVERWRITEWARNING",
     "Overwriting this save file will delete all previous progress stored in that file."},
    {"GEN_CONFIRMDISABLESAVE", "Are you sure you want to continue without progress being saved?"},
    {"PC_GAMESAVING", "Saving game..."},
    {"PC_GAMELOADING", "Loading game..."},
    {"PC_FAILEDTOLOAD", "Failed to Load"},
    {"PC_FAILEDTOSAVE", "Failed to Save"},
    {"PC_FAILEDTOOVERWRITE", "Failed to Overwrite"},
    {"PC_NODATAAVAILABLE", "No %s data present"},
    {"PC_AUTOSAVE_ENABLED", "Autosave will now use Game %i"},
    {"PC_FORMATTINGCOMPLETE", "Formatting complete"},
    {"PC_DELETECOMPLETE", "Delete complete"},
    {"PC_NOTENOUGHSPACE", "Insufficient drive space to save games."},
    {"PC_CONTROLLERREMOVED",
     "The controller in controller port %i has been removed. Please insert a controller into "
     "controller port %i to continue with the game."},
};

namespace {
// Expands the index pack into one initialiser per table row, in table order, so text[3] becomes
// "Yes" just as row 3 is "GEN_YES". The outer braces are the struct, the inner ones its array.
template <size_t... I>
constexpr ApiTextStandardSet ApiTextStandardDefaults(std::index_sequence<I...>) {
    return {{kApiTextStandards[I].english...}};
}
// Kept apart from the live set so that a reset has an unchanged copy to restore from.
constexpr ApiTextStandardSet kApiTextStandardStart =
    ApiTextStandardDefaults(std::make_index_sequence<kApiTextStandardCount>());
}  // namespace

// Being constinit, the defaults are in place before any dynamic initialiser runs, so start-up code
// in other files can already read them.
constinit ApiTextStandardSet ApiText_StandardTexts = kApiTextStandardStart;
constinit const char* const ApiText_BlankLine = " ";

// Linear search; returns -1 for a null or unknown label, which callers must test before indexing.
int32_t ApiText_StandardIndex(const char* label) {
    if (!label)
        return -1;
    for (int32_t i = 0; i < kApiTextStandardCount; ++i)
        if (QoStrCmp(kApiTextStandards[i].label, label) == 0)
            return i;
    return -1;
}

// An unknown or null label gives a single space, not null or an empty string.
const char* ApiText_Standard(const char* label) {
    const int32_t i = ApiText_StandardIndex(label);
    if (i < 0)
        return " ";
    return ApiText_StandardTexts.text[i];
}

// Returns the row count of the loaded table, not the number of standard texts found in it. On 0
// the current texts are left as they were.
int32_t ApiText_LoadStandardTexts(const char* tableFileName, int32_t, uintptr_t* cursor,
                                  uintptr_t end) {
    if (!tableFileName || !cursor)
        return 0;
    // The texts stay 8-bit UTF-8 for the screen text layer.
    const int32_t wide = QoTextGetWide();
    QoTextSetWide(0);
    const int32_t rows =
        QoTextTableLoadCsv(tableFileName, cursor, end, "LABEL", QoGetLanguageName());
    // Restored before the row check, so a failed load also leaves the caller's width setting
    // intact.
    QoTextSetWide(wide);
    if (rows <= 0)
        return 0;
    const char* platform = QoTextGetPlatform();
    // The platform is switched for the lookups alone and put back after the loop; the load above
    // runs under the caller's platform.
    QoTextSetPlatform("PC");
    for (int32_t i = 0; i < kApiTextStandardCount; ++i)
        ApiText_StandardTexts.text[i] =
            static_cast<const char*>(QoTextTableFind(kApiTextStandards[i].label));
    QoTextSetPlatform(platform);
    return rows;
}

// The texts are selected before the range check, so even a call with a bad index triggers the
// first fill. Out-of-range indices and null entries both give "", so the result is never null.
const char* ApiText_PCOptionText(int32_t index) {
    if (!g_qoPCOptionsTextFilled)
        QoPCOptionsTextSelect();
    if (index < 0 || index >= kQoPCOptionsTextCount)
        return "";
    const char* t = g_qoPCOptionsText[index];
    return t ? t : "";
}

void ApiTextStandardResetForTests() { ApiText_StandardTexts = kApiTextStandardStart; }

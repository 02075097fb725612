#include "game/levels/SuperCounter.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "game/levels/AreaList.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"

#include <cstdint>
#include <cstring>

namespace {

// The next word as a name of the entry's name fields: false when the line
// has no more words or the word does not fit (32 characters or more).
bool SuperCounter_nameWord(QoFPar* reader) {
    return QoFParGetWord(reader) > 0 && std::strlen(reader->word) < kSuperCounterNameSize;
}

// The options of a "pickup" line, any number in any order; other words are
// passed over.
void SuperCounter_readPickupOptions(SuperCounterEntry* entry, QoFPar* reader) {
    while (QoFParGetWord(reader) > 0) {
        const char* option = reader->word;
        if (QoStrICmp(option, "in_level") == 0) {
            int32_t index = -1;
            if (QoFParGetWord(reader) > 0 && Levels_FindByName(reader->word, &index) && index >= 0)
                entry->level = static_cast<int16_t>(index);
        } else if (QoStrICmp(option, "in_area") == 0) {
            int32_t index = -1;
            if (QoFParGetWord(reader) > 0 && Areas_FindByName(reader->word, &index) && index >= 0 &&
                index < 0xFF)
                entry->area = static_cast<uint8_t>(index);
        } else if (QoStrICmp(option, "draw_at_gizmo") == 0 ||
                   QoStrICmp(option, "draw_at_obj") == 0) {
            const uint8_t kind = QoStrICmp(option, "draw_at_obj") == 0 ? 1 : 0;
            if (SuperCounter_nameWord(reader)) {
                QoStrNCpy(entry->drawAtName, reader->word, kSuperCounterNameSize);
                entry->drawAtKind = kind;
            }
        } else if (QoStrICmp(option, "character") == 0) {
            if (QoFParGetWord(reader) > 0) {
                const int32_t character = CharList_FindByName(reader->word);
                if (character >= 0 && character <= INT16_MAX)
                    entry->character = static_cast<int16_t>(character);
            }
        }
    }
}

// "pickup" name [options]: fills the entry after the last counted one. It
// counts only with a level or an area; otherwise the next "pickup" reuses it.
void SuperCounter_readPickup(SuperCounterSet* set, QoFPar* reader) {
    if (set->entryCount >= kSuperCounterEntries || !SuperCounter_nameWord(reader))
        return;
    SuperCounterEntry* entry = &set->entries[set->entryCount];
    std::memset(entry, 0, sizeof(*entry));
    QoStrNCpy(entry->name, reader->word, kSuperCounterNameSize);
    entry->level = -1;
    entry->character = -1;
    entry->drawAtKind = 1;
    entry->area = 0xFF;
    SuperCounter_readPickupOptions(entry, reader);
    if (entry->level != -1 || entry->area != 0xFF)
        ++set->entryCount;
}

uint8_t SuperCounter_colourByte(QoFPar* reader) {
    const int32_t value = QoFParGetInt(reader);
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace

void SuperCounter_Init(SuperCounterSet* set) {
    std::memset(set, 0, sizeof(*set));
    set->colour[0] = set->colour[1] = set->colour[2] = 255;
    set->id = -1;
}

int32_t SuperCounter_ReadLine(SuperCounterSet* set, QoFPar* reader) {
    if (!set || !reader)
        return 1;
    // The line's first word is the reader's current word.
    const char* keyword = reader->word;
    if (QoStrICmp(keyword, "supercounter_end") == 0)
        return set->entryCount > 0 ? 2 : 1;
    if (QoStrICmp(keyword, "id") == 0) {
        // A missing value leaves the id as it is.
        if (QoFParGetWord(reader) > 0) {
            QoFParUngetWord(reader);
            set->id = QoFParGetInt(reader);
        }
    } else if (QoStrICmp(keyword, "colour") == 0) {
        for (uint8_t& channel : set->colour)
            channel = SuperCounter_colourByte(reader);
    } else if (QoStrICmp(keyword, "all_together") == 0) {
        set->flags |= kSuperCounterAllTogether;
    } else if (QoStrICmp(keyword, "no_save") == 0) {
        set->flags |= kSuperCounterNoSave;
    } else if (QoStrICmp(keyword, "pickup") == 0) {
        SuperCounter_readPickup(set, reader);
    }
    return 0;
}

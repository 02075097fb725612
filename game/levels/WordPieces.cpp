/*
 * Shares a word's letters out among the links in its list and moves them between placed and free.
 * SpellItLink_SetWord attaches a link and keeps link->word in step with the word's node list;
 * placing and taking back then work on the range that follows from the link's position in that
 * list. A letter is placed while it holds a SpellItPlacement, and freeCount tracks the letters
 * that hold none. Because ranges depend on the list, adding a link first takes back every letter
 * of the word.
 */
#include "game/levels/WordPieces.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"

// Null without a pool, for a count of 0 or less, or when the byte size would not fit in int32_t.
// Callers write the whole object before reading any of it, so nothing here relies on cleared
// memory.
template <class T>
static T* WordPiecesAlloc(int32_t n = 1) {
    if (!g_frameworkPool || n <= 0 || n > INT32_MAX / int32_t(sizeof(T)))
        return nullptr;
    return static_cast<T*>(
        g_frameworkPool->AllocMem(int32_t(sizeof(T)) * n, int32_t(alignof(T)), nullptr));
}

// The size given back is computed from n, so n must be the count the block was allocated with.
template <class T>
static void WordPiecesFree(T* block, int32_t n = 1) {
    if (block && g_frameworkPool)
        g_frameworkPool->FreeMem(block, int32_t(sizeof(T)) * n, false);
}

// Without a link the range is the whole word. The word must not be null when there is no link.
static bool WordPiecesRange(const SpellItWord* word, const SpellItLink* link, int32_t* first,
                            int32_t* last) {
    if (link)
        return SpellItWord_GetLinkRange(word, link, first, last);
    *first = 0;
    *last = word->count - 1;
    return word->count > 0;
}

bool SpellItWord_SetCapacity(SpellItWord* word, int32_t n) {
    if (!word)
        return false;
    // Comes before the new buffer: placed letters are taken back while their records can still be
    // reached, and the word is already empty if the allocation then fails.
    SpellItWord_Free(word);
    if (n <= 0)
        return true;
    word->letters = WordPiecesAlloc<SpellItLetter>(n);
    if (!word->letters)
        return false;
    for (int32_t i = 0; i < n; ++i)
        word->letters[i] = {};
    word->capacity = n;
    word->count = 0;
    word->freeCount = 0;
    return true;
}

bool SpellItWord_AddLetter(SpellItWord* word, ZuboSpecial* special) {
    if (!word || word->count >= word->capacity)
        return false;
    // A new letter starts unplaced, so it counts as free even when its special is null.
    word->letters[word->count++] = {nullptr, special};
    ++word->freeCount;
    return true;
}

// With 7 letters and 3 links the share is 2 and the ranges are 0-1, 2-3 and 4-6. With 2 letters
// and 3 links the share is 0: the first two links get 0 to -1, which still returns true but makes
// a caller's loop run zero times, and the last link gets 0-1.
bool SpellItWord_GetLinkRange(const SpellItWord* word, const SpellItLink* link, int32_t* first,
                              int32_t* last) {
    if (!word || word->count <= 0 || !link)
        return false;
    int32_t index = 0;
    const SpellItLinkNode* node = word->head;
    while (node && node->link != link) {
        node = node->next;
        ++index;
    }
    if (!node)
        return false;
    // A node was found, so linkCount is at least 1 and the division is defined.
    const int32_t share = word->count / word->linkCount;
    const int32_t from = index * share;
    const int32_t to = index == word->linkCount - 1 ? word->count - 1 : from + share - 1;
    if (first)
        *first = from;
    if (last)
        *last = to;
    return true;
}

void SpellItWord_Place(SpellItWord* word, WorldInfo* world, SpellItLink* link) {
    if (!word || !world || !world->specialList)
        return;
    int32_t first = 0;
    int32_t last = -1;
    if (!WordPiecesRange(word, link, &first, &last))
        return;
    auto* list = static_cast<ZuboSpecialList*>(world->specialList);
    for (int32_t i = first; i <= last; ++i) {
        SpellItLetter& letter = word->letters[i];
        // Skipping placed letters means a repeated call fills in only the missing ones and never
        // gives a letter a second record.
        if (letter.placement || !letter.special)
            continue;
        QoMtx matrix;
        if (link) {
            // Row 3 holds the translation; without an owner position the letter goes to the
            // origin, unrotated.
            QoMtxSetIdentity(&matrix);
            if (link->ownerPosition) {
                matrix.m[3][0] = link->ownerPosition->x;
                matrix.m[3][1] = link->ownerPosition->y;
                matrix.m[3][2] = link->ownerPosition->z;
            }
        } else {
            matrix = *letter.special->GetWorldMatrix();
        }
        SpellItPlacement* record =
            SpellItPlacement_Create(list, letter.special, &matrix, kSpellItPlaceLetter);
        // One failure does not stop the rest: this letter stays free and a later call can try it
        // again.
        if (!record)
            continue;
        letter.placement = record;
        --word->freeCount;
        if (link) {
            const float r1 = QoRandFloat();
            const float r2 = QoRandFloat();
            const float r3 = QoRandFloat();
            // The y part has twice the spread of the others: a draw of 0.25 gives -0.25 in x and 0
            // in y, a draw of 0.75 gives 0.25 and 1.
            const QoVec velocity = {r1 - 0.5f, 2.0f * r2 - 0.5f, r3 - 0.5f};
            record->placed->SetVelocity(&velocity);
        }
    }
}

void SpellItWord_Unplace(SpellItWord* word, SpellItLink* link) {
    if (!word)
        return;
    int32_t first = 0;
    int32_t last = -1;
    if (!WordPiecesRange(word, link, &first, &last))
        return;
    for (int32_t i = first; i <= last; ++i) {
        SpellItLetter& letter = word->letters[i];
        if (!letter.placement)
            continue;
        SpellItPlacement_Release(letter.placement, 1);
        // The record has just been freed, and a null placement is what lets SpellItWord_Place use
        // the letter again.
        letter.placement = nullptr;
        ++word->freeCount;
    }
}

// The link list is left alone, so links stay attached to the emptied word.
void SpellItWord_Free(SpellItWord* word) {
    if (!word)
        return;
    SpellItWord_Unplace(word, nullptr);
    WordPiecesFree(word->letters, word->capacity);
    word->letters = nullptr;
    word->count = 0;
    word->capacity = 0;
    word->freeCount = 0;
}

void SpellItWord_SetVisible(SpellItWord* word, int32_t on) {
    if (!word)
        return;
    for (int32_t i = 0; i < word->count; ++i) {
        SpellItPlacement* record = word->letters[i].placement;
        if (!record || !record->placed)
            continue;
        if (record->placed->sceneObject)
            record->placed->sceneObject->SetVisible(on ? 1 : 0);
    }
}

static SpellItLinkNode* WordPiecesFindNode(const SpellItWord* word, const SpellItLink* link) {
    for (SpellItLinkNode* node = word->head; node; node = node->next)
        if (node->link == link)
            return node;
    return nullptr;
}

// The node must belong to this word. Where it has no neighbour on one side, head or tail is
// rewritten instead. link->word is not touched.
static void WordPiecesUnlink(SpellItWord* word, SpellItLinkNode* node) {
    (node->prev ? node->prev->next : word->head) = node->next;
    (node->next ? node->next->prev : word->tail) = node->prev;
    --word->linkCount;
    WordPiecesFree(node);
}

void SpellItWord_AddLink(SpellItWord* word, SpellItLink* link) {
    if (!word || !link)
        return;
    // One more link changes the ranges, so letters placed under the old shares come back first;
    // otherwise a link's later Unplace could miss its own letters or take another link's.
    SpellItWord_Unplace(word, nullptr);
    // A link sits in one word's list at a time.
    if (link->word && link->word != word)
        SpellItWord_RemoveLink(link->word, link);
    // A second node for the same link would count it twice in the shares.
    if (WordPiecesFindNode(word, link)) {
        link->word = word;
        return;
    }
    SpellItLinkNode* node = WordPiecesAlloc<SpellItLinkNode>();
    // SpellItLink_SetWord has already set link->word, so it is cleared here; the link must not
    // name a word that does not list it.
    if (!node) {
        link->word = nullptr;
        return;
    }
    *node = {nullptr, word->tail, link};
    (word->tail ? word->tail->next : word->head) = node;
    word->tail = node;
    ++word->linkCount;
    link->word = word;
}

// Leaves link->word as it is; SpellItLink_SetWord overwrites it right after this call.
void SpellItWord_RemoveLink(SpellItWord* word, SpellItLink* link) {
    if (!word || !link)
        return;
    if (SpellItLinkNode* node = WordPiecesFindNode(word, link))
        WordPiecesUnlink(word, node);
}

void SpellItWord_DetachAllLinks(SpellItWord* word) {
    if (!word)
        return;
    // Reads head afresh on each pass, because unlinking frees the node.
    while (SpellItLinkNode* node = word->head) {
        if (node->link)
            node->link->word = nullptr;
        WordPiecesUnlink(word, node);
    }
}

void SpellItLink_SetWord(SpellItLink* link, SpellItWord* word) {
    if (!link)
        return;
    if (link->word)
        SpellItWord_RemoveLink(link->word, link);
    link->word = word;
    if (word)
        SpellItWord_AddLink(word, link);
}

void SpellItLink_SetName(SpellItLink* link, const char* name) {
    if (!link)
        return;
    SpellItLink_SetWord(link, nullptr);
    QoStrNCpy(link->name, name, kSpellItNameSize);
}

SpellItWord* SpellItLink_GetWord(const SpellItLink* link) { return link ? link->word : nullptr; }

void SpellItLink_Detach(SpellItLink* link) { SpellItLink_SetWord(link, nullptr); }

void SpellItLink_Place(SpellItLink* link, WorldInfo* world) {
    if (link && link->word)
        SpellItWord_Place(link->word, world, link);
}

void SpellItLink_Unplace(SpellItLink* link) {
    if (link && link->word)
        SpellItWord_Unplace(link->word, link);
}

void SpellItLink_Resolve(SpellItLink* link, WorldInfo* world) {
    if (!link)
        return;
    // Detaches before the early return, so an empty name or a missing world leaves no word from an
    // earlier resolve.
    SpellItLink_SetWord(link, nullptr);
    if (!link->name[0] || !world || !world->gizmos)
        return;
    // The first gizmo of that name decides; it needs a word of its own.
    GizmoBase* gizmo = Gizmos_FindObjectByName(world->gizmos, -1, link->name);
    if (void* record = gizmo ? gizmo->GetSpellItRecord() : nullptr)
        SpellItLink_SetWord(link, static_cast<SpellItWord*>(record));
}

// Acts on the special that is placed: for kind 1 that is the copy, and the letter itself is not
// moved.
static void WordPiecesPut(ZuboSpecial* special, const QoMtx* matrix) {
    special->SetAnimHold(1);
    special->SetWorldMatrix(matrix);
    special->SetBodyEnabled(1);
}

SpellItPlacement* SpellItPlacement_Create(ZuboSpecialList* list, ZuboSpecial* letter,
                                          const QoMtx* matrix, int32_t kind) {
    if (!letter || !matrix || (kind == kSpellItPlaceCopy && !list))
        return nullptr;
    SpellItPlacement* record = WordPiecesAlloc<SpellItPlacement>();
    if (!record)
        return nullptr;
    *record = {nullptr, nullptr, letter, list, letter, kind};
    if (kind == kSpellItPlaceCopy) {
        // The record exists before the copy because Add takes it. The letter is hidden only after
        // Add succeeds, so a failure leaves it visible.
        ZuboSpecial* copy = list->Add(letter, matrix, record, 1);
        if (!copy) {
            WordPiecesFree(record);
            return nullptr;
        }
        if (letter->sceneObject)
            letter->sceneObject->SetVisible(0);
        record->placed = copy;
    }
    WordPiecesPut(record->placed, matrix);
    return record;
}

void SpellItPlacement_Release(SpellItPlacement* record, int32_t del) {
    if (!record)
        return;
    if (record->kind == kSpellItPlaceCopy && record->placed && record->list && record->letter &&
        record->letter->GetBody()) {
        record->list->Delete(record->placed);
        // Null marks the copy as gone, so the kept-copy step below does not touch a deleted
        // special.
        record->placed = nullptr;
    }
    if (record->kind == kSpellItPlaceCopy) {
        // A kept copy outlives its record; the hidden letter shows again.
        if (record->placed && record->placed != record->letter)
            record->placed->ownerRecord = nullptr;
        if (record->letter && record->letter->sceneObject)
            record->letter->sceneObject->SetVisible(1);
    }
    // Runs for both kinds; for kind 0 the letter is the very special that was placed.
    if (record->letter)
        record->letter->Reset(nullptr);
    if (del)
        WordPiecesFree(record);
}

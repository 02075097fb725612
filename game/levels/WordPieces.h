// The words of spell-it gizmos: a word is a set of letter specials that the
// player places and uses. Blow-up gizmos link to a word by the name of its
// gizmo and, blown up, throw their share of its letters out at their own
// position. Records, buffers and list nodes come from the framework pool.
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class ZuboSpecial;
class ZuboSpecialList;
struct WorldInfo;
struct SpellItLink;

// A placed letter: the special placed (the letter itself, kind 0, or a copy
// of it, kind 1), the list the copy lives in and the letter.
struct SpellItPlacement {
    SpellItPlacement* next;
    SpellItPlacement* prev;
    ZuboSpecial* placed;
    ZuboSpecialList* list;
    ZuboSpecial* letter;
    int32_t kind;
};
enum : int32_t {
    kSpellItPlaceLetter = 0,
    kSpellItPlaceCopy = 1,
};

struct SpellItLetter {
    SpellItPlacement* placement;  // null: not placed
    ZuboSpecial* special;         // null: none
};

struct SpellItLinkNode {
    SpellItLinkNode* next;
    SpellItLinkNode* prev;
    SpellItLink* link;
};

struct SpellItWord {
    SpellItLetter* letters = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t freeCount = 0;  // letters not placed
    SpellItLinkNode* head = nullptr;
    SpellItLinkNode* tail = nullptr;
    int32_t linkCount = 0;
};

constexpr int32_t kSpellItNameSize = 32;

// A blow-up gizmo's link to a word.
struct SpellItLink {
    char name[kSpellItNameSize];  // the spell-it gizmo's name
    SpellItWord* word;            // null: none
    const QoVec* ownerPosition;   // where its letters are thrown from
};

// Takes back every letter and frees the buffer; n above 0 makes room for n
// letters. False when the room cannot be had (the word is then empty).
bool SpellItWord_SetCapacity(SpellItWord* word, int32_t n);
// Appends a letter; false when the word is full.
bool SpellItWord_AddLetter(SpellItWord* word, ZuboSpecial* special);
// The letters a link throws: with n links and the link at index i, a share
// of count / n letters from i x share; the last link takes the rest. False
// for an empty word or a link not in the list.
bool SpellItWord_GetLinkRange(const SpellItWord* word, const SpellItLink* link, int32_t* first,
                              int32_t* last);
// Places the link's letters (every letter without a link) that are not
// placed yet: held, at the link owner's position and thrown with a random
// velocity, or (no link) where they are. Nothing without a world or its
// special list.
void SpellItWord_Place(SpellItWord* word, WorldInfo* world, SpellItLink* link);
// Takes back the placed letters of the link's range (all without a link).
void SpellItWord_Unplace(SpellItWord* word, SpellItLink* link);
// Takes back every letter and frees the buffer.
void SpellItWord_Free(SpellItWord* word);
// Shows or hides the placed special of every placed letter.
void SpellItWord_SetVisible(SpellItWord* word, int32_t on);
// Takes back every letter, then lists the link unless it is listed already.
void SpellItWord_AddLink(SpellItWord* word, SpellItLink* link);
void SpellItWord_RemoveLink(SpellItWord* word, SpellItLink* link);
// Every link loses its word and its node.
void SpellItWord_DetachAllLinks(SpellItWord* word);

void SpellItLink_SetWord(SpellItLink* link, SpellItWord* word);
// Detaches the link, then keeps at most 31 characters of the name (null:
// empty). The link finds a word again through SpellItLink_Resolve.
void SpellItLink_SetName(SpellItLink* link, const char* name);
SpellItWord* SpellItLink_GetWord(const SpellItLink* link);
void SpellItLink_Detach(SpellItLink* link);
void SpellItLink_Place(SpellItLink* link, WorldInfo* world);
void SpellItLink_Unplace(SpellItLink* link);
// Clears the word; with a name, the world's gizmo of that name (any kind)
// that has a spell-it record becomes the word.
void SpellItLink_Resolve(SpellItLink* link, WorldInfo* world);

// A placement of the letter at the matrix: kind 0 holds the letter, moves
// it there and switches its physics on; kind 1 hides the letter and places
// a copy made in the list. Null when the pool has no room or the copy
// cannot be made.
SpellItPlacement* SpellItPlacement_Create(ZuboSpecialList* list, ZuboSpecial* letter,
                                          const QoMtx* matrix, int32_t kind);
// Takes the placement back: a copy whose letter is a physics object is
// deleted, the letter returns to rest; with del the record is freed.
void SpellItPlacement_Release(SpellItPlacement* record, int32_t del);

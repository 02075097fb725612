// Small services over a character's carry records (WareTote.h) that scripts
// use: finding the record of an item, taking a record away, dropping the
// current item, getting the default item out, and placing an item at a
// point. Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizItem;
struct GizItemType;
struct CarriedItem;
struct GameObject;

// The holder's carry record of the item; null for none or null arguments.
CarriedItem* Char_FindCarryRecord(const GameObject* holder, const GizItem* item);
// Takes the carry record away from the holder. With keepItem the item is
// only let go (the caller decides where it goes); without, it is sent away
// as a discarded record's is (a placed item back to its place, any other
// out of the world). recompute is taken as given: the masks are always
// recomputed. Nothing for a record the holder does not carry.
void Char_RemoveItem(GameObject* holder, CarriedItem* record, int32_t keepItem, int32_t recompute);
// Takes away every carried item of that type (see Char_RemoveItem); the
// three flags are taken as given.
void Char_RemoveItemType(GameObject* character, const GizItemType* type, int32_t a, int32_t b,
                         int32_t c);
// Puts down the character's current item with the velocity (null: the
// ordinary put-down); canPickUpAgain lets it be caught while it falls.
// Nothing without a current item.
void Char_DropCurrentItem(GameObject* character, int32_t canPickUpAgain, const QoVec* velocity);
// Gets the character's default item out: the first carried record of one of
// its type's default item types that is not in hand is held (mode as
// Char_HoldItem's). The record held, or null (nothing carried of those
// types, or one already in hand).
CarriedItem* Char_TakeOutDefaultItem(GameObject* character, int32_t mode, int32_t makeCurrent,
                                     int32_t playSound, int32_t reserved);
// Puts the item at the point, keeping its turn.
void GizItem_PlaceAt(GizItem* item, const QoVec* point);

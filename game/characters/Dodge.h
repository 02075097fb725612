// Dodging: a player character standing or walking who sees a bolt coming
// side-steps it with the action button ("Dodge", the "left" or "right" anim)
// and, when the button is pressed again during the dodge, shoots back as it
// ends. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// The dodge anims ("left", "right").
enum : int16_t {
    kDodgeAnimLeft = 38,
    kDodgeAnimRight = 80,
};

// Once a frame from the default action handler with the action button's
// press of this frame. In "Dodge": a press asks for the shoot-back; the
// timer counts only while the dodge anim shows, and at its end the
// character stops, leaves the state facing the shooter and shoots back when
// asked and allowed. Otherwise, for a player-controlled character on the
// ground in no state (or in "Shoot" other than the combat roll's shot) and
// no faster than midway between its walk and run speeds, blockObject takes
// the nearest incoming bolt that no player fired, and a press dodges it.
void Dodge_Watch(GameObject* character, uint32_t pressed);
// Starts a dodge away from blockObject: the side away from the bolt's path,
// or for a dead-centre bolt the other side than last time. Nothing when the
// model lacks that side's anim or its length is not positive.
void Dodge_Start(GameObject* character);
// Whether the character may shoot back after a dodge: its type has a bolt
// type and it holds an item.
bool Dodge_MayShootBack(const GameObject* character);

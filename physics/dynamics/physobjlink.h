// Whether the physics object attached to a character has an active link of
// kind 1 whose record has its bit 0 set. No physics object carries links
// yet: always false.
#pragma once

bool PhysicsObjectLinkTest(const void* physicsObject);

// What the characters ask of the arcade mode before it exists: whether it
// refuses new characters (never yet). Each call notes itself in the seam log
// (davade/qocore/qoseams.h).
#pragma once

bool Arcade_RefusesNewCharacter();

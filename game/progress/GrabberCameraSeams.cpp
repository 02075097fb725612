/*
 * Holds only a pointer; the record belongs to whoever set it.
 */
#include "game/progress/GrabberCameraSeams.h"

constinit const GrabberCameraRecord* Grabber_LevelRecord = nullptr;

void GrabberCameraSeamsResetForTests() { Grabber_LevelRecord = nullptr; }

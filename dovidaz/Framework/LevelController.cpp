/*
 * Holds the registered controller's pointer; the reset clears it without deleting the object.
 */
#include "dovidaz/Framework/LevelController.h"

constinit LevelControllerObject* Level_ControllerObject = nullptr;

void LevelControllerResetForTests() { Level_ControllerObject = nullptr; }

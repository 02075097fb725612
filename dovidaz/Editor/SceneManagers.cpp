#include "dovidaz/Editor/SceneManagers.h"

constinit CutSceneThing g_cutSceneThing;

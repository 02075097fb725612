/*
 * Holds the one shared type table, empty until entries are filled in.
 */
#include "dovidaz/Effects/ParticleTypeTable.h"

constinit ParticleTypeTable g_particleTypeTable = {nullptr, 0};

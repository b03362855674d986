// voxfe_rd.cpp - module VoxFe_RD, report support. It holds no procedure that this
// program calls and has nothing to initialise; its entry in the initialisation table is
// empty.
#include "voxfetch.h"

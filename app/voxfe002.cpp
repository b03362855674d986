// voxfe002.cpp - module VoxFe002, a generated module without procedures that this program
// calls; its entry in the initialisation table is empty.
#include "voxfetch.h"

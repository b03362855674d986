// voxfe_ru.cpp - module VoxFe_RU, report support: its thread-local HOLDPOSITION, cleared
// for every thread. No report runs in this program.
#include "voxfetch.h"

extern "C" void T60_CALL VoxFe_RU_ThreadInit(void) {
    Tsl$clearstr(VoxFetch_Instance(VoxFetch_Template.HOLDPOSITION), 512);
}

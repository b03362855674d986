// voxfe_sf.cpp - module VoxFe_SF, the report preview. Its three windows (the preview,
// the page jump and the page selection) are records of the resource "VOXFE_SF_RSC"
// (resources/voxfe_sf.wnd); no procedure of this program opens them, and the module has
// nothing to initialise.
#include "voxfetch.h"

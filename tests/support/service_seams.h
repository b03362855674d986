// service_seams.h - the services' test seams: internal exports of the library that the
// tests switch on to reach a path the system would not take here. Programs never see
// them: t60runx.h does not declare them.
#pragma once
#include "t60runx.h"

extern "C" {
// On: the system's short-path service is taken as refusing every path with "invalid
// parameter", so that SHORTPATH builds the 8.3 form by rule.
T60_API void T60_CALL t60_internal_refuse_short_path(int on);
// On: DELETEREG deletes key trees by the runtime's own rule instead of SHLWAPI's
// SHDeleteKeyA.
T60_API void T60_CALL t60_internal_own_key_delete(int on);
}

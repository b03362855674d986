// import_redirect.h - points a module's imported functions at stand-ins of a test (to
// count calls, say) for as long as a redirect lives, and back again afterwards.
#pragma once
#include <windows.h>
#include <cstddef>

namespace t60test {

// One imported function by name: the stand-in to call instead, and where the original
// is kept for the stand-in to call on.
struct ImportStandIn {
    const char* name;
    void* stand_in;
    void** original;
};

class ImportRedirect {
public:
    // Redirects every import slot of the module (by module name) that names one of the
    // stand-ins' functions.
    ImportRedirect(const char* module_name, ImportStandIn* stand_ins, size_t count);
    ~ImportRedirect();
    ImportRedirect(const ImportRedirect&) = delete;
    ImportRedirect& operator=(const ImportRedirect&) = delete;

    int redirected() const { return redirected_; }   // slots changed

private:
    HMODULE module_;
    ImportStandIn* stand_ins_;
    size_t count_;
    int redirected_ = 0;
};

}  // namespace t60test

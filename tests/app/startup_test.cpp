// startup_test.cpp - VoxFetch's start-up code (its entry point, module record, thread
// data and main procedure, built into voxfetch_startup.exe with a Main that reports
// instead of opening the window): the connection string it builds from kiv.ini in the
// current folder, and the full-window-drag setting around Main.
#include <gtest/gtest.h>
#include <string>
#include "app_support.h"

namespace {

struct StartupReport {
    int exit_code = -1;
    std::string dbowner;
    int drag_during_main = -1;
};

// Runs the start-up in a fresh folder holding kiv.ini with the given text (none when
// null).
StartupReport run_startup(const std::string& name, const char* kiv_ini) {
    std::string folder = apptest::fresh_folder(name);
    if (kiv_ini) apptest::write_file(folder + "kiv.ini", kiv_ini);
    std::string report_path = folder + "report.txt";
    SetEnvironmentVariableA("VOXFETCH_STARTUP_LOG", report_path.c_str());
    StartupReport report;
    {
        apptest::Program program("\"" + apptest::bin_folder() + "voxfetch_startup.exe\"", folder);
        report.exit_code = program.wait(30000);
    }
    SetEnvironmentVariableA("VOXFETCH_STARTUP_LOG", nullptr);
    std::string text = apptest::read_file(report_path);
    size_t line = text.find('\n');
    if (line != std::string::npos) {
        report.dbowner = text.substr(0, line);
        report.drag_during_main = std::atoi(text.c_str() + line + 1);
    }
    return report;
}

struct KivCase {
    const char* name;
    const char* kiv_ini;     // null: no kiv.ini
    const char* dbowner;
};

// The server and database come from the file or their defaults; the user fernwood and
// its password follow only when the logon entry is missing or exactly "Fernwood" (the
// comparison is case-sensitive).
TEST(VoxFetchStartup, ConnectionStringFromKivIni) {
    const KivCase cases[] = {
        {"no_kiv_ini", nullptr, "(local),fernwood,fernwood,5kov8"},
        {"server_database_sa", "[database]\r\nserver=SRV1\r\ndatabase=Sales\r\nlogon=sa\r\n", "SRV1,Sales"},
        {"logon_lower_case", "[database]\r\nlogon=fernwood\r\n", "(local),fernwood"},
        {"logon_default_given", "[database]\r\nserver=SRV2\r\nlogon=Fernwood\r\n", "SRV2,fernwood,fernwood,5kov8"},
        {"other_section_only", "[other]\r\nserver=SRV3\r\n", "(local),fernwood,fernwood,5kov8"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const KivCase& c = cases[i];
        StartupReport report = run_startup(std::string("startup_") + c.name, c.kiv_ini);
        EXPECT_EQ(report.exit_code, 0) << "row " << i << " (" << c.name << ")";
        EXPECT_EQ(report.dbowner, c.dbowner) << "row " << i << " (" << c.name << ")";
    }
}

// Full-window drag is off while Main runs and on again after it, when it was on; when it
// was off, the program leaves it alone.
TEST(VoxFetchStartup, FullWindowDragOffWhileMainRuns) {
    const int before = apptest::stored_drag_setting();
    for (int initially : {1, 0}) {
        apptest::set_drag_setting(initially);
        ASSERT_EQ(apptest::stored_drag_setting(), initially);
        StartupReport report = run_startup("startup_drag", nullptr);
        EXPECT_EQ(report.exit_code, 0) << "initially " << initially;
        EXPECT_EQ(report.drag_during_main, 0) << "initially " << initially;
        EXPECT_EQ(apptest::stored_drag_setting(), initially) << "initially " << initially;
    }
    apptest::set_drag_setting(before);
}

}  // namespace

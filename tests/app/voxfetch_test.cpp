// voxfetch_test.cpp - VoxFetch end to end under wine, driven as a user drives it: the
// dictation's path is put on the real clipboard, the Download button is clicked (a
// posted BM_CLICK, as a mouse click makes the button send its notification), message
// boxes are read and answered, and the program is closed by its Close button or its
// close box. The stand-in transcription program, installed at both of the program's
// paths by the prefix fixture, logs how it was started (scrbhlpr.cpp).
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app_support.h"
#include "support/dialog_answerer.h"

namespace {

const char kX86Transcriber[] = "C:\\Program Files (x86)\\Quillmark\\ScribeHelper\\scrbhlpr.exe";
const char kTranscriber[] = "C:\\Program Files\\Quillmark\\ScribeHelper\\scrbhlpr.exe";

using Start = apptest::TranscriberStart;

std::string lower(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::vector<Start> starts_logged(const std::string& log) { return apptest::transcriber_starts(log); }

class VoxFetchTest : public ::testing::Test {
protected:
    // Other test programs use the clipboard, and move the mouse pointer when they reset
    // the runtime cursor as VoxFetch does after each download: they take turns.
    void SetUp() override {
        clipboard_lock_ = std::make_unique<apptest::NamedLock>("t60_tests_clipboard");
        pointer_lock_ = std::make_unique<apptest::NamedLock>("t60_tests_mouse_pointer");
        ASSERT_TRUE(clipboard_lock_->held() && pointer_lock_->held());
        ASSERT_NE(apptest::clipboard_keeper(), nullptr);
        ASSERT_TRUE(apptest::exists(kX86Transcriber)) << "the prefix fixture installs the stand-in";
        name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name_)
            if (c == '/') c = '_';
        work_ = apptest::fresh_folder(name_);
        log_ = work_ + "scrbhlpr.log";
        SetEnvironmentVariableA("SCRBHLPR_LOG", log_.c_str());
        sources_ = "X:\\" + name_ + "\\";
        apptest::remove_tree("X:\\" + name_);
        ASSERT_TRUE(CreateDirectoryA(sources_.c_str(), nullptr)) << "drive X: is mapped by the prefix fixture";
        ASSERT_TRUE(apptest::remove_tree("C:\\dTemp"));
        ASSERT_TRUE(CreateDirectoryA("C:\\dTemp", nullptr));
    }

    void TearDown() override {
        program_.reset();
        SetEnvironmentVariableA("SCRBHLPR_LOG", nullptr);
    }

    static bool put_on_clipboard(const std::string& text) { return apptest::put_on_clipboard(text); }

    // Starts VoxFetch in the work folder and waits for its window.
    void start() {
        program_ = std::make_unique<apptest::Program>("\"" + apptest::bin_folder() + "VoxFetch.exe\"", work_);
        ASSERT_TRUE(program_->started());
        DWORD id = program_->id();
        ASSERT_TRUE(apptest::pump_until(
            [&] { return (window_ = apptest::find_window(id, "Download Dictations")) != nullptr; }, 30000))
            << "the Download Dictations window was not shown";
    }

    void click(const char* button_text) { ASSERT_TRUE(apptest::click(window_, button_text)) << button_text; }

    // Clicks Download and waits for the message box it shows; its text.
    std::string download_expecting_message() {
        t60test::DialogAnswerer answerer(IDOK, program_->id());
        click("&Download");
        bool answered = apptest::pump_until([&] { return answerer.wait(0); }, 30000);
        EXPECT_TRUE(answered) << "no message box";
        return answerer.seen().text;
    }

    // Clicks Download, then Close, and waits for the program's end: every event before
    // the Close has been handled then. Returns the text of any message box shown on the
    // way ("" for none); the exit code goes to exit_code_.
    std::string download_and_close() {
        t60test::DialogAnswerer answerer(IDOK, program_->id());
        click("&Download");
        click("&Close");
        exit_code_ = program_->wait(60000);
        answerer.wait(0);
        return answerer.seen().seen ? "box: " + answerer.seen().text : "";
    }

    int close() {
        click("&Close");
        return program_->wait(60000);
    }

    // Waits for the stand-in's log to hold n starts.
    std::vector<Start> wait_for_starts(size_t n) {
        std::vector<Start> starts;
        apptest::pump_until([&] { return (starts = starts_logged(log_)).size() >= n; }, 20000);
        return starts;
    }

    // The stand-in was started twice on the copy, first from the "(x86)" folder.
    void expect_transcriber_started_on(const std::string& copy) {
        std::vector<Start> starts = wait_for_starts(2);
        ASSERT_EQ(starts.size(), 2u) << "starts of the stand-in";
        EXPECT_EQ(lower(starts[0].program), lower(kX86Transcriber));
        EXPECT_EQ(lower(starts[1].program), lower(kTranscriber));
        for (const Start& s : starts) {
            EXPECT_EQ(s.argument, copy) << s.program;
            EXPECT_TRUE(s.file_existed) << s.program << " was started on a file that is not there";
        }
    }

    // Nothing was started and nothing landed in C:\dTemp.
    void expect_nothing_done() {
        EXPECT_TRUE(starts_logged(log_).empty());
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA("C:\\dTemp\\*", &found);
        int files = 0;
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        EXPECT_EQ(files, 0) << "files in C:\\dTemp";
    }

    static std::string recording(size_t size, unsigned seed) {
        std::string bytes = "RIFF....WAVEfmt ";
        bytes.resize(size);
        for (size_t i = 16; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes[i] = static_cast<char>(seed >> 16);   // every byte value, NULs included
        }
        return bytes;
    }

    std::unique_ptr<apptest::NamedLock> clipboard_lock_, pointer_lock_;
    std::string name_, work_, log_, sources_;
    std::unique_ptr<apptest::Program> program_;
    HWND window_ = nullptr;
    int exit_code_ = -1;
};

TEST_F(VoxFetchTest, WavOnMappedDriveIsCopiedAndTranscribedFromBothPaths) {
    const std::string bytes = recording(300000, 7);
    ASSERT_TRUE(apptest::write_file(sources_ + "Job12.wav", bytes));
    ASSERT_TRUE(put_on_clipboard(sources_ + "Job12.wav"));
    start();
    EXPECT_EQ(download_and_close(), "");
    EXPECT_EQ(exit_code_, 0);
    EXPECT_TRUE(apptest::read_file("C:\\dTemp\\Job12.wav") == bytes) << "the copy differs from the recording";
    expect_transcriber_started_on("C:\\dTemp\\Job12.wav");
    EXPECT_EQ(apptest::read_file(sources_ + "Job12.wav"), bytes) << "the source was changed";
}

// vfpath.ini's To replaces the source's first three characters (its drive) when From is
// set; the clipboard's own drive is then never read.
TEST_F(VoxFetchTest, VfpathIniMapsTheDrive) {
    struct Row {
        const char* to;            // To of vfpath.ini
        const char* recording;     // where the recording is
        const char* clipboard;     // the path the user copied
    };
    CreateDirectoryA("\\\\srv\\d\\Jobs", nullptr);
    const std::string drive_folder = sources_ + "Jobs\\";
    CreateDirectoryA(drive_folder.c_str(), nullptr);
    const std::string on_drive = drive_folder + "Job13.wav";
    const std::string tail = on_drive.substr(3);
    const Row rows[] = {
        {"\\\\srv\\d\\", "\\\\srv\\d\\Jobs\\Job12.wav", "Q:\\Jobs\\Job12.wav"},
        {"X:\\", on_drive.c_str(), nullptr},
    };
    for (size_t i = 0; i < 2; ++i) {
        const Row& row = rows[i];
        std::string clipboard = row.clipboard ? row.clipboard : "Q:\\" + tail;
        std::string name = std::string(row.recording).substr(std::string(row.recording).rfind('\\') + 1);
        const std::string bytes = recording(50000, 11 + i);
        ASSERT_TRUE(apptest::write_file(row.recording, bytes)) << "row " << i;
        ASSERT_TRUE(apptest::write_file(work_ + "vfpath.ini",
                                        std::string("[VFPath]\r\nFrom=Q:\\\r\nTo=") + row.to + "\r\n"));
        apptest::remove_tree(log_);
        ASSERT_TRUE(put_on_clipboard(clipboard));
        start();
        EXPECT_EQ(download_and_close(), "") << "row " << i;
        EXPECT_EQ(exit_code_, 0) << "row " << i;
        EXPECT_TRUE(apptest::read_file("C:\\dTemp\\" + name) == bytes) << "row " << i << ": " << name;
        expect_transcriber_started_on("C:\\dTemp\\" + name);
    }
    apptest::remove_tree("\\\\srv\\d\\Jobs");
}

TEST_F(VoxFetchTest, NonWavFileIsCopiedAndGivesTheLoadingMessage) {
    ASSERT_TRUE(apptest::write_file(sources_ + "notes.txt", "dictated notes"));
    ASSERT_TRUE(put_on_clipboard(sources_ + "notes.txt   "));
    start();
    EXPECT_EQ(download_expecting_message(), "Error loading dictation " + sources_ + "notes.txt to C:\\dTemp");
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(apptest::read_file("C:\\dTemp\\notes.txt"), "dictated notes");
    EXPECT_TRUE(starts_logged(log_).empty());
}

// A source that is not there, and an empty clipboard, are skipped without a word.
TEST_F(VoxFetchTest, MissingSourceAndEmptyClipboardDoNothing) {
    const std::string missing = sources_ + "missing.wav";
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(put_on_clipboard(row == 0 ? missing : ""));
        start();
        EXPECT_EQ(download_and_close(), "") << "row " << row;
        EXPECT_EQ(exit_code_, 0) << "row " << row;
        expect_nothing_done();
    }
}

// A recording that cannot be read (another program holds it without sharing) gives the
// copy message, and nothing is started.
TEST_F(VoxFetchTest, FailedCopyGivesTheCopyMessageAndStartsNothing) {
    ASSERT_TRUE(apptest::write_file(sources_ + "busy.wav", recording(1000, 3)));
    HANDLE held = CreateFileA((sources_ + "busy.wav").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(put_on_clipboard(sources_ + "busy.wav"));
    start();
    EXPECT_EQ(download_expecting_message(), "Error copying dictation " + sources_ + "busy.wav to C:\\dTemp");
    EXPECT_EQ(close(), 0);
    CloseHandle(held);
    expect_nothing_done();
}

// Garbage and over-long paths on the clipboard change nothing, show at most a message
// and crash nothing: the program goes on and ends normally.
TEST_F(VoxFetchTest, GarbageAndLongPathsChangeNothing) {
    std::string garbage;
    unsigned seed = 99;
    while (garbage.size() < 300) {
        seed = seed * 1103515245u + 12345u;
        char c = static_cast<char>(1 + (seed >> 16) % 255);   // any byte but NUL
        garbage += c;
    }
    std::string long_path = sources_;
    long_path += std::string(260 - long_path.size() - 4, 'a') + ".wav";
    ASSERT_EQ(long_path.size(), 260u);
    const std::string rows[] = {garbage, long_path, "\\\\", "...\\.wav", "X:", "C:\\dTemp"};
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        ASSERT_TRUE(put_on_clipboard(rows[i])) << "row " << i;
        start();
        std::string shown = download_and_close();
        EXPECT_EQ(exit_code_, 0) << "row " << i << ", after " << (shown.empty() ? "no message" : shown);
        expect_nothing_done();
    }
}

// The type is taken after the last full stop of the file name: a full stop in a folder
// name no longer turns a WAV into "b\c".
TEST_F(VoxFetchTest, FullStopInAFolderNameKeepsTheWavType) {
    const std::string folder = sources_ + "a.b\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(apptest::write_file(folder + "c.wav", recording(2000, 5)));
    ASSERT_TRUE(put_on_clipboard(folder + "c.wav"));
    start();
    EXPECT_EQ(download_and_close(), "");
    EXPECT_EQ(exit_code_, 0);
    expect_transcriber_started_on("C:\\dTemp\\c.wav");
}

// A source without a backslash after an earlier download takes its whole text as the
// file name, not the part after the earlier source's last backslash.
TEST_F(VoxFetchTest, FileNameIsFoundAfreshForEveryDownload) {
    ASSERT_TRUE(apptest::write_file(sources_ + "first.wav", recording(2000, 1)));
    ASSERT_TRUE(apptest::write_file(work_ + "second.wav", recording(2000, 2)));
    ASSERT_TRUE(put_on_clipboard(sources_ + "first.wav"));
    start();
    click("&Download");
    expect_transcriber_started_on("C:\\dTemp\\first.wav");
    apptest::remove_tree(log_);
    ASSERT_TRUE(put_on_clipboard("second.wav"));   // in VoxFetch's current folder
    EXPECT_EQ(download_and_close(), "");
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(apptest::read_file("C:\\dTemp\\second.wav"), recording(2000, 2));
    expect_transcriber_started_on("C:\\dTemp\\second.wav");
}

// A missing C:\dTemp is made before the copy; when it cannot be made (a file of that
// name is in the way) the copy message is shown, nothing is started and the file in the
// way keeps its contents.
TEST_F(VoxFetchTest, DestinationFolderIsMadeOrTheCopyFails) {
    const std::string bytes = recording(4000, 8);
    ASSERT_TRUE(apptest::write_file(sources_ + "Job14.wav", bytes));
    ASSERT_TRUE(apptest::remove_tree("C:\\dTemp"));
    ASSERT_TRUE(put_on_clipboard(sources_ + "Job14.wav"));
    start();
    EXPECT_EQ(download_and_close(), "");
    EXPECT_EQ(exit_code_, 0);
    EXPECT_TRUE(apptest::read_file("C:\\dTemp\\Job14.wav") == bytes);
    expect_transcriber_started_on("C:\\dTemp\\Job14.wav");

    apptest::remove_tree(log_);
    ASSERT_TRUE(apptest::remove_tree("C:\\dTemp"));
    ASSERT_TRUE(apptest::write_file("C:\\dTemp", "in the way"));
    start();
    EXPECT_EQ(download_expecting_message(), "Error copying dictation " + sources_ + "Job14.wav to C:\\dTemp");
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(apptest::read_file("C:\\dTemp"), "in the way");
    EXPECT_TRUE(starts_logged(log_).empty());
    apptest::remove_tree("C:\\dTemp");
}

// Close ends the program with code 0, and so does the window's close box.
TEST_F(VoxFetchTest, CloseButtonAndCloseBoxEndWithCodeZero) {
    start();
    EXPECT_EQ(close(), 0);
    start();
    PostMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(program_->wait(60000), 0);
}

// Full-window drag is off while the window is open and restored after, only when it
// was on.
TEST_F(VoxFetchTest, FullWindowDragIsOffWhileTheWindowIsOpen) {
    const int before = apptest::stored_drag_setting();
    for (int initially : {1, 0}) {
        apptest::set_drag_setting(initially);
        start();
        EXPECT_EQ(apptest::stored_drag_setting(), 0) << "initially " << initially;
        EXPECT_EQ(close(), 0);
        EXPECT_EQ(apptest::stored_drag_setting(), initially) << "initially " << initially;
    }
    apptest::set_drag_setting(before);
}

}  // namespace

// voxfetch_demo.cpp - one download with VoxFetch as a user does it, for the run command
// on a machine without a display: a sample recording on drive X:, its path put on the
// clipboard, VoxFetch started, Download clicked; then a screenshot of the window, what
// happened (the copy in C:\dTemp, the transcription program's command lines as the
// stand-in logged them), and Close.
//
//   voxfetch_demo.exe SCREENSHOT.bmp
//
// Exit code 0 when the recording was copied and the transcription program started.
#include <windows.h>
#include <cstdio>
#include <cstdint>
#include <string>
#include "app_support.h"

namespace {

// Two seconds of a 440 Hz tone, 8000 samples a second, 16-bit mono PCM.
std::string sample_recording() {
    const uint32_t rate = 8000, samples = 2 * rate, data_size = samples * 2;
    std::string wav;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&](uint16_t v) { wav += static_cast<char>(v); wav += static_cast<char>(v >> 8); };
    wav += "RIFF"; u32(36 + data_size); wav += "WAVEfmt ";
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    wav += "data"; u32(data_size);
    // A triangle wave: no floating point needed for a recognisable tone.
    const int period = rate / 440;
    for (uint32_t i = 0; i < samples; ++i) {
        int phase = static_cast<int>(i % period);
        int value = (phase < period / 2 ? phase : period - phase) * 2 * 12000 / period - 6000;
        u16(static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
    return wav;
}

// The window's pixels as the screen shows them, as a 24-bit BMP file.
bool save_screenshot(HWND window, const char* path) {
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    int stride = (width * 3 + 3) & ~3;
    std::string pixels(static_cast<size_t>(stride) * height, '\0');
    bool ok = GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!ok) return false;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::string bytes(reinterpret_cast<char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<char*>(&info), sizeof info);
    bytes += pixels;
    return apptest::write_file(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const char* screenshot = argc > 1 ? argv[1] : "voxfetch.bmp";
    const std::string source = "X:\\Samples\\Dictation01.wav";
    const std::string copy = "C:\\dTemp\\Dictation01.wav";
    const std::string recording = sample_recording();
    CreateDirectoryA("X:\\Samples", nullptr);
    if (!apptest::write_file(source, recording)) {
        std::printf("the sample recording %s could not be written (is drive X: mapped?)\n", source.c_str());
        return 1;
    }
    DeleteFileA(copy.c_str());
    const std::string folder = apptest::fresh_folder("demo");
    const std::string log = folder + "scrbhlpr.log";
    SetEnvironmentVariableA("SCRBHLPR_LOG", log.c_str());

    if (!apptest::put_on_clipboard(source)) {
        std::printf("the clipboard could not be set\n");
        return 1;
    }
    std::printf("clipboard: %s\n", source.c_str());
    apptest::Program voxfetch("\"" + apptest::bin_folder() + "VoxFetch.exe\"", folder);
    HWND window = nullptr;
    DWORD id = voxfetch.id();
    if (!voxfetch.started() ||
        !apptest::pump_until([&] { return (window = apptest::find_window(id, "Download Dictations")) != nullptr; }, 30000)) {
        std::printf("VoxFetch did not show its window\n");
        return 1;
    }
    std::printf("VoxFetch shows \"Download Dictations\"; clicking Download\n");
    apptest::click(window, "&Download");
    std::vector<apptest::TranscriberStart> starts;
    apptest::pump_until([&] { return (starts = apptest::transcriber_starts(log)).size() >= 2; }, 20000);
    // Let the window repaint what the download displayed before it is photographed.
    apptest::pump_until([] { return false; }, 500);
    bool shot = save_screenshot(window, screenshot);
    std::printf("screenshot: %s%s\n", screenshot, shot ? "" : " could not be saved");

    bool copied = apptest::read_file(copy) == recording;
    std::printf("copy: %s %s\n", copy.c_str(),
                copied ? "holds the recording, byte for byte" : "is missing or differs from the recording");
    for (const apptest::TranscriberStart& s : starts)
        std::printf("transcription program started: %s %s%s\n", s.program.c_str(), s.argument.c_str(),
                    s.file_existed ? "" : " (the file was not there)");
    if (starts.empty()) std::printf("the transcription program was not started\n");

    apptest::click(window, "&Close");
    int code = voxfetch.wait(30000);
    std::printf("Close clicked; VoxFetch ended with exit code %d\n", code);
    return copied && starts.size() == 2 && code == 0 ? 0 : 1;
}

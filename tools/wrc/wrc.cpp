// wrc.cpp - the window-record tool: compiles a module's window text into its "DABDUMP"
// resource, and decompiles a resource (alone or inside a module) back into text.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pe_resources.h"
#include "window_text.h"

namespace {

const char kUsage[] =
    "usage: wrc compile TEXT RESOURCE [RC]\n"
    "         writes the resource (key, NUL, image) that TEXT describes; with RC, also a\n"
    "         resource script that puts it into a module as DABDUMP \"MODULE_RSC\"\n"
    "       wrc decompile FILE [NAME] [--expect TEXT]\n"
    "         prints the text of a resource file, or of the DABDUMP resource NAME of a\n"
    "         module (NAME may be left out when the module holds one); with --expect,\n"
    "         compares the text with a file instead and reports the first difference\n";

// Reads the file in binary mode, so line ends reach the parser unchanged; an empty file gives an
// empty vector.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw wrc::Failure(path + ": cannot be read");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is checked only after the write, so failing to open and failing to write both give
// the same Failure.
void write_file(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw wrc::Failure(path + ": cannot be written");
}

int compile(const std::string& text_path, const std::string& resource_path, const std::string& rc_path) {
    const std::vector<uint8_t> text = read_file(text_path);
    wrc::Module module;
    // Parser errors do not name a file, so the text's path is put in front of them here.
    try {
        module = wrc::parse_text(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    } catch (const wrc::Failure& e) {
        throw wrc::Failure(text_path + ": " + e.what());
    }
    const std::vector<uint8_t> resource = wrc::build_resource(module);
    write_file(resource_path, resource.data(), resource.size());
    if (!rc_path.empty()) {
        // The path goes verbatim between quotes in the script, so a quote would end the string
        // early; by this point the resource file has already been written.
        if (resource_path.find('"') != std::string::npos) throw wrc::Failure(resource_path + ": a quote in the path");
        // The resource is named from the module key by resource_name, so the script's name always
        // matches what the key in the resource implies.
        const std::string script = "// made by wrc from " + text_path + "\n\"" + wrc::resource_name(module.key) +
                                   "\" DABDUMP \"" + resource_path + "\"\n";
        write_file(rc_path, script.data(), script.size());
    }
    return 0;
}

int decompile(const std::string& path, const std::string& name, const std::string& expect) {
    const std::vector<uint8_t> file = read_file(path);
    std::vector<uint8_t> resource = file;
    // A file starting with MZ is searched as a module; any other file is read as a resource just
    // as it is.
    if (file.size() >= 2 && file[0] == 'M' && file[1] == 'Z') {
        std::vector<wrc::ModuleResource> found = wrc::window_resources_of_module(file);
        std::string names;
        bool taken = false;
        for (wrc::ModuleResource& r : found) {
            names += " " + r.name;
            // Without a name, an entry is taken only when the module holds exactly one; with a
            // name, each matching entry is moved in, so if names repeat the last one wins. Every
            // name is collected either way for the error message.
            if (name.empty() ? found.size() == 1 : r.name == name) {
                resource = std::move(r.data);
                taken = true;
            }
        }
        if (!taken)
            throw wrc::Failure(path + ": " + (name.empty() ? "name one of its DABDUMP resources:" : "no DABDUMP " + name + "; it holds:") +
                               (names.empty() ? std::string(" none") : names));
    }
    std::string text;
    try {
        text = wrc::print_text(wrc::read_resource(resource.data(), resource.size()));
    } catch (const wrc::Failure& e) {
        throw wrc::Failure(path + ": " + e.what());
    }
    if (expect.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    const std::vector<uint8_t> wanted_bytes = read_file(expect);
    const std::string wanted(wanted_bytes.begin(), wanted_bytes.end());
    // Texts that are identical return at once; otherwise the loop finds the first line that
    // differs.
    if (wanted == text) return 0;
    std::istringstream a(wanted), b(text);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool more_a = static_cast<bool>(std::getline(a, la));
        const bool more_b = static_cast<bool>(std::getline(b, lb));
        if (!more_a && !more_b) break;
        if (more_a != more_b || la != lb) {
            // The resource's line is printed before the expected file's, and a side that has run
            // out prints as (its end).
            std::fprintf(stderr, "%s:%d: the resource reads\n  %s\nwhere the text has\n  %s\n", expect.c_str(), line,
                         more_b ? lb.c_str() : "(its end)", more_a ? la.c_str() : "(its end)");
            break;
        }
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 3 && args.size() <= 4 && args[0] == "compile")
            return compile(args[1], args[2], args.size() == 4 ? args[3] : "");
        if (args.size() >= 2 && args[0] == "decompile") {
            std::string expect;
            std::vector<std::string> rest;
            for (size_t i = 2; i < args.size(); ++i) {
                // An --expect with no value after it is not an option, so it ends up in rest as a
                // name.
                if (args[i] == "--expect" && i + 1 < args.size()) expect = args[++i];
                else rest.push_back(args[i]);
            }
            // More than one leftover argument falls through to the usage text and exit 2.
            if (rest.size() <= 1) return decompile(args[1], rest.empty() ? "" : rest[0], expect);
        }
    } catch (const wrc::Failure& e) {
        std::fprintf(stderr, "wrc: %s\n", e.what());
        return 1;
    }
    std::fputs(kUsage, stderr);
    return 2;
}

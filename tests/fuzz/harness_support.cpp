// Scratch folder, bundle splitting and the reset shared by the fuzz harnesses (see harness_support.h).
#include "harness_support.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "nc/nc_reset.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/sim_reset.h"

namespace fs = std::filesystem;

namespace {

// Empty until the first fuzz_scratch_folder call; afterwards it ends in '/', so file names are
// appended to it directly.
std::string scratch;

// Runs at exit. The process first moves out to the temporary folder, so that it does not stand in
// the folder being deleted, and errors go to ec instead of being thrown.
void remove_scratch() {
    std::error_code ec;
    if (!scratch.empty()) {
        fs::current_path(fs::temp_directory_path(ec), ec);
        fs::remove_all(scratch, ec);
    }
}

void discard_message(int, const std::string&, const std::string&) {}

// Keeps names taken from the input inside the scratch folder: at most 64 characters, no slash at
// either end, and ".." refused anywhere, so "a..b" fails as well as "../b".
bool safe_name(const std::string& name) {
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/') return false;
    int slashes = 0;
    for (char c : name) {
        if (c == '/') {
            ++slashes;
            continue;
        }
        // The cast matters for bytes above 127: a negative char passed to isalnum is undefined.
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    }
    return slashes <= 1 && name.find("..") == std::string::npos;
}

}  // namespace

const std::string& fuzz_scratch_folder() {
    std::error_code ec;
    if (scratch.empty()) {
        std::string pattern = (fs::temp_directory_path() / "zorvek_fuzz_XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        scratch = pattern + "/";
        std::atexit(remove_scratch);
    }
    fs::current_path(scratch, ec);
    for (const auto& entry : fs::directory_iterator(scratch, ec)) fs::remove_all(entry.path(), ec);
    return scratch;
}

// Needs an earlier fuzz_scratch_folder call; with scratch still empty the path would be relative
// to the current folder. An existing file of the same name is overwritten.
std::string fuzz_write_file(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratch + name;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

std::string fuzz_write_file(const std::string& name, const std::string& text) {
    return fuzz_write_file(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void fuzz_write_bundle(const uint8_t* data, size_t size, const std::string& first_name) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string name = first_name;
    size_t start = 0;
    size_t pos = 0;
    // Writes [start, end) under the current name. For "a\n@@@ b.stl\ncd" the first file gets bytes
    // 0 to 1, then start becomes 12 and b.stl gets "cd".
    auto flush = [&](size_t end) {
        if (safe_name(name)) fuzz_write_file(name, text.substr(start, end - start));
    };
    while (pos < text.size()) {
        const bool line_start = pos == 0 || text[pos - 1] == '\n';
        if (line_start && text.compare(pos, 4, "@@@ ") == 0) {
            flush(pos);
            size_t eol = text.find('\n', pos);
            if (eol == std::string::npos) eol = text.size();
            name = text.substr(pos + 4, eol - pos - 4);
            while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
            // A header that ends the input without a line end leaves start at text.size(), so its
            // file is written empty.
            start = pos = eol < text.size() ? eol + 1 : eol;
            // Skips the ++pos below, so a header directly after this one is still seen at its line
            // start.
            continue;
        }
        ++pos;
    }
    flush(text.size());
}

// Harnesses call this before setting their own values, such as max_magazine, and again between two
// reads of one input.
void fuzz_reset_readers() {
    plat_reset();
    plat_set_message_handler(discard_message);
    def_reset_state();
    sim_reset_state();
    nc_reset_state();
    // Values the tool selection reads that no folder reset restores.
    tool_base_point = 0;
    arbor_clearance_mode = 0;
    arbor_clearance_length = 0.0;
    work_pitch = 1.0;
    height_check_type = 0;
    holder_check_mode = 0;
    output_length_check_mode = 0;
    run_mode = 0;
    tool_holder_offset = 0.0;
    auto_length_offset = 0;
    automatic_tool_offset = 0;
    lathe_type = 0;
    tool_length_offset = 0.0;
    ui_english = 1;
}

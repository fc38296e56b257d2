// Shared set-up of the work-file harnesses: quiet messages, readers back at start-up with bounds
// on what a file may ask for, and a scratch file for inputs that go through the load command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/platform.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

inline void workfile_fuzz_quiet(int, const std::string&, const std::string&) {}

// Resets the state the work-file readers touch and bounds grids and plain sizes, so an input can
// ask for no more than a few tens of megabytes.
inline void workfile_fuzz_reset()
{
    plat_reset();
    plat_set_message_handler(workfile_fuzz_quiet);
    work_model_reset();
    def_reset_state();
    kin_reset();
    workfile_reset();
    undo_level_count = 1;
    workfile_cell_limit = 1 << 18;
    workfile_plain_limit = 1 << 24;
}

// Writes the input to a file of this process named for the ending and returns its path.
inline std::string workfile_fuzz_file(const char* ending, const uint8_t* data, size_t size)
{
    // The folder of this process, removed again at exit.
    struct Scratch {
        std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("zorvek_fuzz_workfile_" + std::to_string(static_cast<long>(::getpid())));
        Scratch() { std::filesystem::create_directories(folder); }
        ~Scratch()
        {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    };
    static const Scratch scratch;
    const std::filesystem::path path = scratch.folder / (std::string("input") + ending);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

// Temporary folders and controller files for the controller tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/settings.h"

namespace ctltest {

namespace fs = std::filesystem;

class ControllerFiles : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        // Test name and clock tick together keep the folders of different tests and repeated runs
        // apart.
        dir = fs::temp_directory_path() /
              ("zorvek_ctl_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(tick));
        fs::create_directories(dir);
        plat_reset();
        ctl_reset();
    }
    void TearDown() override
    {
        // The settings are globals that outlive the fixture, so they are reset here too, and not
        // only in SetUp(), to keep them out of tests using other fixtures.
        ctl_reset();
        fs::remove_all(dir);
    }

    std::string write(const std::string& name, const std::string& text)
    {
        const fs::path p = dir / name;
        // Lets a name contain folders, such as "ctl/test.ctl".
        fs::create_directories(p.parent_path());
        // Binary mode keeps line ends exactly as given, which the CR and CR LF tests rely on. The
        // stream closes on return, so the text is complete before load() reads it.
        std::ofstream out(p, std::ios::binary);
        out << text;
        return p.string();
    }

    // Writes the text as the controller file and reads it.
    std::string load(const std::string& text, const std::string& name = "test.ctl")
    {
        const std::string path = write(name, text);
        controller_file_path = path;
        ctl_read_controller_file();
        return path;
    }

    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

}  // namespace ctltest

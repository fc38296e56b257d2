// Shared set-up of the settings tests: a clean process state and a private temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/platform.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "run/command_line_flags.h"
#include "simulation/sim_reset.h"

inline void reset_settings_state() {
  plat_reset();
  def_reset_state();
  sim_reset_state();
}

class SettingsTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings_state();
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("zorvek_settings_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    reset_settings_state();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << text;
  }
  std::string read(const std::string& name) const {
    std::string text;
    plat_read_file(path(name), text);
    return text;
  }
  // Reads the settings file of that name from the temporary folder.
  void read_settings(const std::string& name) {
    command_line_flags.settings_file_name = path(name);
    cfg_read_settings();
  }
  std::filesystem::path dir_;
};

// Runs a block with the current folder set to a folder, restoring it afterwards.
class CurrentFolderGuard {
 public:
  explicit CurrentFolderGuard(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolderGuard() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
  }

 private:
  std::filesystem::path saved_;
};

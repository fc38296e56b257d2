// Entry of the windowed application's tests: one QApplication for every test of the process.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app_test_support.h"
#include "app/app_main.h"
#include "app/nc_select.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "simulation/sim_reset.h"
#include "view/view_reset.h"
#include "workmodel/work_model.h"

std::vector<std::string> recorded_messages;

namespace {
void recorder(int, const std::string& caption, const std::string& text) { recorded_messages.push_back(caption + ": " + text); }
}  // namespace

void record_messages() {
  recorded_messages.clear();
  plat_set_message_handler(recorder);
}

std::string shell_word(const std::string& text) {
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

SampleFolder::SampleFolder() {
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "zorvek_app_XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  path_ = made != nullptr ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
  std::filesystem::copy(ZORVEK_SAMPLES_DIR, path_, std::filesystem::copy_options::recursive);
  // The copies take the modes of the source, which a read-only checkout gives none to write: the
  // session writes its settings back and the tests change the files, as a user's own copy allows.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  std::filesystem::current_path(path_);
}

SampleFolder::~SampleFolder() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

void SampleFolder::draw_every(int steps) const {
  for (const char* name : {"zorvek.ini", "unattended/mill3.ini", "unattended/mill5.ini"}) {
    std::string text = read(name);
    const size_t at = text.find("\nSKIP VIEW=");
    if (at == std::string::npos) continue;
    const size_t end = text.find_first_of("\r\n", at + 1);
    text.replace(at + 1, end - at - 1, "SKIP VIEW=" + std::to_string(steps));
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
}

std::string SampleFolder::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {
// Every test starts from the run-wide, view and work state of a fresh program, as each session of
// the program does: what an earlier test's session left (the status bar's texts of its last run, a
// run mode, a fitted view, a work) must not steer the next one, whatever order the tests run in
// (--gtest_shuffle, a shard's share). No program is selected either: a start that names none shows
// "Not Selected" in its title.
struct FreshStateForEachTest : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    app_reset_nc_select();
    nc_file_path[0] = '\0';
    nc_error_code = 0;
    sim_reset_state();
    view_reset_state();
    work_model_reset();
    work_defined = 0;
  }
};
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  app_keep_c_numbers();  // as the program does after the toolkit took the environment's locale
  testing::UnitTest::GetInstance()->listeners().Append(new FreshStateForEachTest);
  return RUN_ALL_TESTS();
}

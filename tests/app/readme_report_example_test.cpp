// The README's verification report example is what the program writes: the command given in the
// README's "Reading the verification report" section, run in a copy of the samples, writes a
// verify.txt equal to the example block line for line (the working folder in its first line stands
// for the reader's home folder), and the machining time the section's text quotes is the summary's.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"

namespace readme_report_example_test {

namespace {

std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The body of the fenced block that starts at or after `from` ("" when there is none).
std::string fenced_block(const std::string& text, size_t from, size_t* end = nullptr) {
  const size_t open = text.find("```", from);
  if (open == std::string::npos) return "";
  const size_t body = text.find('\n', open);
  const size_t close = body == std::string::npos ? body : text.find("\n```", body);
  if (close == std::string::npos) return "";
  if (end != nullptr) *end = close + 4;
  return text.substr(body + 1, close - body);
}

// Runs the program with the given arguments in the working folder, without a display.
std::string run(const std::string& arguments, const std::string& output) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 '" ZORVEK_EXE "' " +
                              arguments + " > " + output + " 2> err.txt";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << read_text(output) << read_text("err.txt");
  return read_text(output);
}

}  // namespace

TEST(ReadmeReportExample, IsWhatTheReadmesCommandWrites) {
  const std::string readme = read_text(ZORVEK_RESOURCES_DIR "/../README.md");
  const size_t section = readme.find("### Reading the verification report");
  ASSERT_NE(section, std::string::npos);
  const std::string text = readme.substr(section, readme.find("\n### ", section + 1) - section);

  // The section's command: a run in the copied samples folder.
  size_t after_command = 0;
  const std::string command = fenced_block(text, 0, &after_command);
  const std::string folder_home = "~/zorvek-samples", program = "\"$OLDPWD/build/zorvek\" ";
  ASSERT_NE(command.find("cd " + folder_home + " && env -u DISPLAY " + program), std::string::npos) << command;
  std::string arguments = command.substr(command.find(program) + program.size());
  arguments = arguments.substr(0, arguments.find('\n'));
  // Run in a subshell, "(cd ... && ...)", so that the reader's shell stays in the repository.
  if (command.rfind("(cd ", 0) == 0 && !arguments.empty() && arguments.back() == ')') arguments.pop_back();
  ASSERT_NE(arguments.find("-VA"), std::string::npos) << arguments;
  const std::string example = fenced_block(text, after_command);
  ASSERT_FALSE(example.empty());

  SampleFolder folder;
  const std::string summary = run(arguments, "out.txt");
  std::string report = read_text("verify.txt");
  ASSERT_FALSE(report.empty()) << summary;
  // The folder of the run stands where the reader's home folder copy would.
  const std::string shown_folder = "/home/you/zorvek-samples";
  replace_all(report, std::filesystem::weakly_canonical(folder.path()).string(), shown_folder);
  replace_all(report, folder.path().string(), shown_folder);

  const std::vector<std::string> want = lines_of(example), got = lines_of(report);
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i)
    EXPECT_EQ(i < want.size() ? want[i] : "(no line)", i < got.size() ? got[i] : "(no line)") << "line " << i + 1;

  // The text quotes the summary's machining time ("(0:02:24, 144.2 s" for "0:02:24 (144.2 s)").
  const std::string time_label = "Machining time: ";
  const size_t time_at = summary.find(time_label);
  ASSERT_NE(time_at, std::string::npos) << summary;
  std::string time = summary.substr(time_at + time_label.size());
  time = time.substr(0, time.find(')'));
  const size_t open = time.find(" (");
  ASSERT_NE(open, std::string::npos) << time;
  const std::string quoted = "(" + time.substr(0, open) + ", " + time.substr(open + 2);
  EXPECT_NE(text.find(quoted), std::string::npos) << "the section does not quote " << quoted;

  // Before the cut (-V) the report differs in the removed volume only, as the text says.
  std::string before_arguments = arguments;
  replace_all(before_arguments, "-VA", "-V");
  std::filesystem::remove("verify.txt");
  run(before_arguments, "out_before.txt");
  std::string before = read_text("verify.txt");
  replace_all(before, std::filesystem::weakly_canonical(folder.path()).string(), shown_folder);
  replace_all(before, folder.path().string(), shown_folder);
  const std::vector<std::string> before_lines = lines_of(before);
  ASSERT_EQ(before_lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i].rfind("Removed volume", 0) != 0) { EXPECT_EQ(before_lines[i], want[i]) << "line " << i + 1; }
}

}  // namespace readme_report_example_test

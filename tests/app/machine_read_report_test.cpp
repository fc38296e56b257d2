// A machine file read by a macro gives the report of that machine as the command line gives it,
// whatever machine was read before: every bundled machine, each read by a macro after another
// bundled machine, reports job_default.nc with the machining time, the process rows and the
// extents of the run that named it on the command line.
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

namespace machine_read_report_test {

namespace {

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The report's figures: its lines but the removed volume (the command line's run cuts, the macro
// only checks) and the definition files' names (the macro names them as it was given them).
std::string figures(const std::string& report) {
  std::istringstream in(report);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Removed volume", 0) != 0 && line.rfind("Controller:", 0) != 0 && line.rfind("Machine:", 0) != 0)
      out += line + "\n";
  return out;
}

// Runs the program without a display in the current folder; the report written, or "" when the
// run did not end by itself.
std::string report_of(const std::string& arguments) {
  std::filesystem::remove("verify.txt");
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 ") +
                              "'" ZORVEK_EXE "' " + arguments + " > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 124) return "";
  return read_file("verify.txt");
}

}  // namespace

TEST(OutsidePrograms, AMachineReadByAMacroReportsAsTheCommandLineNamingIt) {
  SampleFolder folder;
  std::vector<std::string> machines;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    if (entry.path().extension() == ".mtl") machines.push_back(entry.path().filename().string());
  std::sort(machines.begin(), machines.end());
  ASSERT_GE(machines.size(), 4u);
  for (size_t i = 0; i < machines.size(); ++i) {
    const std::string& machine = machines[i];
    // Started on the machine before it in the list (the last for the first).
    const std::string& before = machines[(i + machines.size() - 1) % machines.size()];
    SCOPED_TRACE(machine + " read by a macro after " + before);
    const std::string named = report_of("zorvek.ini atc.ttl hanuc.ctl " + machine + " job_default.nc -X50 -VA");
    ASSERT_NE(named.find("Machining time:"), std::string::npos) << named << read_file("out.txt");
    std::ofstream("read.mac") << "LOAD_MTL " << machine << "\nLOAD_CTL hanuc.ctl\nSELECT_NCDATA job_default.nc\nVERIFY\n";
    const std::string read = report_of("zorvek.ini atc.ttl hanuc.ctl " + before + " read.mac");
    EXPECT_EQ(figures(read), figures(named)) << read_file("out.txt") << read_file("err.txt");
  }
}

}  // namespace machine_read_report_test

// Every sample job in samples/ run unattended with its dialect's controller: it ends without an
// alarm, on the stock of its settings and on the stock fitted to it, or its first comment says
// which alarm it demonstrates (the word ALARM followed by the alarm's text in double quotes) and
// the run ends with that alarm.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"

namespace {

const std::string kSamples = ZORVEK_SAMPLES_DIR;

struct SampleJob {
  const char* program;     // relative to samples/
  const char* settings;    // the set it runs with: settings, tools, controller, machine
  const char* tools;
  const char* controller;
  const char* machine;
};

// The 3-axis jobs run on the default set (zorvek.ini: the stock in the vice of oguma.mtl) with the
// controller of their dialect; the 5-axis job with its own set on the trunnion.
const SampleJob kJobs[] = {
    {"face_default.nc", "zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl"},
    {"job_default.nc", "zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl"},
    {"job_mazak.nc", "zorvek.ini", "atc.ttl", "mazak.ctl", "oguma.mtl"},
    {"turn_mazak.nc", "zorvek.ini", "atc.ttl", "mazak.ctl", "oguma.mtl"},
    {"face_osp.min", "zorvek.ini", "atc.ttl", "osp.ctl", "oguma.mtl"},
    {"job_osp.min", "zorvek.ini", "atc.ttl", "osp.ctl", "oguma.mtl"},
    {"job_siemens.mpf", "zorvek.ini", "atc.ttl", "siemens.ctl", "oguma.mtl"},
    {"pocket_siemens.mpf", "zorvek.ini", "atc.ttl", "siemens.ctl", "oguma.mtl"},
    {"contour_heidenhain.h", "zorvek.ini", "atc.ttl", "heidenhain.ctl", "oguma.mtl"},
    {"job_heidenhain.h", "zorvek.ini", "atc.ttl", "heidenhain.ctl", "oguma.mtl"},
    {"unattended/job_5axis.nc", "unattended/mill5.ini", "unattended/mill3.ttl", "unattended/mill3.ctl",
     "table_5axis.mtl"},
};

bool is_program_name(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".nc" || ext == ".min" || ext == ".mpf" || ext == ".h";
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first comment of a program: the text in the first "( )" pair or after the first ";",
// whichever comes first.
std::string first_comment(const std::string& text) {
  const size_t paren = text.find('('), semi = text.find(';');
  if (paren == std::string::npos && semi == std::string::npos) return "";
  if (semi == std::string::npos || (paren != std::string::npos && paren < semi))
    return text.substr(paren + 1, text.find(')', paren) - paren - 1);
  return text.substr(semi + 1, text.find('\n', semi) - semi - 1);
}

// The alarm text a first comment names after the word ALARM ("" when it names none).
std::string named_alarm(const std::string& comment) {
  const size_t word = comment.find("ALARM");
  if (word == std::string::npos) return "";
  const size_t open = comment.find('"', word);
  const size_t close = open == std::string::npos ? open : comment.find('"', open + 1);
  return close == std::string::npos ? "" : comment.substr(open + 1, close - open - 1);
}

}  // namespace

TEST(SampleJobComments, NamedAlarmIsTheQuotedTextAfterTheWordAlarm) {
  EXPECT_EQ(named_alarm("SMALL JOB 100 X 60 - MAZAK DIALECT"), "");
  EXPECT_EQ(named_alarm("RAPID INTO THE STOCK: SHOWS THE ALARM \"The tool was dameged. (G00 interference)\""),
            "The tool was dameged. (G00 interference)");
  EXPECT_EQ(first_comment("%\nO0100 (SMALL JOB)\nN10 G90\n"), "SMALL JOB");
  EXPECT_EQ(first_comment("; POCKET (SIEMENS)\nN10 G17\n"), " POCKET (SIEMENS)");
  EXPECT_EQ(first_comment("0 BEGIN PGM JOB MM\n1 L Z+50\n"), "");
}

TEST(SampleJobs, EveryJobEndsCleanOrWithTheAlarmItsFirstCommentNames) {
  // A copy of samples/: the runs write their log and reports into the working folder.
  SampleFolder folder;
  // Every program in samples/ (and samples/unattended/) has its set in the table above.
  std::set<std::string> listed;
  for (const SampleJob& j : kJobs) listed.insert(j.program);
  for (const std::string sub : {"", "unattended/"})
    for (const auto& e : std::filesystem::directory_iterator(kSamples + "/" + sub))
      if (e.is_regular_file() && is_program_name(e.path()))
        EXPECT_TRUE(listed.count(sub + e.path().filename().string()))
            << e.path() << " is a sample job without a set to run it with";

  for (const SampleJob& j : kJobs) {
    SCOPED_TRACE(j.program);
    const std::string program = j.program;
    const std::string expected_alarm = named_alarm(first_comment(read_file(program)));
    std::filesystem::remove("zorvek.log");
    // X50: cut and show the result without a display, on the stock of the settings.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 " ZORVEK_EXE " " +
                                std::string(j.settings) + " " + j.tools + " " + j.controller + " " + j.machine + " " +
                                program + " -X50 > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string out = read_file("out.txt"), log = read_file("zorvek.log");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << read_file("err.txt");
    if (expected_alarm.empty()) {
      EXPECT_NE(out.find("Result: finished without alarm"), std::string::npos) << out << log;
      // X5: the same on the stock fitted to the program with the set's WORK MARGIN, which lies
      // around the cuts and below the rapids.
      const std::string fitted = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 " ZORVEK_EXE " " +
                                 std::string(j.settings) + " " + j.tools + " " + j.controller + " " + j.machine + " " +
                                 program + " -X5 > out.txt 2> err.txt";
      const int fitted_status = std::system(fitted.c_str());
      const std::string fitted_out = read_file("out.txt");
      ASSERT_TRUE(WIFEXITED(fitted_status) && WEXITSTATUS(fitted_status) == 0) << fitted_out << read_file("err.txt");
      EXPECT_NE(fitted_out.find("Result: finished without alarm"), std::string::npos)
          << "on the fitted stock: " << fitted_out << read_file("zorvek.log");
    } else {
      EXPECT_EQ(out.find("Result: finished without alarm"), std::string::npos) << out;
      EXPECT_NE(log.find(expected_alarm), std::string::npos) << log;
    }
  }
}

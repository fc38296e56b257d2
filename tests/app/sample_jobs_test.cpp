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

namespace sample_jobs_test {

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
      if (e.is_regular_file() && is_program_name(e.path())) {
        EXPECT_TRUE(listed.count(sub + e.path().filename().string()))
            << e.path() << " is a sample job without a set to run it with";
      }

  for (const SampleJob& j : kJobs) {
    SCOPED_TRACE(j.program);
    const std::string program = j.program;
    const std::string expected_alarm = named_alarm(first_comment(read_file(program)));
    std::filesystem::remove("zorvek.log");
    // X50: cut and show the result without a display, on the stock of the settings.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 '" ZORVEK_EXE "' " +
                                std::string(j.settings) + " " + j.tools + " " + j.controller + " " + j.machine + " " +
                                program + " -X50 > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string out = read_file("out.txt"), log = read_file("zorvek.log");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << read_file("err.txt");
    if (expected_alarm.empty()) {
      EXPECT_NE(out.find("Result: finished without alarm"), std::string::npos) << out << log;
      // X5: the same on the stock fitted to the program with the set's WORK MARGIN, which lies
      // around the cuts and below the rapids.
      const std::string fitted = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 '" ZORVEK_EXE "' " +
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

// Every sample controller's reference points lie where a return to them (G28, G30) keeps every tool
// of the sample tool tables above the stock of the sample settings and the spindle inside the
// machine's stroke: each tool in turn, after a rapid down to 50 mm above program zero, returns to
// the second reference point and then to the first, incrementally on Z alone as programs do before
// a tool change.
TEST(SampleJobs, ReturnsToTheReferencePointsClearTheStockWithEveryTool) {
  SampleFolder folder;
  struct Set {
    const char* settings;
    const char* controller;
    const char* machine;
  };
  const Set sets[] = {
      {"zorvek.ini", "hanuc.ctl", "oguma.mtl"},
      {"zorvek.ini", "mazak.ctl", "oguma.mtl"},
      {"zorvek.ini", "osp.ctl", "oguma.mtl"},
      {"zorvek.ini", "siemens.ctl", "oguma.mtl"},
      {"unattended/mill3.ini", "unattended/mill3_vice.ctl", "oguma.mtl"},
      {"unattended/mill5.ini", "unattended/mill3.ctl", "table_5axis.mtl"},
  };
  for (const char* tools : {"atc.ttl", "unattended/mill3.ttl"}) {
    // The table's tool numbers: the MAGAZINE lines.
    std::string program;
    std::istringstream table(read_file(tools));
    int tool_count = 0;
    for (std::string line; std::getline(table, line);) {
      if (line.rfind("MAGAZINE", 0) != 0) continue;
      const std::string number = std::to_string(std::stoi(line.substr(8)));
      program += "T" + number + " M6\nG90 G54 G0 X10. Y10. S3000 M3\nG43 H1 Z50.\nG91 G30 Z0.\nG28 Z0.\nG90\n";
      ++tool_count;
    }
    ASSERT_GE(tool_count, 4) << tools;
    std::ofstream("returns.nc", std::ios::binary) << program << "M30\n";
    for (const Set& set : sets) {
      SCOPED_TRACE(std::string(tools) + " with " + set.controller);
      const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 '" ZORVEK_EXE "' " +
                                  std::string(set.settings) + " " + tools + " " + set.controller + " " + set.machine +
                                  " returns.nc -X50 > out.txt 2> err.txt";
      std::filesystem::remove("zorvek.log");
      const int status = std::system(command.c_str());
      const std::string out = read_file("out.txt");
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << read_file("err.txt");
      EXPECT_NE(out.find("Result: finished without alarm"), std::string::npos) << out << read_file("zorvek.log");
    }
  }
}

namespace {

// A 2 mm deep slot across the sample stock with the tool in the spindle, no tool change and no
// length offset: the tool tip goes where the program says on every machine.
const char* const kSlotAcross =
    "%\nO0001 (A 2 MM DEEP SLOT ACROSS THE SAMPLE STOCK, TOOL IN THE SPINDLE)\n"
    "N10 G90 G17 G54 G0 X-20. Y30. Z50.\nN20 G1 Z-2. F200.\nN30 X120.\nN40 G0 Z50.\nN50 M30\n%\n";

std::string summary_line(const std::string& out, const std::string& key) {
  const size_t at = out.find(key);
  return at == std::string::npos ? "(no " + key + ")" : out.substr(at, out.find('\n', at) - at);
}

// Runs zorvek without a display in the working folder; standard output, or the failure.
std::string run_unattended(const std::string& args) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 '" ZORVEK_EXE "' " +
                              args + " > out.txt 2> err.txt";
  std::filesystem::remove("zorvek.log");
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(exit " + std::to_string(status) + ") " + read_file("err.txt");
  return read_file("out.txt");
}

}  // namespace

// Every bundled machine file runs the sample job with the sample set (zorvek.ini, atc.ttl,
// hanuc.ctl) as the 3-axis machine does: clean, with the same removed volume, and the slot of a
// program without tool change or length offset comes out the same on every machine. The trunnion's
// changer loads at M6 the tool called before (ATC TYPE WAIT2), which the sample job does not
// write: its job is job_5axis.nc with its own set (above), and it cuts the slot.
TEST(SampleMachines, EveryBundledMachineCutsTheSampleJobAsTheThreeAxisOneDoes) {
  SampleFolder folder;
  struct Machine {
    const char* file;
    bool runs_the_sample_job;
  };
  const Machine machines[] = {
      {"oguma.mtl", true}, {"head_5axis.mtl", true}, {"mix_5axis.mtl", true}, {"table_5axis.mtl", false}};
  std::set<std::string> listed;
  for (const Machine& m : machines) listed.insert(m.file);
  for (const auto& e : std::filesystem::directory_iterator(kSamples)) {
    if (e.is_regular_file() && e.path().extension() == ".mtl") {
      EXPECT_TRUE(listed.count(e.path().filename().string())) << e.path() << " is a sample machine the test does not run";
    }
  }
  std::ofstream("slot.nc", std::ios::binary) << kSlotAcross;
  const std::string set = "zorvek.ini atc.ttl hanuc.ctl ";
  const std::string volume = "Removed volume (";
  const std::string job_on_oguma =
      run_unattended(set + "oguma.mtl job_default.nc -X50 \"-D(50,30,-200,-50,-30,-230)\"");
  const std::string slot_on_oguma = run_unattended(set + "oguma.mtl slot.nc -X50 \"-D(50,30,-200,-50,-30,-400)\"");
  ASSERT_EQ(summary_line(job_on_oguma, "Result: "), "Result: finished without alarm") << job_on_oguma;
  // 100 x 60 faced 0.5 deep and more: the 3-axis machine's figure is the one to meet.
  ASSERT_NE(job_on_oguma.find("Removed volume (mm3, negative when material was removed): -9"), std::string::npos)
      << job_on_oguma;
  // The D10 slot 2 mm deep across the 90 mm the stock holds of it.
  ASSERT_EQ(summary_line(slot_on_oguma, volume), "Removed volume (mm3, negative when material was removed): -1800.000")
      << slot_on_oguma;
  for (const Machine& m : machines) {
    SCOPED_TRACE(m.file);
    if (m.runs_the_sample_job) {
      const std::string out = run_unattended(set + m.file + " job_default.nc -X50 \"-D(50,30,-200,-50,-30,-230)\"");
      EXPECT_EQ(summary_line(out, "Result: "), "Result: finished without alarm") << out << read_file("zorvek.log");
      EXPECT_EQ(summary_line(out, volume), summary_line(job_on_oguma, volume)) << out;
      EXPECT_EQ(out.find("TOOL BASE POINT"), std::string::npos) << out;
    }
    const std::string slot = run_unattended(set + m.file + " slot.nc -X50 \"-D(50,30,-200,-50,-30,-400)\"");
    EXPECT_EQ(summary_line(slot, "Result: "), "Result: finished without alarm") << slot << read_file("zorvek.log");
    EXPECT_EQ(summary_line(slot, volume), summary_line(slot_on_oguma, volume)) << slot;
  }
}

// Settings that leave TOOL BASE POINT empty let the machine's rotary type choose it: ARBOR-TOP on a
// HEAD machine, where programmed points are the holder's top. A program written for the tool tip
// then cuts a tool length deeper; the run says which base point it took, in the summary and the
// log, and a 3-axis machine (BOTTOM) says nothing.
TEST(SampleMachines, AHeadMachineSaysWhenItTookTheArborTopForAnEmptyBasePoint) {
  SampleFolder folder;
  std::string ini = read_file("zorvek.ini");
  const size_t at = ini.find("TOOL BASE POINT=BOTTOM");
  ASSERT_NE(at, std::string::npos);
  ini.replace(at, 22, "TOOL BASE POINT=");
  std::ofstream("empty_base.ini", std::ios::binary) << ini;
  std::ofstream("slot.nc", std::ios::binary) << kSlotAcross;
  const std::string note = "TOOL BASE POINT not set: ARBOR-TOP taken for the HEAD machine";
  const std::string head =
      run_unattended("empty_base.ini atc.ttl hanuc.ctl head_5axis.mtl slot.nc -X50 \"-D(50,30,-200,-50,-30,-400)\"");
  EXPECT_NE(head.find(note), std::string::npos) << head;
  EXPECT_NE(read_file("zorvek.log").find(note), std::string::npos) << read_file("zorvek.log");
  // The note tells the truth: the tip went a tool length below the slot.
  EXPECT_NE(summary_line(head, "Removed volume ("), "Removed volume (mm3, negative when material was removed): -1800.000")
      << head;
  const std::string oguma =
      run_unattended("empty_base.ini atc.ttl hanuc.ctl oguma.mtl slot.nc -X50 \"-D(50,30,-200,-50,-30,-400)\"");
  EXPECT_EQ(summary_line(oguma, "Result: "), "Result: finished without alarm") << oguma;
  EXPECT_EQ(oguma.find("TOOL BASE POINT"), std::string::npos) << oguma;
}

}  // namespace sample_jobs_test

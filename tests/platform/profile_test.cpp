/*
 * Checks the INI profile functions against real files in a scratch folder, then briefly checks the
 * window placement calls. A test writes exact bytes, works on them, and compares single values or
 * the whole text that results. There are two routes to the same data: loading into a PlatProfile
 * and using it in memory, or the functions that take a path and read or rewrite the file in one
 * call. Loading gives 1 on success and tells a missing file (-1) from one that cannot be read
 * (-2).
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/platform.h"
#include "platform/profile.h"
#include "platform/window_placement.h"

namespace profile_test {

namespace {

// Each test gets a fresh folder and platform state. The path in file_ is only a name until write()
// or a profile write creates the file, which the missing-file test relies on.
class ProfileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_reset();
    std::random_device rd;
    // Two random draws in the name keep test processes running at the same time out of each
    // other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("zorvek_profile_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "test.ini").string();
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void write(const std::string& text) {
    // Binary mode keeps CR, LF and NUL bytes as given; the stream closes on return, so the text is
    // in the file before a profile call opens it.
    std::ofstream out(file_, std::ios::binary);
    out << text;
  }
  std::string read() {
    std::string text;
    plat_read_file(file_, text);
    return text;
  }
  std::filesystem::path dir_;
  std::string file_;
};

// Holds the awkward shapes on purpose: blanks around "=", a quoted value, an empty value, a number
// with a tail, and a second [define] that repeats UNDO and adds LATE.
const char* kSample =
    "; settings of cell 3\n"
    "[Define]\n"
    "UNDO = 3 \n"
    "; the pitch in mm\n"
    "PITCH(WORK)=0.5\n"
    "EXEC = \"%1 -n\"\n"
    "\n"
    "[Save]\n"
    "X=-20\n"
    "Y=12abc\n"
    "EMPTY=\n"
    "\n"
    "[define]\n"
    "UNDO=9\n"
    "LATE=1\n";

TEST_F(ProfileFile, ReadsKeysWithoutRegardToCase) {
  write(kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // Sections that differ only in case act as one, and the first match wins: UNDO gives 3, not 9,
  // while LATE is still found in the second block. Quotes around a value are dropped, and an empty
  // value is returned as empty, not as the default.
  const Case cases[] = {
      {"Define", "UNDO", "3"},         {"DEFINE", "undo", "3"},          {"Define", "pitch(work)", "0.5"},
      {"Define", "EXEC", "%1 -n"},     {"Save", "EMPTY", ""},            {"Save", "MISSING", "dflt"},
      {"Nowhere", "UNDO", "dflt"},     {"Define", "LATE", "1"},          {"Define", "; the pitch in mm", "dflt"},
  };
  PlatProfile profile;
  ASSERT_EQ(plat_profile_load(file_, profile), 1);
  for (const Case& c : cases)
    EXPECT_EQ(plat_profile_get_string(profile, c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
  EXPECT_EQ(plat_profile_get_int(profile, "save", "x", 5), -20);
  // The leading digits count and the tail is ignored, so "12abc" gives 12. An empty value gives 0;
  // the default 5 is only for a missing key.
  EXPECT_EQ(plat_profile_get_int(profile, "Save", "Y", 5), 12);
  EXPECT_EQ(plat_profile_get_int(profile, "Save", "EMPTY", 5), 0);
  EXPECT_EQ(plat_profile_get_int(profile, "Save", "NONE", 5), 5);
  EXPECT_EQ(plat_profile_has_key(profile, "Save", "EMPTY"), 1);
  EXPECT_EQ(plat_profile_read_string(file_, "Define", "UNDO", ""), "3");
  EXPECT_EQ(plat_profile_read_int(file_, "Define", "UNDO", 0), 3);
}

TEST_F(ProfileFile, KeysAreFoundAfterLinesWereAddedBeforeThem) {
  // [A] BC and [AB] C both join to "ABC", so a look-up that ran section and key together would mix
  // them up. ORPHAN stands before any section and must not be found under an empty section name.
  write("ORPHAN=0\n" + std::string(kSample) + "[A]\nBC=1\n[AB]\nC=2\n");
  PlatProfile profile;
  ASSERT_EQ(plat_profile_load(file_, profile), 1);
  // Each added key moves the lines below it; every later look-up and rewrite must still land on
  // the key's own line.
  plat_profile_set_string(profile, "Define", "ADDED", "a");
  plat_profile_set_string(profile, "Save", "X", "-21");
  plat_profile_set_string(profile, "save", "ADDED", "b");
  // LATE exists only in the second [define], so it must be changed there instead of being added to
  // the first block.
  plat_profile_set_string(profile, "DEFINE", "late", "2");
  plat_profile_set_string(profile, "New", "K", "c");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Define", "UNDO", "3"},    {"Define", "ADDED", "a"}, {"Save", "X", "-21"}, {"Save", "Y", "12abc"},
      {"Save", "ADDED", "b"},     {"Define", "LATE", "2"},  {"New", "k", "c"},    {"A", "BC", "1"},
      {"AB", "C", "2"},           {"A", "C", "dflt"},       {"AB", "BC", "dflt"}, {"", "ORPHAN", "dflt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat_profile_get_string(profile, c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
  const std::string text = plat_profile_text(profile);
  EXPECT_NE(text.find("[define]\nUNDO=9\nLATE=2\n"), std::string::npos) << text;
  // A new key goes right after the section's last key, before the blank line that parts it from
  // the next section.
  EXPECT_NE(text.find("[Save]\nX=-21\nY=12abc\nEMPTY=\nADDED=b\n"), std::string::npos) << text;
}

TEST_F(ProfileFile, WriteKeepsEveryOtherLine) {
  write(kSample);
  ASSERT_EQ(plat_profile_write_string(file_, "define", "pitch(work)", "1.25"), 1);
  ASSERT_EQ(plat_profile_write_string(file_, "Save", "NEWKEY", "7"), 1);
  ASSERT_EQ(plat_profile_write_string(file_, "Fresh", "A", "b"), 1);
  // Only the value after "=" changes: the key keeps the file's spelling although it was asked for
  // in lower case, and the blanks in "UNDO = 3 " stay. A new section goes at the end behind a
  // blank line.
  const std::string expected =
      "; settings of cell 3\n"
      "[Define]\n"
      "UNDO = 3 \n"
      "; the pitch in mm\n"
      "PITCH(WORK)=1.25\n"
      "EXEC = \"%1 -n\"\n"
      "\n"
      "[Save]\n"
      "X=-20\n"
      "Y=12abc\n"
      "EMPTY=\n"
      "NEWKEY=7\n"
      "\n"
      "[define]\n"
      "UNDO=9\n"
      "LATE=1\n"
      "\n"
      "[Fresh]\n"
      "A=b\n";
  EXPECT_EQ(read(), expected);
}

TEST_F(ProfileFile, KeepsWindowsLineEndsAndAMissingFinalLineEnd) {
  write("[A]\r\nK=1\r\nL=2");
  ASSERT_EQ(plat_profile_write_string(file_, "A", "K", "5"), 1);
  EXPECT_EQ(read(), "[A]\r\nK=5\r\nL=2");
  EXPECT_EQ(plat_profile_read_string(file_, "A", "L", ""), "2");
}

// CR-only line ends are line ends (kept on write), and a NUL byte is passed over, not the end of
// its line's text.
TEST_F(ProfileFile, CrOnlyLinesAndNulBytes) {
  write("[A]\rK=1\rL=2\r");
  EXPECT_EQ(plat_profile_read_string(file_, "A", "L", ""), "2");
  ASSERT_EQ(plat_profile_write_string(file_, "A", "K", "5"), 1);
  EXPECT_EQ(read(), "[A]\rK=5\rL=2\r");
  // The NUL is added as a separate char because a string built from a plain literal would end
  // there, and "\0" directly before "2" would be read as one octal escape.
  write(std::string("[A]\nK=1") + '\0' + "2\nL=3\n");
  EXPECT_EQ(plat_profile_read_string(file_, "A", "K", ""), "12");
  EXPECT_EQ(plat_profile_read_string(file_, "A", "L", ""), "3");
}

TEST_F(ProfileFile, ByteOrderMarkIsNoPartOfTheFirstSection) {
  write("\xEF\xBB\xBF[A]\nK=1\n");
  EXPECT_EQ(plat_profile_read_string(file_, "A", "K", ""), "1");
  ASSERT_EQ(plat_profile_write_string(file_, "A", "K", "2"), 1);
  EXPECT_EQ(read(), "\xEF\xBB\xBF[A]\nK=2\n");
}

TEST_F(ProfileFile, MissingFileIsCreated) {
  PlatProfile profile;
  EXPECT_EQ(plat_profile_load(file_, profile), -1);
  // After a failed load the profile can still be asked and answers with the default.
  EXPECT_EQ(plat_profile_get_string(profile, "S", "K", "d"), "d");
  ASSERT_EQ(plat_profile_write_string(file_, "S", "K", "v"), 1);
  // With no text before it, the new section gets no blank line in front.
  EXPECT_EQ(read(), "[S]\nK=v\n");
}

TEST_F(ProfileFile, FailedWriteKeepsTheOriginal) {
  write("[S]\nK=1\n");
  // A folder in place of the temporary file's target makes the rename impossible.
  std::filesystem::path folder = dir_ / "sub.ini";
  // The inner folder keeps sub.ini from being empty, so neither a rename nor a plain remove can
  // clear it away.
  std::filesystem::create_directories(folder / "inner");
  EXPECT_LT(plat_profile_write_string(folder.string(), "S", "K", "2"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "inner"));
  EXPECT_EQ(read(), "[S]\nK=1\n");
}

// A settings file that exists but cannot be read must not be replaced by one holding only the
// keys being written (the rest of the user's settings would be lost).
TEST_F(ProfileFile, UnreadableFileIsNeverReplaced) {
  write("[S]\nK=1\nOTHER=keep\n");
  namespace fs = std::filesystem;
  fs::permissions(file_, fs::perms::none);
  // A user such as root can read the file despite its permissions; the test then proves nothing
  // and is skipped.
  std::ifstream probe(file_);
  if (probe.good()) {
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    GTEST_SKIP() << "file permissions are not enforced for this user";
  }
  PlatProfile profile;
  EXPECT_EQ(plat_profile_load(file_, profile), -2);
  EXPECT_LT(plat_profile_write_string(file_, "S", "K", "2"), 0);
  // Access is given back first, since read() needs it to show that the content is unchanged.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read(), "[S]\nK=1\nOTHER=keep\n");
}

TEST(WindowPlacement, NoProviderMeansNoWindow) {
  PlatWindowPlacement placement{};
  int dummy = 0;
  // The address of dummy serves only as a non-null handle; no real window is behind it.
  EXPECT_LT(plat_get_window_placement(&dummy, placement), 1);
  EXPECT_EQ(plat_monitor_count(), 1);
}

}  // namespace

}  // namespace profile_test

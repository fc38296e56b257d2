#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"

namespace platform_test {

namespace fs = std::filesystem;

namespace {

// A folder of its own for one test, removed with it.
struct ScratchDir {
  fs::path path;
  explicit ScratchDir(const char* name)
      : path(fs::temp_directory_path() / ("zorvek_platform_" + std::string(name) + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

}  // namespace

TEST(Platform, PathPartsAcceptBothSeparators) {
  EXPECT_EQ(plat_normalize_path("a\\b/c.TXT"), "a/b/c.TXT");
  EXPECT_EQ(plat_path_folder("C:\\tools\\atc.ttl"), "C:/tools/");
  EXPECT_EQ(plat_path_name("C:\\tools\\atc.ttl"), "atc.ttl");
  EXPECT_EQ(plat_path_extension_upper("dir.x/atc.ttl"), "TTL");
  EXPECT_EQ(plat_path_extension_upper("dir.x/noext"), "");
  EXPECT_EQ(plat_path_folder("plain"), "");
}

TEST(Platform, CaseInsensitiveFallbackFindsFileAndFolder) {
  const ScratchDir scratch("case");
  const fs::path& dir = scratch.path;
  fs::create_directories(dir / "Sub");
  std::ofstream(dir / "Sub" / "Atc.TTL") << "x";
  std::string asked = (dir / "sub" / "ATC.ttl").string();
  EXPECT_EQ(plat_resolve_path(asked), (dir / "Sub" / "Atc.TTL").string());
  FILE* f = app_open_file(asked, "r");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(app_open_file((dir / "missing.ttl").string(), "r"), nullptr);
  EXPECT_GT(plat_file_time(asked), 0);
  EXPECT_EQ(plat_file_size(asked), 1);
  EXPECT_EQ(plat_file_size((dir / "missing").string()), -1);
}

TEST(Platform, AtomicWriteReplacesWholeFileAndKeepsOriginalOnFailure) {
  const ScratchDir scratch("atomic");
  const fs::path& dir = scratch.path;
  std::string path = (dir / "f.ini").string();
  ASSERT_EQ(plat_write_file_atomic(path, "first\n"), 1);
  ASSERT_EQ(plat_write_file_atomic(path, "second\n"), 1);
  std::string text;
  ASSERT_EQ(plat_read_file(path, text), 1);
  EXPECT_EQ(text, "second\n");
  // A text of several MiB and a part (written in pieces) arrives whole and in order.
  std::string large(3 * (1 << 20) + 12345, '\0');
  for (size_t k = 0; k < large.size(); ++k) large[k] = static_cast<char>((k * 2654435761u) >> 13);
  ASSERT_EQ(plat_write_file_atomic(path, large), 1);
  ASSERT_EQ(plat_read_file(path, text), 1);
  EXPECT_TRUE(text == large);
  // A target inside a missing folder fails and reports it.
  EXPECT_LT(plat_write_file_atomic((dir / "nope" / "f.ini").string(), "x"), 0);
  int leftovers = 0;
  for (auto& e : fs::directory_iterator(dir)) leftovers += e.path().filename() != "f.ini";
  EXPECT_EQ(leftovers, 0);
}

TEST(Platform, MessagesPickLanguageAndReachHandler) {
  plat_reset();
  static std::string seen;
  plat_set_message_handler([](int, const std::string& caption, const std::string& text) { seen = caption + "|" + text; });
  ui_english = 1;
  plat_show_message(PLAT_MESSAGE_ERROR, "Cap", "見出し", "Text", "本文");
  EXPECT_EQ(seen, "Cap|Text");
  ui_english = 0;
  plat_show_message(PLAT_MESSAGE_ERROR, "Cap", "見出し", "Text", "本文");
  EXPECT_EQ(seen, "見出し|本文");
  EXPECT_EQ(plat_message_count(), 2);
  plat_reset();
}

TEST(Platform, ReadersOpenOnlyPlainFiles) {
  // A definition file may name anything; a folder, a device or a pipe must be refused at once
  // instead of leaving a reader waiting for data or reading endless zero bytes.
  const ScratchDir scratch("plain");
  const fs::path& dir = scratch.path;
  const std::string plain = (dir / "plain.txt").string();
  std::ofstream(plain) << "text\n";
  const std::string pipe = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string path;
    bool opens;
  };
  const Case cases[] = {{plain, true}, {dir.string(), false}, {"/dev/zero", false}, {pipe, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(plat_is_plain_file(c.path), c.opens);
    FILE* f = app_open_file(c.path, "r");
    EXPECT_EQ(f != nullptr, c.opens);
    if (f != nullptr) std::fclose(f);
    std::string text;
    EXPECT_EQ(plat_read_file(c.path, text), c.opens ? 1 : -1);
  }
  fs::remove_all(dir);
}

// Text lines end at LF, CR LF or a CR alone, each given back with one LF; NUL bytes are passed
// over; a line longer than the buffer comes in pieces, and the rest of a cut line is skipped to its
// end whatever its line end.
TEST(Platform, TextLinesEndAtEveryLineEnd) {
  ScratchDir dir("text_lines");
  const std::string path = (dir.path / "t.txt").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string("a\rb\r\nc\nd") + '\0' + "e\r\r0123456789ABC\rrest\nx\rlast";
  }
  FILE* f = app_open_file(path, "r");
  ASSERT_NE(f, nullptr);
  char line[8];
  std::vector<std::string> got;
  while (app_read_text_line(line, sizeof line, f) != nullptr) {
    got.emplace_back(line);
    if (got.back() == "0123456") app_skip_rest_of_line(f);
  }
  std::fclose(f);
  EXPECT_EQ(got, (std::vector<std::string>{"a\n", "b\n", "c\n", "de\n", "\n", "0123456", "rest\n", "x\n", "last"}));
}

}  // namespace platform_test

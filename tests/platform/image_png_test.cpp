// The PNG writer's failures: nothing is left behind and an existing file is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/image_png.h"

namespace image_png_test {

namespace fs = std::filesystem;

TEST(ImagePng, FailuresLeaveNoFileAndReportAnError)
{
  const fs::path dir = fs::temp_directory_path() / ("zorvek_png_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<uint8_t> pixels(16 * 4, 0x80);  // 5 x 4, stride 16

  // Bad arguments: a stride shorter than a row, no pixels, an empty side.
  EXPECT_EQ(image_write_png((dir / "a.png").c_str(), pixels.data(), 14, 5, 4), IMAGE_BAD_ARGUMENT);
  EXPECT_EQ(image_write_png((dir / "a.png").c_str(), nullptr, 16, 5, 4), IMAGE_BAD_ARGUMENT);
  EXPECT_EQ(image_write_png((dir / "a.png").c_str(), pixels.data(), 16, 0, 4), IMAGE_BAD_ARGUMENT);
  // A folder that does not exist.
  EXPECT_EQ(image_write_png((dir / "no" / "a.png").c_str(), pixels.data(), 16, 5, 4), IMAGE_CANNOT_CREATE);
  // The name is a folder: the finished image cannot be put there and its temporary file goes.
  fs::create_directories(dir / "taken.png");
  EXPECT_EQ(image_write_png((dir / "taken.png").c_str(), pixels.data(), 16, 5, 4), IMAGE_RENAME_FAILED);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);

  // Success replaces an existing file whole.
  { std::ofstream(dir / "old.png") << "old"; }
  EXPECT_EQ(image_write_png((dir / "old.png").c_str(), pixels.data(), 16, 5, 4), IMAGE_OK);
  std::ifstream in(dir / "old.png", std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  fs::remove_all(dir);
}

}  // namespace image_png_test

// Helpers of the windowed application's tests: a scratch copy of the samples as working folder,
// and a message sink that records instead of showing boxes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Makes a fresh folder holding a copy of samples/ and makes it the working folder; the previous
// working folder comes back and the copy is removed when the object ends.
class SampleFolder {
 public:
  SampleFolder();
  ~SampleFolder();
  const std::filesystem::path& path() const { return path_; }
  std::string read(const std::string& name) const;
  // Sets SKIP VIEW in the copy's settings files: a real cut in the window redraws every steps-th
  // step (and at each move's end). A test that looks at the frames after a run or at a hold, not at
  // each step, takes a larger count: a frame of the software rasteriser under the sanitizers costs
  // far more than the step it shows.
  void draw_every(int steps) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The text as one word of a shell command (single-quoted), whatever blanks or quotes it holds: a
// checkout's path, and with it the samples folder's, may have a blank in it.
std::string shell_word(const std::string& text);

// Recorded messages (caption and text) since the last clear.
extern std::vector<std::string> recorded_messages;
void record_messages();

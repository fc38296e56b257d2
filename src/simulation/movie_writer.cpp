// The movie of a run (see movie_writer.h).
#include "simulation/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "machine/kinematics.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "run/command_line_flags.h"
#include "run/movie_state.h"
#include "simulation/movie_codec_library.h"
#include "simulation/worker_state.h"

// Records a run as an AVI file: it chooses the file name, sets up encoder and muxer, takes a
// picture through the capture hook when a trigger fires, converts it and writes the encoded
// packets. avi_open_for_run leads through avi_open to avi_open_file, avi_write_frame ends in
// avi_add_frame, and avi_close completes the movie. They share one file-level movie and its open
// flag, so a second open is refused until the first is closed. Data goes to a temporary file that
// takes the final name once closing has succeeded.
MovieCaptureHook movie_capture_hook = nullptr;
MovieViewSizeHook movie_view_size_hook = nullptr;

namespace {

// Owns the FFmpeg objects until free_movie; the stream belongs to format and is not freed on its
// own. The captured size can be smaller than the encoder's size, which is rounded up to multiples
// of four.
struct Movie {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;       // the converted, padded frame handed to the encoder
  AVPacket* packet = nullptr;
  int32_t width = 0, height = 0;  // the captured size
  int64_t stride = 0;             // bytes of one captured row
  std::vector<uint8_t> capture;   // one captured frame
  int32_t frames = 0;
  int32_t raw = 0;                // 1: rawvideo BGR24 instead of Video 1
  std::string path, temp_path;
};
Movie movie;
// Becomes true after the header is written, so an open movie has all its FFmpeg objects set.
bool movie_open = false;
// FFmpeg's calls, set when the first movie is opened.
const MovieCodecLibrary* ff = nullptr;

// Trigger memory: the values at the last frame.
int32_t last_tool = -9999, last_line = -9999;
double last_axis[3] = {-9999.0, -9999.0, -9999.0};

// Values that differ from the real ones make the next avi_write_frame see a change of tool, axis
// and line, so any one enabled trigger gives a frame.
void forget_triggers()
{
  last_tool = last_line = -9999;
  last_axis[0] = last_axis[1] = last_axis[2] = -9999.0;
}

// Also works on a half-built movie, as each pointer is tested. The I/O context is closed first
// because avformat_free_context does not close it. The reset wipes the paths, so callers that
// still need them copy them before.
void free_movie()
{
  if (movie.codec) ff->avcodec_free_context(&movie.codec);
  if (movie.frame) ff->av_frame_free(&movie.frame);
  if (movie.packet) ff->av_packet_free(&movie.packet);
  if (movie.format) {
    if (movie.format->pb) ff->avio_closep(&movie.format->pb);
    ff->avformat_free_context(movie.format);
    movie.format = nullptr;
  }
  movie = Movie{};
  movie_open = false;
}

// Sends frame (nullptr: flush) and writes every packet the encoder gives back. 1 or 0.
int encode(AVFrame* frame)
{
  if (ff->avcodec_send_frame(movie.codec, frame) < 0) return 0;
  for (;;) {
    const int r = ff->avcodec_receive_packet(movie.codec, movie.packet);
    // EAGAIN means the encoder wants another frame, EOF that a flush is complete; both are the
    // normal end of the loop.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 1;
    if (r < 0) return 0;
    // The encoder counts in units of 1/rate, but writing the header may have given the stream
    // another time base.
    ff->av_packet_rescale_ts(movie.packet, movie.codec->time_base, movie.stream->time_base);
    movie.packet->stream_index = movie.stream->index;
    movie.packet->flags |= AV_PKT_FLAG_KEY;
    if (ff->av_interleaved_write_frame(movie.format, movie.packet) < 0) return 0;
  }
}

// Converts the captured frame (bottom-up BGR24) into the encoder's frame (top-down), repeating the
// last column and row into the padding.
void convert(const uint8_t* src, int64_t src_stride)
{
  AVFrame* f = movie.frame;
  const int32_t w = movie.width, h = movie.height;
  for (int32_t y = 0; y < f->height; ++y) {
    const int32_t sy = y < h ? y : h - 1;  // row from the top
    // Flips the picture and clamps to the last row: with h = 6 and a frame height of 8, y = 0
    // reads buffer row 5, y = 5 reads row 0, and the padding rows 6 and 7 read row 0 again.
    const uint8_t* in = src + static_cast<int64_t>(h - 1 - sy) * src_stride;
    uint8_t* out = f->data[0] + static_cast<int64_t>(y) * f->linesize[0];
    if (movie.raw) {
      std::memcpy(out, in, static_cast<size_t>(w) * 3);
      for (int32_t x = w; x < f->width; ++x) std::memcpy(out + x * 3, in + (w - 1) * 3, 3);
      continue;
    }
    auto* px = reinterpret_cast<uint16_t*>(out);
    for (int32_t x = 0; x < f->width; ++x) {
      const uint8_t* p = in + (x < w ? x : w - 1) * 3;
      // Keeps the top five bits of each channel; the bytes come as blue, green, red. Blue 255,
      // green 128, red 0 gives 0 | 16 << 5 | 31 = 543.
      const uint16_t v = static_cast<uint16_t>(((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[0] >> 3));
      px[x] = v;  // little-endian machine: RGB555LE
    }
  }
}

// Cuts after the last separator of either kind; a path without one is returned whole.
std::string file_title(const char* path)
{
  const char* slash = std::strrchr(path, '/');
  const char* back = std::strrchr(path, '\\');
  if (back && (!slash || back > slash)) slash = back;
  return slash ? slash + 1 : path;
}

}  // namespace

int32_t avi_default_file_name(char* buffer, size_t size, int32_t automatic)
{
  if (buffer == nullptr || size == 0) return -1;
  std::string name = "ZORVEK.AVI";
  if (automatic && nc_file_path[0] != 0) {
    std::string title = file_title(nc_file_path);
    // With ".AVI" and the terminator a title of 64 bytes needs 69, which fits the 80-byte buffer
    // of avi_open.
    if (title.size() > 64) title.resize(64);
    // The first dot counts, so "part.v2.nc" becomes "part.AVI".
    const size_t dot = title.find('.');
    if (dot != std::string::npos) name = title.substr(0, dot + 1) + "AVI";
    else if (!title.empty()) name = title + ".AVI";
  }
  if (name.size() + 1 > size) {
    buffer[0] = 0;
    return -1;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 1;
}

int32_t avi_open_file(const char* path, int32_t width, int32_t height, int32_t rate)
{
  if (movie_open) return MOVIE_ALREADY_OPEN;
  if (path == nullptr || path[0] == 0) return MOVIE_CANNOT_CREATE;
  if (width < 1 || height < 1 || width > 8192 || height > 8192) return MOVIE_BAD_SIZE;
  if (rate < 1) rate = 1;
  ff = movie_codec_library();
  if (ff == nullptr) return MOVIE_CANNOT_CREATE;
  movie = Movie{};
  movie.path = path;
  // The temporary file in the target folder; an existing movie of that name stays until close.
  movie.temp_path = movie.path + ".XXXXXX";
  // mkstemp replaces the X characters in place, so temp_path then holds the real name. The
  // descriptor is not needed, as avio_open opens the file again by name.
  const int fd = mkstemp(movie.temp_path.data());
  if (fd < 0) {
    movie = Movie{};
    return MOVIE_CANNOT_CREATE;
  }
  close(fd);
  // Copies the name before free_movie clears it, then removes the temporary file, so a failed open
  // leaves nothing behind.
  auto fail = [](int32_t code) {
    const std::string temp = movie.temp_path;
    free_movie();
    std::remove(temp.c_str());
    return code;
  };

  const AVCodec* codec = ff->avcodec_find_encoder(AV_CODEC_ID_MSVIDEO1);
  movie.raw = codec == nullptr ? 1 : 0;
  if (movie.raw) codec = ff->avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
  if (codec == nullptr) return fail(MOVIE_CANNOT_CREATE);
  if (ff->avformat_alloc_output_context2(&movie.format, nullptr, "avi", movie.temp_path.c_str()) < 0 || !movie.format)
    return fail(MOVIE_CANNOT_CREATE);
  movie.stream = ff->avformat_new_stream(movie.format, nullptr);
  movie.codec = ff->avcodec_alloc_context3(codec);
  movie.frame = ff->av_frame_alloc();
  movie.packet = ff->av_packet_alloc();
  if (!movie.stream || !movie.codec || !movie.frame || !movie.packet) return fail(MOVIE_CANNOT_CREATE);
  movie.width = width;
  movie.height = height;
  // Rows are padded to four bytes: a width of 5 has 15 bytes of pixels and a stride of 16.
  movie.stride = (static_cast<int64_t>(width) * 3 + 3) / 4 * 4;
  AVCodecContext* c = movie.codec;
  // Video 1 codes blocks of 4 by 4 pixels, so 1921 becomes 1924; convert fills the extra columns
  // and rows.
  c->width = (width + 3) / 4 * 4;
  c->height = (height + 3) / 4 * 4;
  c->pix_fmt = movie.raw ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_RGB555LE;
  c->time_base = AVRational{1, rate};
  c->framerate = AVRational{rate, 1};
  c->gop_size = 1;     // every frame a key frame
  c->keyint_min = 1;
  // Must be set before avcodec_open2, which is where the encoder reads its flags.
  if (movie.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (ff->avcodec_open2(c, codec, nullptr) < 0) return fail(MOVIE_CANNOT_CREATE);
  if (ff->avcodec_parameters_from_context(movie.stream->codecpar, c) < 0) return fail(MOVIE_CANNOT_CREATE);
  movie.stream->time_base = c->time_base;
  movie.stream->avg_frame_rate = c->framerate;
  movie.stream->r_frame_rate = c->framerate;
  movie.frame->format = c->pix_fmt;
  movie.frame->width = c->width;
  movie.frame->height = c->height;
  if (ff->av_frame_get_buffer(movie.frame, 0) < 0) return fail(MOVIE_CANNOT_CREATE);
  if (ff->avio_open(&movie.format->pb, movie.temp_path.c_str(), AVIO_FLAG_WRITE) < 0) return fail(MOVIE_CANNOT_CREATE);
  if (ff->avformat_write_header(movie.format, nullptr) < 0) return fail(MOVIE_CANNOT_CREATE);
  movie.capture.assign(static_cast<size_t>(movie.stride * height), 0);
  movie_open = true;
  forget_triggers();
  return MOVIE_OK;
}

int32_t avi_open(int32_t width, int32_t height)
{
  if (movie_recording <= 0 || silent_mode) return 0;
  const std::string& folder = !movie_folder.empty() ? movie_folder : nc_folder_setting;
  char name[80];
  avi_default_file_name(name, sizeof name, movie_auto_name);
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  // Triggers on every line or every call yield many frames, played at 5 per second; tool and axis
  // changes alone play at 1 per second.
  const int32_t rate = (movie_frame_triggers[2] || movie_frame_triggers[3]) ? 5 : 1;
  return avi_open_file(path.c_str(), width, height, rate);
}

int32_t avi_open_for_run()
{
  if (movie_recording <= 0 || silent_mode) return 0;
  int32_t w = 0, h = 0;
  if (movie_view_size_hook == nullptr || movie_view_size_hook(&w, &h) != 1) return MOVIE_NO_CAPTURE;
  return avi_open(w, h);
}

int32_t avi_add_frame(const uint8_t* buffer, int64_t stride)
{
  if (!movie_open) return MOVIE_NOT_OPEN;
  if (buffer == nullptr || stride < static_cast<int64_t>(movie.width) * 3) return MOVIE_WRITE_FAILED;
  // The encoder may still hold a reference to the last frame's data; this gives the frame its own
  // buffer before convert overwrites it.
  if (ff->av_frame_make_writable(movie.frame) < 0) return MOVIE_WRITE_FAILED;
  convert(buffer, stride);
  // The time base is 1/rate, so the frame index is the time stamp; it advances only after a
  // successful write.
  movie.frame->pts = movie.frames;
  movie.frame->pict_type = AV_PICTURE_TYPE_I;
  if (!encode(movie.frame)) return MOVIE_WRITE_FAILED;
  ++movie.frames;
  return MOVIE_OK;
}

// Returns 1 for a written frame, 0 when none is due, else an error code.
int32_t avi_write_frame()
{
  if (!movie_open) return MOVIE_NOT_OPEN;
  // An alarm or an NC error forces a frame for every enabled trigger.
  if (step_cut_state == STEP_ALARM || nc_error_code > 0) forget_triggers();
  if (movie_recording <= 0) return 0;
  bool due = movie_frame_triggers[3] != 0;
  // The remembered value is updated even when its trigger is off, so it follows the run whatever
  // the settings.
  if (current_tool_number != last_tool) {
    if (movie_frame_triggers[0]) due = true;
    last_tool = current_tool_number;
  }
  bool axis_changed = false;
  for (int i = 0; i < 3; ++i)
    if (current_tool_axis[i] != last_axis[i]) axis_changed = true;
  if (axis_changed) {
    if (movie_frame_triggers[1]) due = true;
    for (int i = 0; i < 3; ++i) last_axis[i] = current_tool_axis[i];
  }
  const int32_t line = subprogram_depth > 0 ? subprogram_line_number : nc_line_number;
  if (line != last_line) {
    if (movie_frame_triggers[2]) due = true;
    last_line = line;
  }
  if (!due) return 0;
  if (movie_capture_hook == nullptr ||
      movie_capture_hook(movie.capture.data(), movie.stride, movie.width, movie.height, movie_keep_dialogs) != 1)
    return MOVIE_NO_CAPTURE;
  const int32_t r = avi_add_frame(movie.capture.data(), movie.stride);
  return r == MOVIE_OK ? 1 : r;
}

// The order matters: flushing yields the last packets, the trailer completes the file, and closing
// pushes out buffered data. Later steps run even if an earlier one failed, and one failure
// discards the movie.
int32_t avi_close()
{
  if (!movie_open) return MOVIE_NOT_OPEN;
  int ok = encode(nullptr);
  if (ff->av_write_trailer(movie.format) < 0) ok = 0;
  if (ff->avio_closep(&movie.format->pb) < 0) ok = 0;
  const std::string temp = movie.temp_path, path = movie.path;
  free_movie();
  if (!ok) {
    std::remove(temp.c_str());
    return MOVIE_WRITE_FAILED;
  }
  // The mask can be read only by setting it, so it is put back at once. mkstemp made the file
  // private to its owner; a mask of 022 turns that into the usual 0644.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(temp.c_str(), 0666 & ~mask);
  // Both names are in the same folder, so the rename replaces an existing movie in one step.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return MOVIE_RENAME_FAILED;
  }
  return MOVIE_OK;
}

int32_t avi_is_open() { return movie_open ? 1 : 0; }
int32_t avi_frame_count() { return movie_open ? movie.frames : 0; }
// This is the padded encoder width, which can exceed the captured one by up to three pixels.
int32_t avi_frame_width() { return movie_open ? movie.codec->width : 0; }
int32_t avi_frame_height() { return movie_open ? movie.codec->height : 0; }
const char* avi_codec_name() { return movie_open ? (movie.raw ? "rawvideo" : "msvideo1") : ""; }
const char* avi_file_path() { return movie_open ? movie.path.c_str() : ""; }

// An open movie is completed and kept under its final name, not thrown away; the result of closing
// is dropped.
void avi_reset()
{
  if (movie_open) avi_close();
  forget_triggers();
}

// Loads FFmpeg's libraries for the movie writer (see movie_codec_library.h).
#include "simulation/movie_codec_library.h"

extern "C" {
#include <libavutil/macros.h>
}

#include <dlfcn.h>

#include "platform/shared_library.h"

namespace {

// The run-time names of the libraries whose headers the program was built with.
constexpr const char* kAvutil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kAvcodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

// The libraries stay loaded for the life of the process: frames may be written until exit.
bool load(MovieCodecLibrary& l) {
  // RTLD_NOW resolves the library's function references here, so an unusable library fails at load
  // and not in the middle of a movie; RTLD_LOCAL keeps its names out of the global scope, hence
  // the lookups by handle below.
  void* util = dlopen(kAvutil, RTLD_NOW | RTLD_LOCAL);
  void* codec = dlopen(kAvcodec, RTLD_NOW | RTLD_LOCAL);
  void* format = dlopen(kAvformat, RTLD_NOW | RTLD_LOCAL);
  // Returns before any lookup, so the table keeps its null pointers.
  if (util == nullptr || codec == nullptr || format == nullptr) return false;
  bool ok = true;
  // The &= does not short-circuit: every name is looked up, and one miss is enough to make the
  // result false.
  ok &= plat_library_find(codec, "avcodec_find_encoder", l.avcodec_find_encoder);
  ok &= plat_library_find(codec, "avcodec_alloc_context3", l.avcodec_alloc_context3);
  ok &= plat_library_find(codec, "avcodec_open2", l.avcodec_open2);
  ok &= plat_library_find(codec, "avcodec_parameters_from_context", l.avcodec_parameters_from_context);
  ok &= plat_library_find(codec, "avcodec_send_frame", l.avcodec_send_frame);
  ok &= plat_library_find(codec, "avcodec_receive_packet", l.avcodec_receive_packet);
  ok &= plat_library_find(codec, "avcodec_free_context", l.avcodec_free_context);
  // The packet calls are exported by libavcodec despite their av_ prefix, which the frame calls
  // from libavutil share.
  ok &= plat_library_find(codec, "av_packet_alloc", l.av_packet_alloc);
  ok &= plat_library_find(codec, "av_packet_free", l.av_packet_free);
  ok &= plat_library_find(codec, "av_packet_rescale_ts", l.av_packet_rescale_ts);
  ok &= plat_library_find(format, "avformat_alloc_output_context2", l.avformat_alloc_output_context2);
  ok &= plat_library_find(format, "avformat_new_stream", l.avformat_new_stream);
  ok &= plat_library_find(format, "avformat_write_header", l.avformat_write_header);
  ok &= plat_library_find(format, "avformat_free_context", l.avformat_free_context);
  ok &= plat_library_find(format, "av_interleaved_write_frame", l.av_interleaved_write_frame);
  ok &= plat_library_find(format, "av_write_trailer", l.av_write_trailer);
  ok &= plat_library_find(format, "avio_open", l.avio_open);
  ok &= plat_library_find(format, "avio_closep", l.avio_closep);
  ok &= plat_library_find(util, "av_frame_alloc", l.av_frame_alloc);
  ok &= plat_library_find(util, "av_frame_free", l.av_frame_free);
  ok &= plat_library_find(util, "av_frame_get_buffer", l.av_frame_get_buffer);
  ok &= plat_library_find(util, "av_frame_make_writable", l.av_frame_make_writable);
  return ok;
}

}  // namespace

const MovieCodecLibrary* movie_codec_library() {
  static MovieCodecLibrary library{};
  // The static initialiser runs load once, and concurrent first callers wait for it. A failure is
  // remembered too, so later calls return nullptr without trying again.
  static const bool loaded = load(library);
  // A partly filled table is not handed out, so callers need to test just this pointer and not the
  // single calls.
  return loaded ? &library : nullptr;
}

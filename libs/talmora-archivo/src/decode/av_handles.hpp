/*
 * Ties each FFmpeg object to the function that frees it, through unique_ptr deleters. Those
 * functions take the address of a pointer and null it, which here touches just the deleter's own
 * parameter.
 */
#pragma once
// Owning handles for the FFmpeg objects of one open file, and FFmpeg's error text.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <memory>
#include <string>

namespace talmora::archivo::detail {

// A context opened on custom I/O does not close its AVIOContext, which stays with its own owner.
struct FormatCloser {
  void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecCloser {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

}  // namespace talmora::archivo::detail

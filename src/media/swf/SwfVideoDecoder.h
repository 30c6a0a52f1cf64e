#pragma once
// Decodes one embedded video stream packet by packet through GStreamer's decoders: our own
// source pad pushes each packet into decoder → videoconvert → appsink in the calling thread,
// so the picture is ready when Decode returns, with no timeouts and no threads of ours.

#include <cairo.h>

#include <cstddef>
#include <cstdint>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

class SwfVideoDecoder {
  public:
    // Null-safe: Ready() is false when GStreamer lacks a decoder for `codec`.
    explicit SwfVideoDecoder(std::uint8_t codec);
    ~SwfVideoDecoder();
    SwfVideoDecoder(const SwfVideoDecoder&) = delete;
    SwfVideoDecoder& operator=(const SwfVideoDecoder&) = delete;

    bool Ready() const { return m_pipeline != nullptr; }
    // The picture of one packet, premultiplied ARGB32, owned by the caller; null when the
    // decoder gave none for it (damaged data, or the decoder failed and is no longer Ready).
    // `key`: the packet decodes on its own; others go as delta units, as GStreamer's decoders
    // expect. A packet whose own header asks for a picture larger than a bitmap may be
    // (kSwfMaxBitmapSide, kSwfMaxBitmapPixels) is not decoded: null, and the decoder stays Ready.
    cairo_surface_t* Decode(const std::uint8_t* data, std::size_t size, bool key);

  private:
    void Close();

    GstElement* m_pipeline = nullptr;
    GstElement* m_sink = nullptr;
    GstPad* m_source = nullptr;
    std::uint8_t m_codec = 0;
    std::uint64_t m_count = 0;  // packets pushed: their timestamps
};

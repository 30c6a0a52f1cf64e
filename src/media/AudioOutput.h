#pragma once
// Where a pipeline's audio goes: the desktop's default output, or a fake sink that still keeps
// time to the pipeline clock where the machine has no sound output (CI, Xvfb), or a sink the
// environment describes (tests: an output that fails mid-play). GUI thread only.

#include <gst/gst.h>

enum class AudioOutput { Default, Silent, Described };

// Silent when TELVO_AUDIO_SINK is "fakesink" or when the default output finds no usable device
// (the probe opens it once; call this once and keep the answer). Described when
// TELVO_AUDIO_SINK holds any other pipeline description ("identity error-after=100 ! fakesink").
AudioOutput ChooseAudioOutput();

// A new audio sink for a playbin, as a floating reference. A description that does not parse
// gives a silent sink, with the parser's complaint on stderr.
GstElement* CreateAudioSink(AudioOutput output);

#pragma once
// Where a pipeline's audio goes: the desktop's default output, or a fake sink that still keeps
// time to the pipeline clock where the machine has no sound output (CI, Xvfb). GUI thread only.

#include <gst/gst.h>

enum class AudioOutput { Default, Silent };

// Silent when TELVO_AUDIO_SINK is "fakesink" or when the default output finds no usable device
// (the probe opens it once; call this once and keep the answer).
AudioOutput ChooseAudioOutput();

// A new audio sink for a playbin, as a floating reference.
GstElement* CreateAudioSink(AudioOutput output);

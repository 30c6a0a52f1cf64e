// Feeds arbitrary bytes to the movie parser, then runs whatever loaded: ticks (frame scripts,
// clip events, button actions through the interpreter), mouse moves and clicks over the stage,
// keys pressed, held and let go,
// going to frames forward and back, drawing (embedded video through its decoder), and the stream
// sound fed to its pipeline, so the display list, the interpreter, caches, renderer and sound
// see hostile data too.

#include <cairo.h>
#include <gst/gst.h>

#include <cstddef>
#include <cstdint>

#include "media/swf/SwfPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ManualTickSource clock;
    SwfPlayer player(clock);
    // The sound goes nowhere, in real time as a device takes it. A sink without a clock has the
    // mix run back to back, which starves the thread starting voices of the mixer's lock (an
    // input with many sounding clips took minutes) and spends a core the player never would.
    player.SetAudioSinkFactory([]() {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        if (sink) g_object_set(sink, "sync", TRUE, nullptr);
        return sink;
    });
    if (player.LoadBytes(data, size) != SwfParseStatus::Ok) return 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 48);
    cairo_t* cr = cairo_create(surface);
    player.Draw(cr, 64, 48);
    // A few ticks, the mouse over a grid of points with a click, more ticks.
    player.Play();
    player.Update();
    player.StopPlay();
    player.RunTicks(4);
    for (int y = 4; y < 48; y += 14)
        for (int x = 4; x < 64; x += 14) {
            player.MouseMove(x, y, 64, 48);
            if ((x + y) % 3 == 0) {
                player.MouseDown(x, y, 64, 48);
                player.MouseUp(x, y, 64, 48);
            }
        }
    // Keys: pressed (one the movie's conditions may name, a letter, Enter, Shift), one let go,
    // the rest held over ticks until the keyboard goes elsewhere.
    const SwfKey keys[] = {{1, 37, 0}, {'a', 65, 'a'}, {13, 13, 13}, {0, 16, 0}};
    for (const SwfKey& key : keys) player.KeyDown(key);
    player.KeyUp(keys[0]);
    player.RunTicks(3);
    player.ReleaseKeys();
    player.Draw(cr, 64, 48);
    // Frame 0, a later frame (sprites advance, commands apply) and back (rebuild).
    const std::uint32_t frames[] = {0, 3, 1};
    for (std::uint32_t frame : frames) {
        player.GotoFrame(frame);
        player.Draw(cr, 64, 48);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}

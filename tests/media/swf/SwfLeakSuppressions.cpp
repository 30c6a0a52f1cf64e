// Libraries' own caches that LeakSanitizer reports at exit in sanitizer builds; they are the
// libraries', not the engine's:
// - fontconfig, behind Pango's font map (edit text);
// - GLib, which GStreamer (sound and video decoding) loads: one 16 KB block allocated by its
//   constructor while the library loads. The fast unwinder stops inside GLib (no frame pointers),
//   so the library is named rather than its loader.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libglib-2.0.so\n";
}

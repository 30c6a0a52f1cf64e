// fontconfig, behind Pango's font map (edit text), keeps caches that LeakSanitizer reports at
// exit in sanitizer builds; they are the library's, not the engine's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

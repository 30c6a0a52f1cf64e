#pragma once
// The rest of main() for a benchmark program that works on one window shared by its benchmarks:
// starts wxWidgets on the display, opens the stage (its Open() false: `cannotOpen` on stderr),
// points `shared` at it for the benchmark functions, runs them, then closes it all. Returns the
// program's exit status. Call after benchmark::Initialize.

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

template <typename Stage>
int RunOnSharedStage(int argc, char** argv, const char* program, Stage*& shared,
                     const std::string& cannotOpen) {
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "%s: no display (run under xvfb-run -a)\n", program);
        return 1;
    }
    Stage stage;
    shared = &stage;
    if (!stage.Open()) {
        std::fprintf(stderr, "%s: %s\n", program, cannotOpen.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    stage.Close();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

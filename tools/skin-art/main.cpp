// telvo-skin-art: writes telvo's default skin (every button picture at 1x and as name@2x.png)
// and, for looking at it, a contact sheet on a light and a dark background with the app icon.
//   telvo-skin-art OUTDIR
//   telvo-skin-art --sheet OUT.png
//   telvo-skin-art --icons OUTDIR      (telvo-<size>.png and telvo.svg for the desktop entry)

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "SkinArt.h"
#include "platform/ProgramOptions.h"
#include "ui/AppIconArt.h"

namespace {

// The number after each option is how many values main expects to follow it: one path for either.
const ProgramDescription kProgram{
    "telvo-skin-art",
    "usage: telvo-skin-art OUTDIR\n"
    "       telvo-skin-art --sheet OUT.png\n"
    "       telvo-skin-art --icons OUTDIR\n"
    "Draws telvo's default skin into OUTDIR (each button picture as name.png and name@2x.png),\n"
    "a contact sheet of it, or the application icon at every installed size\n"
    "(telvo-SIZE.png) and as telvo.svg.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n",
    {{"--sheet", 1}, {"--icons", 1}}};

// Takes over the surface and releases it whether or not the write succeeds, so callers can pass a
// freshly rendered one straight in and must not use it afterwards. A surface Cairo could not
// create also ends up here as a failed write.
bool WritePng(cairo_surface_t* surface, const std::string& path) {
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "telvo-skin-art: cannot write %s\n", path.c_str());
    return ok;
}

int WriteSkin(const std::string& folder) {
    for (const SkinPicture& picture : DefaultSkinPictures()) {
        if (!WritePng(RenderSkinPicture(picture, 1), folder + "/" + picture.name + ".png"))
            return 1;
        if (!WritePng(RenderSkinPicture(picture, 2), folder + "/" + picture.name + "@2x.png")) {
            return 1;
        }
    }
    return 0;
}

// Same exit status and early stop as WriteSkin. The SVG comes last, so it is written only once
// every PNG has succeeded.
int WriteIcons(const std::string& folder) {
    for (int size : kInstalledIconSizes) {
        if (!WritePng(RenderAppIcon(size), folder + "/telvo-" + std::to_string(size) + ".png")) {
            return 1;
        }
    }
    const std::string svg = folder + "/telvo.svg";
    if (!WriteAppIconSvg(svg.c_str())) {
        std::fprintf(stderr, "telvo-skin-art: cannot write %s\n", svg.c_str());
        return 1;
    }
    return 0;
}

// Consumes the picture. The source pattern set on cr holds its own reference, so the pixels
// outlive the destroy for as long as cr needs them.
void Paste(cairo_t* cr, cairo_surface_t* picture, double x, double y) {
    cairo_set_source_surface(cr, picture, x, y);
    cairo_paint(cr);
    cairo_surface_destroy(picture);
}

// Two bands (light and dark theme backgrounds), each with every picture at 1x and 2x.
int WriteSheet(const std::string& path) {
    const int band = 200;
    const int width = 1400;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, 2 * band);
    cairo_t* cr = cairo_create(sheet);
    const double backgrounds[2][3] = {{0.96, 0.96, 0.95}, {0.19, 0.19, 0.19}};
    for (int b = 0; b < 2; ++b) {
        const double y0 = b * band;
        cairo_set_source_rgb(cr, backgrounds[b][0], backgrounds[b][1], backgrounds[b][2]);
        cairo_rectangle(cr, 0, y0, width, band);
        cairo_fill(cr);
        double x = 10;
        for (const SkinPicture& picture : DefaultSkinPictures()) {
            Paste(cr, RenderSkinPicture(picture, 1), x, y0 + 10);
            // The 1x row ends at 10 + 52 = 62 at most, clear of this one, and the tallest 2x
            // picture ends at 80 + 104 = 184, inside the 200-pixel band.
            Paste(cr, RenderSkinPicture(picture, 2), x, y0 + 80);
            // Columns are as wide as the 2x picture plus a gap: 112 for size 52 and 56 for size
            // 24. The six large and eight small pictures end before x = 1130, left of the icons
            // that start at 1250. More pictures may need a wider sheet.
            x += picture.size * 2 + 8;
        }
        Paste(cr, RenderAppIcon(64), width - 150, y0 + 10);
        Paste(cr, RenderAppIcon(32), width - 80, y0 + 10);
        Paste(cr, RenderAppIcon(16), width - 40, y0 + 10);
    }
    cairo_destroy(cr);
    return WritePng(sheet, path) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int answered = AnswerProgramOptions(argc, argv, kProgram);
    // A negative answer means the run goes on; any other value is the exit status.
    if (answered >= 0) return answered;
    // A lone argument that starts with a dash is not taken as a folder, so a mistyped option
    // reaches the usage message and exit status 2.
    if (argc == 2 && argv[1][0] != '-') return WriteSkin(argv[1]);
    if (argc == 3 && std::strcmp(argv[1], "--sheet") == 0) return WriteSheet(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) return WriteIcons(argv[2]);
    std::fprintf(stderr, "usage: telvo-skin-art OUTDIR | --sheet OUT.png | --icons OUTDIR\n");
    return 2;
}

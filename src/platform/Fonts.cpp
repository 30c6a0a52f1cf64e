#include "platform/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/ProgramFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr char kAliasFileName[] = "telvo-fonts.conf";

// Far above any picture's needs; keeps the size in Pango units inside an int.
constexpr int kMaxPointSize = 100000;

bool LoadAliasRules() {
    const std::string file = FindFontAliasFile();
    if (file.empty()) return false;
    FcConfig* config = FcConfigGetCurrent();
    if (config == nullptr) return false;
    return FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) ==
           FcTrue;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its configuration and font patterns for the life of the process (Pango's
// font map holds them and is never torn down), which LeakSanitizer reports at exit. Any
// program that measures or draws comment text links this file, so the suppression lives here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

std::string FindFontAliasFile() {
    const fs::path exe = ExecutableFolder();
    const fs::path candidates[] = {
        exe / kAliasFileName,
        exe / "fonts" / kAliasFileName,
        exe.parent_path() / "share" / "telvo" / "fonts" / kAliasFileName,
        fs::path(TELVO_SOURCE_DIR) / "data" / "fonts" / kAliasFileName,
    };
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

bool InstallFontAliases() {
    // fontconfig's configuration is process-wide, so the rules are added once per process.
    static const bool loaded = LoadAliasRules();
    return loaded;
}

CommentFont::CommentFont(int pointSize, const std::string& face)
    : m_pointSize(std::clamp(pointSize, 1, kMaxPointSize)),
      m_face(face),
      m_description(pango_font_description_new()) {
    pango_font_description_set_family(m_description, m_face.c_str());
    pango_font_description_set_style(m_description, PANGO_STYLE_NORMAL);
    pango_font_description_set_weight(m_description, PANGO_WEIGHT_NORMAL);
    pango_font_description_set_size(m_description, m_pointSize * PANGO_SCALE);
}

CommentFont::~CommentFont() {
    pango_font_description_free(m_description);
}

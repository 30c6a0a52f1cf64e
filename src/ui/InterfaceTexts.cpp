/*
 * Picks one catalogue folder and answers text lookups from it. SetUpInterfaceLanguage installs a
 * fresh translations object and loads telvo.mo into it; Tr, and through it TrUtf8,
 * TranslatedStatusWords and the presenter, look texts up there and give back the original when
 * there is no entry for it.
 */
#include "ui/InterfaceTexts.h"

#include <wx/translation.h>

#include <filesystem>
#include <vector>

#include "platform/InterfaceLanguage.h"
#include "platform/ProgramFolder.h"

namespace {

constexpr char kDomain[] = "telvo";

std::vector<std::string> PlayerCatalogueFolders() {
    std::vector<std::string> folders{ExecutableFolder() + "/locale"};
    const std::string installed = InstalledDataFolder();
    if (!installed.empty()) {
        // The catalogues lie beside the data folder, not in it: /usr/share/telvo would give
        // /usr/share/locale.
        folders.push_back((std::filesystem::path(installed).parent_path() / "locale").string());
    }
    return folders;
}

}  // namespace

bool SetUpInterfaceLanguage(const std::vector<std::string>& catalogueFolders) {
    // Installed before the language is known, so that with no catalogue an earlier call's
    // translations are gone and the originals show.
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);  // owns it, and drops the previous one
    const std::string language = InterfaceCatalogueLanguage();
    if (language.empty()) return false;
    const std::vector<std::string> folders =
        catalogueFolders.empty() ? PlayerCatalogueFolders() : catalogueFolders;
    for (const std::string& folder : folders) {
        const std::filesystem::path file =
            std::filesystem::path(folder) / language / "LC_MESSAGES" / "telvo.mo";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        auto* loader = new wxFileTranslationsLoader;
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(folder));
        translations->SetLoader(loader);
        translations->SetLanguage(wxString::FromUTF8(language));
        // Names Japanese as the language of the originals; the library would otherwise take them
        // for English and see no need of an English catalogue.
        return translations->AddCatalog(kDomain, wxLANGUAGE_JAPANESE);
    }
    return false;
}

wxString Tr(const char* text) {
    return wxGetTranslation(wxString::FromUTF8(text), kDomain);
}

std::string TrUtf8(const char* text) {
    return Tr(text).utf8_string();
}

StatusWords TranslatedStatusWords() {
    const StatusWords originals;
    StatusWords words;
    words.views = TrUtf8(originals.views.c_str());
    words.comments = TrUtf8(originals.comments.c_str());
    words.mylists = TrUtf8(originals.mylists.c_str());
    return words;
}

void TranslatingMessagePresenter::ShowMessage(const std::string& text) {
    m_shown.ShowMessage(TrUtf8(text.c_str()));
}

#pragma once
// The interface's texts in the user's language through the GUI library's translations: the
// sources hold the Japanese originals (UTF-8), the English catalogue telvo.mo translates them.
// GUI thread.

#include <wx/string.h>

#include <string>
#include <vector>

#include "media/StatusLine.h"
#include "platform/MessagePresenter.h"

// Loads the catalogue for the language of the environment (see InterfaceCatalogueLanguage) from
// the first of catalogueFolders that holds <language>/LC_MESSAGES/telvo.mo; an empty list means
// the player's own: locale/ beside the executable, else the installed share/locale. With no
// catalogue (Japanese, C, any other language) the original texts show. Replaces the library's
// translations each call; returns whether a catalogue was loaded.
bool SetUpInterfaceLanguage(const std::vector<std::string>& catalogueFolders = {});

// text (UTF-8) in the interface's language.
wxString Tr(const char* text);
std::string TrUtf8(const char* text);

// The status line's counter names in the interface's language.
StatusWords TranslatedStatusWords();

// Shows each message in the interface's language, through another presenter.
class TranslatingMessagePresenter final : public MessagePresenter {
  public:
    explicit TranslatingMessagePresenter(MessagePresenter& shown) : m_shown(shown) {}
    void ShowMessage(const std::string& text) override;

  private:
    MessagePresenter& m_shown;
};

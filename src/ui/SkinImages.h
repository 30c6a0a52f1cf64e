#pragma once
// The button pictures of the skin folder, by file name without ".png" (case kept), so the look
// of the player changes by replacing files. Loaded once when the main window is built, read-only
// afterwards. GUI thread only.

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/string.h>

#include <cstddef>
#include <map>
#include <string>

class SkinImages {
  public:
    // Also registers the PNG image handler for the whole program.
    SkinImages();

    // Loads every "*.png" entry of folder (hidden ones too; other files are ignored). A file that
    // is not a readable PNG keeps its entry with an invalid bitmap. A missing folder adds
    // nothing. Loading a second folder lays its pictures over the first's, name by name; a
    // damaged picture there keeps the good one already loaded. Nothing is reported to the user.
    void Load(const std::string& folder);

    // The bitmap stored under exactly that key (case-sensitive), or nullptr when no such file was
    // loaded. The bitmap may be invalid (damaged file).
    const wxBitmap* Find(const wxString& name) const;

    // What a button shows for name: the bitmap, with "name@2x" for high-density screens when the
    // folder holds a valid one of twice the size. An empty bundle when the picture is missing or
    // damaged.
    wxBitmapBundle Picture(const wxString& name) const;

    std::size_t Count() const { return m_images.size(); }

  private:
    std::map<wxString, wxBitmap> m_images;
};

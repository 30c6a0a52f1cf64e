/*
 * Turns a folder of PNG files into a map from file name to bitmap, then answers lookups from that
 * map without touching the disk again. Load fills it, and Picture builds on Find to pair a normal
 * bitmap with its double-size one.
 */
#include "ui/SkinImages.h"

#include <wx/image.h>
#include <wx/log.h>

#include <filesystem>
#include <system_error>

namespace {

const std::string kExtension = ".png";

bool IsPngName(const std::string& name) {
    // The size test comes first because the subtraction is unsigned and would wrap for a name
    // under four characters.
    return name.size() >= kExtension.size() &&
           name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

wxBitmap LoadBitmap(const std::string& path) {
    wxLogNull quiet;  // a damaged file is not the user's problem at start-up
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) return wxBitmap();
    return wxBitmap(image);
}

}  // namespace

SkinImages::SkinImages() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

void SkinImages::Load(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    if (ec) return;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!IsPngName(name) || entry.is_directory(ec)) continue;
        const wxString key = wxString::FromUTF8(name.substr(0, name.size() - kExtension.size()));
        // FromUTF8 gives an empty string for invalid bytes; a file named just ".png" also has an
        // empty key but is kept.
        if (key.empty() && name.size() > kExtension.size()) continue;  // not UTF-8: unaskable
        wxBitmap bitmap = LoadBitmap(entry.path().string());
        const auto loaded = m_images.find(key);
        if (loaded == m_images.end()) {
            m_images.emplace(key, bitmap);
        } else if (bitmap.IsOk()) {
            loaded->second = bitmap;
        }
    }
}

const wxBitmap* SkinImages::Find(const wxString& name) const {
    const auto found = m_images.find(name);
    return found == m_images.end() ? nullptr : &found->second;
}

wxBitmapBundle SkinImages::Picture(const wxString& name) const {
    const wxBitmap* normal = Find(name);
    if (!normal || !normal->IsOk()) return wxBitmapBundle();
    const wxBitmap* dense = Find(name + "@2x");
    // A 24x24 picture needs a 48x48 partner; one of another size is ignored and the normal bitmap
    // is used alone.
    if (dense && dense->IsOk() && dense->GetSize() == normal->GetSize() * 2) {
        return wxBitmapBundle::FromBitmaps(*normal, *dense);
    }
    return wxBitmapBundle::FromBitmap(*normal);
}

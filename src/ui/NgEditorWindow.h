#pragma once
// The NG lists window: every user id, word and pattern of the NG lists with how many comments
// of the open video each hides (counted on the video's comment file before NG filtering, so an
// entry counts the comments it has already hidden), an entry added (its kind chosen; one the
// file cannot hold, or a pattern that does not compile, is refused with a message) and the
// selected ones removed. Changes go to the owner, which applies them to the open video and the
// NG word file. Modeless; named "ngEditorWindow". GUI thread.

#include <wx/dialog.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "comments/NgEntryCounts.h"
#include "comments/NgWordList.h"

class wxChoice;
class wxListCtrl;
class wxStaticText;
class wxTextCtrl;

// What the window asks of the main window. GUI thread.
class NgEditorOwner {
  public:
    virtual ~NgEditorOwner() = default;
    // The lists in use, their folding included.
    virtual const NgWordList& NgLists() const = 0;
    // The comment file of the open video, empty when there is none.
    virtual std::string OpenCommentFile() const = 0;
    // Adds entry (not in the lists yet) or takes entries out, applies that to the open video at
    // once and to the NG word file. False when the file could not be written; the change holds
    // in the player all the same.
    virtual bool AddNgEntry(const NgEntry& entry) = 0;
    virtual bool RemoveNgEntries(const std::vector<NgEntry>& entries) = 0;
};

// Its controls' ids, which the tests go by.
enum : int {
    ID_NG_EDITOR_LIST = 1190,  // list: kind, entry, comments hidden
    ID_NG_EDITOR_KIND,         // choice: 0 user id, 1 word, 2 pattern
    ID_NG_EDITOR_TEXT,         // the new entry
    ID_NG_EDITOR_ADD,
    ID_NG_EDITOR_REMOVE,   // the selected rows
    ID_NG_EDITOR_MESSAGE,  // why an entry was refused, or that the file was not written
};

class NgEditorWindow : public wxDialog {
  public:
    NgEditorWindow(wxWindow* parent, NgEditorOwner& owner);

    // Lists the entries and their counts again (after a change here or elsewhere: from the
    // picture, the folding, another video).
    void Refill();
    // The entry in row, as listed.
    const std::vector<NgEntry>& Entries() const { return m_entries; }
    // Comments hidden by each entry; empty while no comment file could be read.
    const std::vector<std::size_t>& Counts() const { return m_counts; }

  private:
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    // The comments of the open video's file, read again only when the file changed.
    const std::vector<NgCountedComment>* CountedComments();
    void ShowMessage(const wxString& text);

    NgEditorOwner& m_owner;
    wxListCtrl* m_list = nullptr;
    wxChoice* m_kind = nullptr;
    wxTextCtrl* m_text = nullptr;
    wxStaticText* m_message = nullptr;
    std::vector<NgEntry> m_entries;
    std::vector<std::size_t> m_counts;
    std::string m_countedFile;
    // When the file read was last changed (ns) and its size: another one is read again.
    std::int64_t m_countedFileChanged = -1;
    std::int64_t m_countedFileSize = -1;
    std::vector<NgCountedComment> m_countedComments;
};

// Opens the window over parent for owner (which must outlive it), or raises and refills the one
// already open.
NgEditorWindow* ShowNgEditorWindow(wxWindow* parent, NgEditorOwner& owner);
// Refills the window open over parent, if any.
void RefreshNgEditorWindow(wxWindow* parent);

/*
 * Builds the picture's context menu from a snapshot of the player's state, and the file filter for
 * the open dialog. Nothing is kept between calls: check marks and greyed items are set while the
 * menu is built, so a changed state needs a new menu. Choices leave only as the menu ids.
 * Shortcuts are appended after the translated text, behind a tab, so translations do not carry
 * them.
 */
#include "ui/PictureMenu.h"

#include <filesystem>

#include "ui/InterfaceTexts.h"

namespace {

// A recent file's menu text: its name, then its folder; "&" would otherwise mark a mnemonic.
wxString RecentLabel(const std::string& path) {
    const std::filesystem::path file(path);
    wxString label =
        wxString::FromUTF8(file.filename().string() + "  (" + file.parent_path().string() + ")");
    label.Replace("&", "&&");
    return label;
}

// The closing separator is added here, so a click beside the comments leaves no stray line at the
// top of the menu. Both items appear on any comment and are greyed when it lacks the user id or
// text they need.
void AppendCommentNgItems(wxMenu& menu, const PictureMenuState& state) {
    if (!state.onComment) return;
    menu.Append(ID_MENU_NG_HIDE_USER, Tr("このユーザーを非表示"));
    menu.Enable(ID_MENU_NG_HIDE_USER, state.commentHasUser);
    menu.Append(ID_MENU_NG_HIDE_TEXT, Tr("このテキストのコメントを非表示"));
    menu.Enable(ID_MENU_NG_HIDE_TEXT, state.commentHasText);
    menu.AppendSeparator();
}

void AppendNgMatchingItem(wxMenu& comments, const PictureMenuState& state) {
    comments.AppendSeparator();
    comments.AppendCheckItem(ID_MENU_NG_IGNORE_CASE_WIDTH, Tr("NG: 大文字小文字・全角半角を無視"));
    comments.Check(ID_MENU_NG_IGNORE_CASE_WIDTH, state.ngIgnoreCaseAndWidth);
    comments.Append(ID_MENU_NG_EDITOR, Tr("NG 設定...") + "\tN");
}

}  // namespace

// Each submenu is handed to its parent by AppendSubMenu, which then owns it; the raw pointers here
// need no delete, and destroying the returned menu frees the whole tree.
std::unique_ptr<wxMenu> MakePictureMenu(const PictureMenuState& state) {
    auto menu = std::make_unique<wxMenu>();
    AppendCommentNgItems(*menu, state);
    menu->Append(ID_MENU_OPEN, Tr("開く...") + "\tCtrl+O");

    auto* recent = new wxMenu;
    // The ids 1101 to 1110 give room for ten files; entries past that are dropped so that their
    // ids cannot run into the size items from 1111 on. The handler can get the list index back as
    // id minus ID_MENU_RECENT_FIRST.
    for (std::size_t i = 0;
         i < state.recentFiles.size() && ID_MENU_RECENT_FIRST + int(i) <= ID_MENU_RECENT_LAST;
         ++i) {
        recent->Append(ID_MENU_RECENT_FIRST + int(i), RecentLabel(state.recentFiles[i]));
    }
    wxMenuItem* recentItem = menu->AppendSubMenu(recent, Tr("最近開いたファイル"));
    recentItem->Enable(!state.recentFiles.empty());

    auto* size = new wxMenu;
    size->AppendRadioItem(ID_MENU_SIZE_10, "1.0\t1");
    size->AppendRadioItem(ID_MENU_SIZE_15, "1.5\t2");
    size->AppendRadioItem(ID_MENU_SIZE_20, "2.0\t3");
    size->AppendRadioItem(ID_MENU_SIZE_FULL, Tr("全画面") + "\tF");
    // Any negative factor means full screen. A factor other than 1.0, 1.5 or 2.0 gives wxID_NONE,
    // which equals no item's id.
    const int sizeId = state.sizeFactor < 0      ? ID_MENU_SIZE_FULL
                       : state.sizeFactor == 1.5 ? ID_MENU_SIZE_15
                       : state.sizeFactor == 2.0 ? ID_MENU_SIZE_20
                       : state.sizeFactor == 1.0 ? ID_MENU_SIZE_10
                                                 : int(wxID_NONE);
    // Walks the ids as a range, so the four size ids must stay consecutive, with 1.0 first and
    // full screen last.
    for (int id = ID_MENU_SIZE_10; id <= ID_MENU_SIZE_FULL; ++id) size->Check(id, id == sizeId);
    menu->AppendSubMenu(size, Tr("サイズ"));

    auto* comments = new wxMenu;
    comments->AppendRadioItem(ID_MENU_LIMIT_0, Tr("表示しない"));
    comments->AppendRadioItem(ID_MENU_LIMIT_100, Tr("最大 100"));
    comments->AppendRadioItem(ID_MENU_LIMIT_200, Tr("最大 200"));
    // A limit other than 0 or 200 is shown as 100, so one item is always chosen.
    const int limitId = state.commentLimit == 0     ? ID_MENU_LIMIT_0
                        : state.commentLimit == 200 ? ID_MENU_LIMIT_200
                                                    : ID_MENU_LIMIT_100;
    comments->Check(limitId, true);
    comments->AppendSeparator();
    comments->AppendCheckItem(ID_MENU_SHADOW, Tr("影") + "\tS");
    comments->Check(ID_MENU_SHADOW, state.shadow);
    AppendNgMatchingItem(*comments, state);
    comments->AppendSeparator();
    comments->AppendCheckItem(ID_MENU_MERGE_REPEATS, Tr("同じコメントをまとめる (×N)"));
    comments->Check(ID_MENU_MERGE_REPEATS, state.commentChoices.mergeRepeats);
    comments->AppendCheckItem(ID_MENU_SIZE_FOLLOWS_PICTURE, Tr("大きさを映像に合わせる"));
    comments->Check(ID_MENU_SIZE_FOLLOWS_PICTURE, state.commentChoices.sizeFollowsPicture);
    comments->Append(ID_MENU_COMMENT_CHOICES, Tr("表示の設定..."));
    menu->AppendSubMenu(comments, Tr("コメント"));

    menu->AppendCheckItem(ID_MENU_COMMENT_LIST, Tr("コメントリスト") + "\tL");
    menu->Check(ID_MENU_COMMENT_LIST, state.commentList);

    menu->AppendCheckItem(ID_MENU_STAY_ON_TOP, Tr("常に手前に表示"));
    menu->Check(ID_MENU_STAY_ON_TOP, state.stayOnTop);
    menu->AppendSeparator();
    menu->Append(ID_MENU_KEYS, Tr("キー操作..."));
    menu->Append(ID_MENU_ABOUT, Tr("telvo について"));
    return menu;
}

// Pairs of description and patterns separated by "|", with the patterns of one pair separated by
// ";".
wxString OpenDialogWildcard() {
    return Tr("動画ファイル") + " (*.flv, *.mp4, *.swf)|*.flv;*.FLV;*.mp4;*.MP4;*.swf;*.SWF|" +
           Tr("すべてのファイル") + " (*)|*";
}

/*
 * Holds the table of keys that MainWindowKeys hands out by reference.
 */
#include "ui/KeyList.h"

const std::vector<KeyHelp>& MainWindowKeys() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The keys window shows the rows in this order.
    static const std::vector<KeyHelp> keys = {
        {"Space", "再生 / 一時停止"},
        {"Left / Right", "5 秒戻る / 進む"},
        {"Shift+Left / Shift+Right", "1 秒戻る / 進む"},
        {"Up / Down", "音量を 5 上げる / 下げる"},
        {"M", "消音 / 消音解除"},
        {"F", "全画面表示の切り替え"},
        {"Esc", "全画面表示を終える"},
        {"1 / 2 / 3", "表示サイズ 1.0 / 1.5 / 2.0"},
        {"S", "コメントの影の切り替え"},
        {"C", "コメントを隠す / 表示する"},
        {"[ / ]", "コメント数の上限を下げる / 上げる (0, 100, 200)"},
        {"O", "再生位置を少しの間表示する"},
        {"L", "コメントリストを表示する / 隠す"},
        {"N", "NG 設定を開く"},
        {"Ctrl+O", "ファイルを開く"},
        {"Ctrl+Q / Ctrl+W", "終了"},
    };
    return keys;
}

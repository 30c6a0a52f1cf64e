#pragma once
// The player's message box: no owner window, caption "telvo", one OK button.

#include "platform/MessagePresenter.h"

class WxMessagePresenter final : public MessagePresenter {
public:
    void ShowMessage(const std::string& text) override;
};

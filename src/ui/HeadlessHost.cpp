#include "ui/HeadlessHost.h"

#include "ui/Control.h"

int THeadlessHost::MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) {
    Messages.push_back({text, type});
    if (!MessageReplies.empty()) {
        int r = MessageReplies.front();
        MessageReplies.pop_front();
        return r;
    }
    return (buttons & mbYes) ? mrYes : mrOk;
}

bool THeadlessHost::InputQuery(const std::string&, const std::string&, std::string& value, bool) {
    if (InputReplies.empty()) return false;
    value = InputReplies.front();
    InputReplies.pop_front();
    return true;
}

bool THeadlessHost::ExecuteOpenDialog(TOpenDialog& dlg) {
    if (OpenReplies.empty()) return false;
    dlg.FileName = OpenReplies.front();
    OpenReplies.pop_front();
    return true;
}

bool THeadlessHost::ExecuteSaveDialog(TSaveDialog& dlg) {
    if (SaveReplies.empty()) return false;
    dlg.FileName = SaveReplies.front();
    SaveReplies.pop_front();
    return true;
}

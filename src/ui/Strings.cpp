#include "ui/Strings.h"

#include "common/StrUtil.h"

int TStrings::IndexOf(const std::string& s) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == s) return int(i);
    return -1;
}

int TStrings::IndexOfText(const std::string& s) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (SameText(FItems[i], s)) return int(i);
    return -1;
}

void TStrings::Add(const std::string& s) { FItems.push_back(s); Changed(); }
void TStrings::Clear() {
    if (FItems.empty()) return;
    FItems.clear();
    Changed();
}
void TStrings::Assign(std::vector<std::string> items) { FItems = std::move(items); Changed(); }
void TStrings::Set(int i, const std::string& s) { FItems.at(size_t(i)) = s; Changed(); }
void TStrings::Delete(int i) { FItems.erase(FItems.begin() + i); Changed(); }
void TStrings::Insert(int i, const std::string& s) { FItems.insert(FItems.begin() + i, s); Changed(); }

std::string TStrings::Text() const {
    std::string r;
    for (const auto& l : FItems) {
        r += l;
        r += "\r\n";
    }
    return r;
}

void TStrings::SetText(const std::string& text) {
    FItems = SplitLines(text);
    Changed();
}

void TStrings::EndUpdate() {
    if (FUpdate > 0 && --FUpdate == 0 && FPending) {
        FPending = false;
        if (FOnChange) FOnChange();
    }
}

void TStrings::Changed() {
    if (FUpdate > 0) {
        FPending = true;
        return;
    }
    if (FOnChange) FOnChange();
}

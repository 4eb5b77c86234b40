#pragma once
// A list of text lines (memo lines, combo items) that tells its owner when it changes.
#include <functional>
#include <string>
#include <vector>

class TStrings {
public:
    // onReplace runs (at once, also inside an update bracket) when the whole list is replaced:
    // Clear, Assign, SetText.
    explicit TStrings(std::function<void()> onChange = {}, std::function<void()> onReplace = {})
        : FOnChange(std::move(onChange)), FOnReplace(std::move(onReplace)) {}

    int Count() const { return int(FItems.size()); }
    const std::string& operator[](int i) const { return FItems.at(size_t(i)); }
    const std::vector<std::string>& Items() const { return FItems; }
    int IndexOf(const std::string& s) const;  // exact text, -1 when absent
    int IndexOfText(const std::string& s) const;  // regardless of (ASCII) case, -1 when absent

    void Add(const std::string& s);
    void Clear();
    void Assign(std::vector<std::string> items);
    void Set(int i, const std::string& s);
    void Delete(int i);
    void Insert(int i, const std::string& s);

    // Lines joined with CR LF, each line followed by one (also the last).
    std::string Text() const;
    // Splits at CR LF, LF or CR.
    void SetText(const std::string& text);

    void BeginUpdate() { ++FUpdate; }
    void EndUpdate();

private:
    void Changed();
    std::vector<std::string> FItems;
    void Replaced() {
        if (FOnReplace) FOnReplace();
    }
    std::function<void()> FOnChange, FOnReplace;
    int FUpdate = 0;
    bool FPending = false;
};

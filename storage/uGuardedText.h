#pragma once
// A secret (a plan's password) kept apart from the ordinary heap: in pages of
// its own, locked so that they never reach swap, left out of core dumps, and
// wiped before they are given back. Plain POSIX, so that storage needs no
// cryptographic library for it.

#include <cstddef>
#include <string>
#include <string_view>

class TGuardedText {
public:
    TGuardedText() = default;
    explicit TGuardedText(std::string_view text) { Assign(text); }
    ~TGuardedText();
    TGuardedText(const TGuardedText& other) : TGuardedText(other.View()) {}
    TGuardedText& operator=(const TGuardedText& other);
    TGuardedText(TGuardedText&& other) noexcept;
    TGuardedText& operator=(TGuardedText&& other) noexcept;

    // A copy of `text`; the caller wipes its own.
    TGuardedText& operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }
    void Assign(std::string_view text);

    std::string_view View() const { return {data_, size_}; }
    operator std::string_view() const { return View(); }  // NOLINT: read like the string it replaces
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    void clear();

    friend bool operator==(const TGuardedText& a, std::string_view b) { return a.View() == b; }

private:
    void Release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;  // the mapping's length; 0 when nothing is mapped
};

// Overwrites the bytes of `text` where they lie, then empties it.
void WipeText(std::string& text);

/*
 * Keeps one text in pages from GuardedPages, which are wiped when the text is replaced or dropped.
 * Copies take pages of their own through Assign; moves hand over the pointer and leave the source
 * empty. data_ and capacity_ change together, and Release alone gives pages back.
 */
#include "uGuardedText.h"

#include <cstring>
#include <utility>

#include "uGuardedPages.h"

using GuardedPages::Wipe;

TGuardedText::~TGuardedText()
{
    Release();
}

TGuardedText& TGuardedText::operator=(const TGuardedText& other)
{
    if (this != &other) Assign(other.View());
    return *this;
}

TGuardedText::TGuardedText(TGuardedText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

TGuardedText& TGuardedText::operator=(TGuardedText&& other) noexcept
{
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void TGuardedText::Assign(std::string_view text)
{
    if (text.size() > capacity_ || text.empty()) {
        // Released before Take, so if that throws the object is left empty.
        Release();
        if (text.empty()) return;
        std::size_t length = 0;
        data_ = GuardedPages::Take(text.size(), length);
        capacity_ = length;
    } else {
        // A 5-byte text over a 20-byte one would otherwise leave 15 old bytes behind it.
        Wipe(data_, size_);
    }
    std::memcpy(data_, text.data(), text.size());
    size_ = text.size();
}

void TGuardedText::clear()
{
    Release();
}

void TGuardedText::Release()
{
    if (data_ == nullptr) return;
    GuardedPages::Give(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

void WipeText(std::string& text)
{
    // Wiped first: after clear() the size is 0 and nothing would be overwritten.
    Wipe(text.data(), text.size());
    text.clear();
}

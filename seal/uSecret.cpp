/*
 * Keeps secret bytes in sodium_malloc memory that one object owns at a time: a move hands the
 * pointer over and empties the source, and destruction frees it.
 */
#include "uSecret.h"

#include "uGuardedText.h"

#include <new>
#include <sodium.h>
#include <utility>

TSecretBytes::TSecretBytes(std::size_t size)
{
    // Zero bytes, or a libsodium that cannot start, leave the object empty without an exception.
    if (size == 0 || !StartSodium()) return;
    data_ = static_cast<unsigned char*>(sodium_malloc(size));
    if (!data_) throw std::bad_alloc();
    size_ = size;
}

TSecretBytes TSecretBytes::Of(std::string_view text)
{
    TSecretBytes secret(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) secret.data_[i] = static_cast<unsigned char>(text[i]);
    return secret;
}

TSecretBytes::~TSecretBytes()
{
    if (data_) sodium_free(data_);  // wipes before it frees
}

TSecretBytes::TSecretBytes(TSecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

TSecretBytes& TSecretBytes::operator=(TSecretBytes&& other) noexcept
{
    if (this != &other) {
        if (data_) sodium_free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void WipeString(std::string& text)
{
    WipeText(text);
}

bool StartSodium()
{
    // The static runs sodium_init once; it returns 1 if already started, hence >= 0.
    static const bool started = sodium_init() >= 0;
    return started;
}

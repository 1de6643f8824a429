#pragma once
// Memory for passwords and keys: libsodium's guarded allocation, locked so
// that it never reaches swap and wiped when freed; and the process kept from
// writing core dumps while it holds a secret.

#include <cstddef>
#include <string>
#include <string_view>

class TSecretBytes {
public:
    TSecretBytes() = default;
    explicit TSecretBytes(std::size_t size);
    // A copy of `text`; the caller wipes its own.
    static TSecretBytes Of(std::string_view text);
    ~TSecretBytes();
    TSecretBytes(TSecretBytes&& other) noexcept;
    TSecretBytes& operator=(TSecretBytes&& other) noexcept;
    TSecretBytes(const TSecretBytes&) = delete;
    TSecretBytes& operator=(const TSecretBytes&) = delete;

    unsigned char* Data() { return data_; }
    const unsigned char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    std::string_view View() const { return {reinterpret_cast<const char*>(data_), size_}; }

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Wipes a string's bytes in place and empties it (storage's WipeText).
void WipeString(std::string& text);

// Libsodium started once; false when it cannot be.
bool StartSodium();

// From now on the process writes no core dump and cannot be traced by
// other processes of the same user (prctl PR_SET_DUMPABLE).
void KeepSecretsOutOfCoreDumps();

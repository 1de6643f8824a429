#pragma once
// One open file descriptor, closed when its owner goes: no early return has
// to remember a close of its own.

#include <unistd.h>
#include <utility>

class TFileDescriptor {
public:
    TFileDescriptor() = default;
    explicit TFileDescriptor(int fd) : Fd(fd) {}
    ~TFileDescriptor() { Reset(); }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    TFileDescriptor(TFileDescriptor&& other) noexcept : Fd(other.Release()) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    int Get() const { return Fd; }
    explicit operator bool() const { return Fd >= 0; }

    // Hands the descriptor over to a caller that closes it.
    int Release() { return std::exchange(Fd, -1); }

    // Closes the one held (if any) and holds `fd` instead.
    void Reset(int fd = -1)
    {
        if (Fd >= 0) ::close(Fd);
        Fd = fd;
    }

    // Closes now, for a caller that must know whether the written bytes
    // reached the file: false (and errno) when the close failed.
    bool Close() { return Fd < 0 || ::close(Release()) == 0; }

private:
    int Fd = -1;
};

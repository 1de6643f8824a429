#include "uGuardedText.h"

#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

// Not optimised away, unlike a memset of memory about to be freed.
void Wipe(void* data, std::size_t size)
{
    if (size != 0) ::explicit_bzero(data, size);
}

}  // namespace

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
        Release();
        if (text.empty()) return;
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t length = (text.size() + page - 1) / page * page;
        void* pages = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) throw std::bad_alloc();
        // Best effort: past the user's locked-memory limit the text is still
        // kept apart and wiped, only no longer kept from swap.
        ::mlock(pages, length);
        ::madvise(pages, length, MADV_DONTDUMP);
        data_ = static_cast<char*>(pages);
        capacity_ = length;
    } else {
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
    Wipe(data_, capacity_);
    ::munlock(data_, capacity_);
    ::munmap(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

void WipeText(std::string& text)
{
    Wipe(text.data(), text.size());
    text.clear();
}

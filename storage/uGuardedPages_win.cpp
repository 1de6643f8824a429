#include "uGuardedPages.h"

#include <windows.h>

#include <new>

char* GuardedPages::Take(std::size_t size, std::size_t& length)
{
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    length = (size + page - 1) / page * page;
    void* pages = ::VirtualAlloc(nullptr, length, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (pages == nullptr) throw std::bad_alloc();
    // Best effort, as on POSIX: past the working set's limit the text is
    // still kept apart and wiped.
    ::VirtualLock(pages, length);
    return static_cast<char*>(pages);
}

void GuardedPages::Give(char* pages, std::size_t length)
{
    Wipe(pages, length);
    ::VirtualUnlock(pages, length);
    ::VirtualFree(pages, 0, MEM_RELEASE);
}

void GuardedPages::Wipe(void* data, std::size_t size)
{
    if (size != 0) ::SecureZeroMemory(data, size);
}

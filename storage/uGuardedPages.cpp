#include "uGuardedPages.h"

#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

char* GuardedPages::Take(std::size_t size, std::size_t& length)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    length = (size + page - 1) / page * page;
    void* pages = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    // Best effort: past the user's locked-memory limit the text is still
    // kept apart and wiped, only no longer kept from swap.
    ::mlock(pages, length);
    ::madvise(pages, length, MADV_DONTDUMP);
    return static_cast<char*>(pages);
}

void GuardedPages::Give(char* pages, std::size_t length)
{
    Wipe(pages, length);
    ::munlock(pages, length);
    ::munmap(pages, length);
}

void GuardedPages::Wipe(void* data, std::size_t size)
{
    if (size != 0) ::explicit_bzero(data, size);
}

#pragma once
// Memory for secrets, from the system: whole pages of their own, kept from
// swap and core dumps where the system allows, wiped before they go back.
// The seam between uGuardedText and each system.

#include <cstddef>

namespace GuardedPages {

// At least `size` bytes of pages; `length` gets what was taken. Throws
// std::bad_alloc.
char* Take(std::size_t size, std::size_t& length);
// Wipes and gives back what Take gave.
void Give(char* pages, std::size_t length);
// Not optimised away, unlike a memset of memory about to be freed.
void Wipe(void* data, std::size_t size);

}  // namespace GuardedPages

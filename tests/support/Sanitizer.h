#pragma once
// WAKANTO_ADDRESS_SANITIZER is 1 in a build with the address sanitizer (gcc
// says so in a macro, clang as a feature): its shadow memory makes a
// process's memory, as measured or scanned, another thing.

#if defined(__SANITIZE_ADDRESS__)
#define WAKANTO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WAKANTO_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef WAKANTO_ADDRESS_SANITIZER
#define WAKANTO_ADDRESS_SANITIZER 0
#endif

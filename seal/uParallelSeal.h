#pragma once
// Many key derivations at once: sealing a staff spreads the Argon2id work of
// its plans over the machine's cores, as many at a time as memory allows.

#include <cstddef>
#include <cstdint>
#include <functional>

// How many derivations of `memoryPerTask` bytes to run at once for `tasks`
// of them: the cores, bounded by three quarters of the memory available
// now, never fewer than one nor more than `tasks`.
unsigned ParallelSealThreads(std::size_t tasks, std::uint64_t memoryPerTask);

// Runs work(i) for every i below `count` on `threads` threads, and calls
// progress(done) on the calling thread as tasks finish (at least once at
// the end). All or nothing: where a task throws, no task starts after it and
// the first exception is thrown here once every thread has stopped.
void RunInParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
                   const std::function<void(std::size_t done)>& progress = {});

/*
 * Works out how many memory-hungry tasks may run side by side and runs a numbered batch of them on
 * a pool of threads. Workers draw the next index from a counter under one mutex, run the task with
 * the mutex released and report through a condition variable. The calling thread meanwhile passes
 * progress on, then joins the pool and rethrows the first exception.
 */
#include "uParallelSeal.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
std::uint64_t AvailableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    std::uint64_t kib = 0;
    std::string unit;
    while (meminfo >> name >> kib >> unit)
        if (name == "MemAvailable:") return kib * 1024;
    return 0;
}

}  // namespace

unsigned ParallelSealThreads(std::size_t tasks, std::uint64_t memoryPerTask)
{
    std::uint64_t threads = std::max(1u, std::thread::hardware_concurrency());
    // Dividing by 4 before multiplying by 3 keeps the product from overflowing: 8 GiB available
    // and 1 GiB a task give 6 threads. Too little memory for one task still gives 1.
    if (const std::uint64_t available = AvailableMemory(); available > 0 && memoryPerTask > 0)
        threads = std::min(threads, std::max<std::uint64_t>(1, available / 4 * 3 / memoryPerTask));
    threads = std::min<std::uint64_t>(threads, std::max<std::size_t>(tasks, 1));
    return static_cast<unsigned>(threads);
}

void RunInParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
                   const std::function<void(std::size_t done)>& progress)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0, done = 0, running = 0;
    std::exception_ptr failure;
    const auto worker = [&] {
        std::unique_lock lock(mutex);
        // A failure is looked for before each index is taken, so tasks already running finish but
        // no new one begins.
        while (!failure && next < count) {
            const std::size_t i = next++;
            lock.unlock();
            std::exception_ptr thrown;
            try {
                work(i);
            } catch (...) {
                thrown = std::current_exception();
            }
            lock.lock();
            if (thrown && !failure) failure = thrown;
            ++done;
            changed.notify_all();
        }
        --running;
        changed.notify_all();
    };
    std::vector<std::thread> pool;
    {
        const std::lock_guard lock(mutex);
        running = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(count, 1))));
    }
    const unsigned started = static_cast<unsigned>(running);
    try {
        for (unsigned t = 0; t < started; ++t) pool.emplace_back(worker);
    } catch (...) {
        // No thread to be had: the ones started, or this one, do the work.
        const std::lock_guard lock(mutex);
        // Subtracted, not assigned, because workers already started may have counted themselves
        // out by now.
        running -= started - static_cast<unsigned>(pool.size());
    }
    if (pool.empty()) {
        {
            const std::lock_guard lock(mutex);
            ++running;
        }
        worker();
    }
    std::size_t shown = 0;
    {
        std::unique_lock lock(mutex);
        while (running > 0) {
            changed.wait(lock, [&] { return running == 0 || done != shown; });
            if (done == shown || running == 0) continue;
            shown = done;
            if (progress) {
                // Released so that a slow callback does not hold up the workers.
                lock.unlock();
                progress(shown);
                lock.lock();
            }
        }
    }
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
    if (progress) progress(done);
}

#pragma once
// What the start-up benchmark's programs tell it at their first complete
// paint: the monotonic clock then and how many shared libraries the process
// has mapped, one line into the file that WAKANTO_BENCH_REPORT names (these
// programs are built for the benchmark alone and never shipped).

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <string>

inline int MappedLibraries()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> libraries;
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos) libraries.insert(path);
    }
    return int(libraries.size());
}

inline void ReportFirstPaint()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* file = std::getenv("WAKANTO_BENCH_REPORT");
    if (file == nullptr) return;
    if (FILE* out = std::fopen(file, "w")) {
        std::fprintf(out, "%lld %d\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec, MappedLibraries());
        std::fclose(out);
    }
}

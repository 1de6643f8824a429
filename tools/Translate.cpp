#include "Translate.h"

#include <clocale>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef WAKANTO_LOCALEDIR
#define WAKANTO_LOCALEDIR "/usr/share/locale"
#endif

std::string Format(const char* pattern, std::initializer_list<std::string> args)
{
    const std::vector<std::string> values(args);
    std::string out;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (p[0] == '{' && p[1] >= '1' && p[1] <= '9' && p[2] == '}') {
            const auto index = static_cast<std::size_t>(p[1] - '1');
            if (index < values.size()) {
                out += values[index];
                p += 2;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

namespace {

std::string CatalogueFolder()
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<std::size_t>(n));
        path = path.substr(0, path.rfind('/') + 1) + "../share/locale";
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path;
    }
    return WAKANTO_LOCALEDIR;
}

}  // namespace

void StartTranslation()
{
    // Only the messages follow the user's language; numbers, dates and the
    // handling of bytes keep the forms that scripts and plan files rely on.
    std::setlocale(LC_MESSAGES, "");
    ::bindtextdomain("wakanto-plan", CatalogueFolder().c_str());
    // The tool writes UTF-8 whatever the locale's character set.
    ::bind_textdomain_codeset("wakanto-plan", "UTF-8");
    ::textdomain("wakanto-plan");
}

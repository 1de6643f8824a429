#include "Translate.h"

#include <clocale>
#include <vector>

#include "ToolFiles.h"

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

void StartTranslation()
{
    // Only the messages follow the user's language; numbers, dates and the
    // handling of bytes keep the forms that scripts and plan files rely on.
    // Unqualified: on Windows it is libintl's, which knows LC_MESSAGES.
    setlocale(LC_MESSAGES, "");
    ToolFiles::BindCatalogue("wakanto-plan");
    // The tool writes UTF-8 whatever the locale's character set.
    ::bind_textdomain_codeset("wakanto-plan", "UTF-8");
    ::textdomain("wakanto-plan");
}

#include "uCodePage1250.h"

#include <algorithm>

#include "uCp1250.h"

QString FromCp1250(const std::string& bytes)
{
    const std::string utf8 = Cp1250ToUtf8Lossy(bytes);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

bool ToCp1250(const QString& text, std::string& bytes)
{
    // A lone surrogate would turn into a stand-in character on the way to UTF-8.
    if (!text.isValidUtf16()) return false;
    QByteArray utf8 = text.toUtf8();
    std::size_t badAt = 0;
    const bool converted = Utf8ToCp1250(std::string_view(utf8.constData(), std::size_t(utf8.size())), bytes, badAt);
    // The text may be a password: its UTF-8 form is not left behind.
    std::fill(utf8.begin(), utf8.end(), '\0');
    return converted;
}

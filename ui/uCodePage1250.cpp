#include "uCodePage1250.h"

#include <QTextCodec>

namespace {

QTextCodec& Cp1250()
{
    static QTextCodec* const codec = QTextCodec::codecForName("windows-1250");
    Q_ASSERT(codec);
    return *codec;
}

} // namespace

QString FromCp1250(const std::string& bytes)
{
    return Cp1250().toUnicode(bytes.data(), int(bytes.size()));
}

bool ToCp1250(const QString& text, std::string& bytes)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray encoded = Cp1250().fromUnicode(text.constData(), int(text.size()), &state);
    bytes.assign(encoded.constData(), std::size_t(encoded.size()));
    return state.invalidChars == 0 && state.remainingChars == 0;
}

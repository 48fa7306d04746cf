// The language lookup on any language file and any window name, text key and key length:
// a text comes back without blanks around it, and captions give a text key or none.
//
// Input: one byte for the language, one for the key length, then the window name and the text
// key (UTF-8, each ended by a NUL byte), then the bytes of the language file.
#include "settings/language.h"

#include "settings/installation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The next NUL-ended field of the input, consumed.
QString takeField(QByteArrayView& input)
{
    const qsizetype end = input.indexOf('\0');
    const QByteArrayView field = end < 0 ? input : input.first(end);
    input = end < 0 ? QByteArrayView() : input.sliced(end + 1);
    return QString::fromUtf8(field);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    static const bool configMade = QDir(folder.path()).mkpath(u"config"_s);
    require(configMade);
    if (size < 2)
        return 0;

    ivr::Installation installation;
    installation.programFolder = folder.path();
    installation.languageIndex = data[0] % 3;
    const int keyLength = int(data[1] % 8) - 1;
    QByteArrayView input(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);
    const QString section = takeField(input);
    const QString key = takeField(input);

    QFile file(installation.languageFilePath());
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    require(file.write(input.data(), input.size()) == input.size());
    file.close();

    const QString text = ivr::LoadText(installation, section, key, keyLength);
    require(text.isEmpty() || (!isBlank(text.front()) && !isBlank(text.back())));

    if (const std::optional<QString> captionKey = ivr::localizedCaptionKey(section))
        require(captionKey->size() <= 4 && section.startsWith(*captionKey));
    return 0;
}

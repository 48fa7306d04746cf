#pragma once

#include "settings/profilestore.h"
#include "settings/settings.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace ivr {

// Why a value the user entered is not in the library's settings file: the file's code page has
// no place for some of its characters, it is longer than a value is read back, or the write
// itself failed (the folder is gone, the disk is full).
struct ValueRefusal
{
    enum class Reason
    {
        Characters,
        TooLong,
        NotWritten
    };
    Reason reason = Reason::NotWritten;
    QString key;
    QString value;
    QString characters;  // Characters: those the file cannot hold, each once, in order
    qsizetype bytes = 0; // TooLong: the value's length in the code page
    CodePage codePage = CodePage::Western;
};

// Nothing when a settings file in this code page holds value as one value, whole and unchanged.
std::optional<ValueRefusal> valueRefusal(const QString& key, const QString& value,
                                         CodePage codePage);

// Checks the value first and calls write only when the file can hold it; nothing when the value
// is stored now, else why not.
std::optional<ValueRefusal> storeValue(const Settings& settings, const QString& key,
                                       const QString& value, const std::function<bool()>& write);

// The sentence that tells the user which value was not stored and why.
QString refusalText(const Installation& installation, const ValueRefusal& refusal);
// The same for one value whose old stored value stays: the reason, then that the old one is kept.
QString refusalMessage(const Installation& installation, const ValueRefusal& refusal);

} // namespace ivr

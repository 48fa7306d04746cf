#pragma once

#include "settings/installation.h"
#include "settings/languagetext.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace ivr {

// LanguageIndex for a Windows locale identifier: 1 for 2052, 4 and 4100; 2 for 1028 and 3076;
// 0 for any other.
int DetectLanguage(int localeId);

// The locale identifier of a POSIX locale name such as "zh_CN.UTF-8" (1033 when unknown).
int localeIdForName(QStringView localeName);

// The locale identifier of this process: LC_ALL, else LC_MESSAGES, else LANG.
int systemLocaleId();

// "english.lng", "chinese.lng" or "big5.lng" by LanguageIndex.
QString languageFileName(int languageIndex);

// A time as the interface language writes it, shortly: its own date order and a 24-hour clock
// where the locale asks for a day period Qt cannot write.
QString shortDateTimeText(int languageIndex, const QDateTime& time);

// The language text of [section] for the first keyLength characters of key; "" when missing.
QString LoadText(const Installation& installation, QStringView section, QStringView key,
                 int keyLength = 4);

// The text in the installation's language, filled in; the English wording when the language file
// lacks its key, so that a message never reads as empty.
QString textIn(const Installation& installation, const LanguageText& text);
// The error's message in the installation's language (see settings/languagetext).
QString errorText(const Installation& installation, const Error& error);

// The text key under which a control's caption is replaced when a window is localised,
// or nothing when the caption stays (empty, "-", or a leading number of 0).
std::optional<QString> localizedCaptionKey(const QString& caption);

// The path with exactly one trailing separator added when it has none.
QString withTrailingSeparator(const QString& path);

} // namespace ivr

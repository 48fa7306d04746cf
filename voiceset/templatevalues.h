#pragma once

#include "settings/settings.h"

#include <QHash>
#include <QString>

namespace ivr {

// The values of a settings file held in memory, read once: decoding a voice file set tries
// thousands of operation choices, each looking up [ListView] and [Oper] entries.
// Names are matched without regard to case, as the settings store does.
class TemplateValues
{
public:
    TemplateValues() = default;

    // Every entry of the current library's settings file, read through the settings store.
    static TemplateValues ofLibrary(const Settings& settings);
    // Every entry of the settings template of a model.
    static TemplateValues ofTemplate(const Installation& installation, int modelIndex);

    void set(const QString& section, const QString& key, const QString& value);
    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const;

private:
    static TemplateValues ofFile(const QString& path, const Installation& installation);
    static QString slot(const QString& section, const QString& key);

    QHash<QString, QString> m_values;
};

} // namespace ivr

/*
 * Copies a settings file into a hash once and answers lookups from memory. ofLibrary and
 * ofTemplate choose the path, ofFile does the copying through the shared store, and set and value
 * meet in slot, which builds the same key for writing and for looking up.
 */
#include "voiceset/templatevalues.h"

#include "settings/profilestore.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

TemplateValues TemplateValues::ofLibrary(const Settings& settings)
{
    return ofFile(settings.installation().librarySettingsPath(), settings.installation());
}

TemplateValues TemplateValues::ofTemplate(const Installation& installation, int modelIndex)
{
    return ofFile(installation.templatePath(modelIndex), installation);
}

TemplateValues TemplateValues::ofFile(const QString& path, const Installation& installation)
{
    ProfileStore& store = ProfileStore::shared();
    const CodePage codePage = installation.codePage();
    TemplateValues values;
    for (const QString& section : store.sections(path, codePage)) {
        for (const QString& key : store.keys(path, section, codePage)) {
            // The first section and the first entry of a name win, as on every read.
            if (!values.m_values.contains(slot(section, key)))
                values.set(section, key, store.read(path, section, key, QString(), codePage));
        }
    }
    return values;
}

// Replaces a value already held, so ofFile has to check for one before it calls this.
void TemplateValues::set(const QString& section, const QString& key, const QString& value)
{
    m_values.insert(slot(section, key), value);
}

QString TemplateValues::value(const QString& section, const QString& key,
                              const QString& defaultValue) const
{
    // The default stands in for an absent entry only; one held with an empty text gives that text.
    const auto found = m_values.constFind(slot(section, key));
    return found == m_values.cend() ? defaultValue : *found;
}

QString TemplateValues::slot(const QString& section, const QString& key)
{
    // The line break keeps the two names apart: without it, ab with c and a with bc would share a
    // slot.
    return section.toCaseFolded() + u'\n' + key.toCaseFolded();
}

} // namespace ivr

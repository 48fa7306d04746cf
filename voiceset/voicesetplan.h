#pragma once

#include "settings/installation.h"
#include "voiceset/folderlisting.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ivr {

// One file of a voice file set, as Make will write it.
struct VoiceSetEntry
{
    enum class Kind
    {
        Tone,
        Menu,
        NoDial,
        System,
        Group,
        Ring,
        Segment,
        Key
    };
    enum class Content
    {
        Copy,
        Empty
    };

    Kind kind = Kind::Menu;
    QString fileName; // directly in the output folder
    Content content = Content::Empty;
    QString sourcePath;     // what a copy is made of; "" for an empty file
    QString nodeKey;        // the menu node a menu or no-dial file belongs to
    qint64 sourceSize = -1; // the source's size when the plan was made; -1 when not measured
    // Why this file cannot be made; Make stops here with this as its error description.
    QString problem;

    bool isCopy() const { return content == Content::Copy; }
};

// Everything Make writes, in the order it writes it. Built without touching the output folder,
// so that a preview and Make always agree.
struct VoiceSetPlan
{
    // What stops Make that belongs to no one file, such as a settings file that cannot be read
    // as it is: a set of defaults must never stand in for the library's own.
    QStringList setProblems;
    QString outputFolder;        // leading and trailing blanks removed
    QString outputFolderProblem; // why Make must never replace this folder; "" when it may
    // What the output folder holds that Make did not write: Make deletes it only when told to.
    QStringList foreignFiles;
    QList<VoiceSetEntry> entries;
    // The library settings file the set is made from; Make keeps a copy of it in its history.
    QString librarySettingsFile;

    // The first description that would end Make whatever it is told about foreign files, or ""
    // when Make can run to the end.
    QString firstProblem() const;
    qsizetype copyCount() const;
};

// The tone file every voice file set starts with, or its problem when the file is missing.
VoiceSetEntry toneEntry(const Installation& installation);

// A copy entry whose source is checked now; a missing or unreadable source is its problem.
// Problems are told in the interface language of installation.
VoiceSetEntry copyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                        const QString& fileName, const QString& sourcePath);
// The same for the file called name in folder, checked in the folder's listing.
VoiceSetEntry copyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                        const QString& fileName, const FolderListing& folder, const QString& name);
VoiceSetEntry emptyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                         const QString& fileName);
// A copy entry that cannot be made, for the reason given; its source is never looked at.
VoiceSetEntry refusedCopyEntry(VoiceSetEntry::Kind kind, const QString& fileName,
                               const QString& problem);

// A file name that would land outside the output folder is refused: "" when the name is safe.
QString fileNameProblem(const Installation& installation, const QString& fileName);

// Why the current library's settings file cannot be made from: it is missing, a link, no
// regular file or unreadable. "" when it is a readable regular file, or when no library is open.
QString settingsFileProblem(const Installation& installation);

} // namespace ivr

#pragma once

#include "catalogue/catalogue.h"
#include "settings/installation.h"

#include <QString>
#include <functional>

namespace ivr {

// A new voice library is built in a hidden staging folder directly below the program folder, so
// that no one sees it half-made, and then put in place and listed in one step:
//
//   LibraryStaging staging(installation, catalogue);
//   ... write the library into staging.path(), or through staging.installation() ...
//   staging.commit(name, type);
//
// commit() never replaces or merges into anything that has the name by then, and takes back
// what it did when the catalogue refuses the row. A staging that is not committed (an error, an
// exception) is removed with the object.
//
// A staging folder is locked (flock) by its maker for the object's lifetime, which the system
// ends with the process however it ends. Making a staging first removes the staging folders of
// killed imports: folders named exactly like a staging folder, not listed in the catalogue,
// whose lock nobody holds; and a library folder that a commit killed before its catalogue row
// left (its lock file, free, names it: the commit empties it once the row is written, so a
// complete library is never taken for a leftover); with each, the shared files it made that no
// listed library chooses and no running import uses. A listed library whose commit was killed
// after its row is completed instead. Links are never followed. Every failure throws Error.
class LibraryStaging
{
public:
    LibraryStaging(const Installation& installation, Catalogue& catalogue);
    ~LibraryStaging();
    LibraryStaging(const LibraryStaging&) = delete;
    LibraryStaging& operator=(const LibraryStaging&) = delete;

    QString path() const;
    // The installation with the staged library as its current library.
    Installation installation() const;
    // Puts the staged library in place as the library name and adds its catalogue row.
    void commit(const QString& name, LibraryType type);
    // Called before the import makes a file in the shared ogm/src folder: the file goes with the
    // staging when the import never ends, unless a listed library chooses it or another running
    // import uses it by then, and stays once the commit is complete if the library chooses it.
    void claimSharedFile(const QString& path);
    // Called when the file claimed at path was made by someone else first: it is not this
    // import's to remove.
    void disclaimSharedFile(const QString& path);
    // Takes a file that is in the shared ogm/src folder for the new library when fits() says so,
    // deciding under the lock that every clean-up of that folder takes: true when it is taken,
    // and from then on no other import's clean-up removes it.
    bool useSharedFile(const QString& path, const std::function<bool()>& fits);

private:
    void open();
    void removeStaging();
    // The file name in the shared folder of a path there; throws for any other path.
    QString sharedName(const QString& path) const;

    Installation m_installation;
    Catalogue& m_catalogue;
    QString m_name;
    int m_programFolder = -1; // the program folder, open for the *at calls
    int m_folder = -1;        // the staging folder, open to know it again
    int m_lock = -1;
    bool m_staged = false; // the staging folder is ours and is to be removed
};

// Whether a name is one that LibraryStaging gives its staging folders.
bool isLibraryStagingName(const QString& name);

// Removes what killed imports left in the program folder: their staging folders, and a library
// folder put in place whose catalogue row never came (it still holds the staging's lock file,
// and nobody holds the lock). The import was never confirmed, so its library goes, and its name
// is free again. Imports call it before they judge a name free; looking at names never does.
void removeKilledImports(const Installation& installation, const Catalogue& catalogue);

} // namespace ivr

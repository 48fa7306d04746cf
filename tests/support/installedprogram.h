#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace ivr::test {

// The program as a package installs it, in a folder of the test's own: a copy of the built
// ivrdesk-cli in root/usr/lib/ivrdesk and delivered data in root/usr/share/ivrdesk, and a user
// with a home and an XDG data folder there too.
//
//   InstalledProgram program;                        // delivers the build's fresh data
//   runCliCopy(program.cli(), {u"libraries"_s}, program.environment());
//   treeDigest(program.userFolder());                // root/data/ivrdesk
class InstalledProgram
{
public:
    InstalledProgram();

    QString root() const { return m_dir.path(); }
    QString cli() const;
    QString deliveredFolder() const;
    QString dataHome() const;   // $XDG_DATA_HOME
    QString userFolder() const; // $XDG_DATA_HOME/ivrdesk
    // The test's environment with HOME and XDG_DATA_HOME pointing into root.
    QProcessEnvironment environment() const;

    // Puts a copy of that folder in place of the delivered data, as a new package would.
    void deliver(const QString& folder) const;

private:
    QTemporaryDir m_dir;
};

// A folder laid out as the package's delivered data, made from the build's program folder:
// config/, tone/, the delivered libraries and ogm/, without the modules.
void copyDeliveredData(const QString& to);

// Copies a folder with everything below it; false when something could not be copied.
bool copyTree(const QString& from, const QString& to);

} // namespace ivr::test

/*
 * Forwards each call to the archive module's function table and throws the failure it returns. The
 * constructor obtains the handle that the other methods pass back, and the destructor closes it.
 */
#include "archive/zipreader.h"

#include "files/programmodule.h"

namespace ivr {

ZipReader::ZipReader(const QString& archivePath) : m_tools(archiveTools())
{
    throwModuleFailure(m_tools.openReader(archivePath, m_reader));
}

ZipReader::~ZipReader()
{
    m_tools.closeReader(m_reader);
}

std::optional<ZipReader::Entry> ZipReader::next()
{
    std::optional<Entry> entry;
    throwModuleFailure(m_tools.nextEntry(*m_reader, entry));
    return entry;
}

QByteArray ZipReader::readPiece()
{
    QByteArray piece;
    throwModuleFailure(m_tools.readPiece(*m_reader, piece));
    return piece;
}

} // namespace ivr

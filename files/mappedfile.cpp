#include "files/mappedfile.h"

namespace ivr {

MappedFile::MappedFile(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly) || m_file.size() == 0)
        return;
    m_mapped = m_file.map(0, m_file.size());
    if (m_mapped) {
        m_bytes = QByteArrayView(reinterpret_cast<const char*>(m_mapped), m_file.size());
        return;
    }
    m_read = m_file.readAll();
    m_readFailed = m_file.error() != QFileDevice::NoError;
    m_bytes = m_read;
}

MappedFile::~MappedFile()
{
    if (m_mapped)
        m_file.unmap(m_mapped);
}

} // namespace ivr

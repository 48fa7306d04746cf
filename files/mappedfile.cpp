#include "files/mappedfile.h"

#include <sys/mman.h>

namespace ivr {

namespace {

// Read whole where a file cannot be mapped: far more than any prompt, far less than memory.
constexpr qint64 longestRead = qint64(64) << 20;

} // namespace

MappedFile::MappedFile(const QString& path) : m_file(path)
{
    if (!m_file.isOpen() || m_file.size() == 0)
        return;
    const qint64 size = m_file.size();
    void* mapped = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, m_file.descriptor(), 0);
    if (mapped != MAP_FAILED) {
        m_mapped = mapped;
        m_bytes = QByteArrayView(static_cast<const char*>(mapped), size);
        return;
    }
    m_readFailed = true;
    if (size > longestRead)
        return;
    m_read.resize(size);
    const qint64 got = m_file.readAt(m_read.data(), size, 0);
    m_readFailed = got < 0;
    m_read.truncate(qMax(got, qint64(0)));
    m_bytes = m_read;
}

MappedFile::~MappedFile()
{
    if (m_mapped)
        ::munmap(m_mapped, size_t(m_bytes.size()));
}

} // namespace ivr

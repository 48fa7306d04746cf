#pragma once

#include <QString>
#include <stdexcept>

namespace ivr {

// An error that ends an operation. Its description is what the user is shown.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }
    QString description() const { return m_description; }

private:
    QString m_description;
};

// A number that does not fit the integer type it has to become.
class OverflowError : public Error
{
public:
    using Error::Error;
};

} // namespace ivr

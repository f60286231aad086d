#pragma once

#include <stdexcept>
#include <string>

namespace orbis
{

/// Root of every error the product raises on purpose. Anything derived from it carries a message
/// meant for a person; the import loop logs such errors per record and goes on.
class EError : public std::runtime_error
{
public:
    explicit EError(const std::string& aMessage) : std::runtime_error(aMessage) {}
};

/// A read ran past the end of a file or buffer.
class EReadError : public EError
{
public:
    using EError::EError;
};

/// A file could not be opened or created.
class EFileOpenError : public EError
{
public:
    using EError::EError;
};

} // namespace orbis

#pragma once

#include "base/Error.h"

namespace orbis
{

/// An angle text that cannot be read ("Некорректное значение угла").
class EGeometryException : public EError
{
public:
    using EError::EError;
};

/// A value does not fit the integer it has to become (an angle too large to be counted in
/// whole degrees, or not a number).
class ERangeError : public EError
{
public:
    using EError::EError;
};

} // namespace orbis

#pragma once

#include <string>

namespace orbis
{

/// The full path of the executable or shared library that contains anAddress (any function or
/// variable of that module). Empty when the address belongs to no loaded module.
std::string ModuleFileNameOf(const void* anAddress);

} // namespace orbis

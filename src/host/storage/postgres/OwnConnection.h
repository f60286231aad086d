#pragma once

#include "host/storage/SqlConnection.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orbis
{

/// A connection of its own to the map database that aDatabase names (a file, or a postgresql://
/// address as TMapDatabase::Open takes it), for reading beside the database's own connection on
/// another thread: the window draws and counts through one. A file is opened for reading and
/// writing (the window's worker builds the spatial index through it). Raises ESqlError or
/// EHostError when it cannot be opened.
std::unique_ptr<TSqlConnection> OpenOwnConnection(const std::string& aDatabase);

/// A number that changes when some connection commits a change of map objects, read cheaply: on
/// SQLite the file's data version, on PostgreSQL the server's count of rows written into the
/// object tables (its statistics, which follow a commit within a second or so).
std::int64_t CommittedDataVersion(TSqlConnection& aDb);

} // namespace orbis

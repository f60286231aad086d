#pragma once

#include <string>
#include <string_view>

namespace orbis
{

/// Whether a --db value names a PostgreSQL database ("postgresql://..." or "postgres://...", libpq's
/// own address syntax) rather than a file.
bool IsPostgresAddress(std::string_view aDatabase);

/// Whether the address carries a password (in its user part or as a password parameter). Such an
/// address is refused: a password on a command line is seen by every user of the machine and lands
/// in shell histories and logs; libpq takes it from PGPASSWORD or ~/.pgpass instead.
bool AddressHasPassword(std::string_view anAddress);

} // namespace orbis

#pragma once

// A schema of its own on the PostgreSQL server that ORBIS_TEST_PG names, for one test: created
// empty, dropped at the end. Without ORBIS_TEST_PG there is no server and the test skips; a server
// that was promised and cannot be reached fails the test.
#include "host/storage/SqliteDatabase.h"
#include "host/storage/postgres/PgConnection.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace orbis::test
{

class TPgTestSchema
{
public:
    explicit TPgTestSchema(const std::string& aPrefix)
    {
        const char* base = std::getenv("ORBIS_TEST_PG");
        if (!base || !*base)
            return;
        FBase = base;
        FName = aPrefix + "_" + std::to_string(getpid());
        TPgConnection admin(FBase);
        admin.Exec("DROP SCHEMA IF EXISTS " + QuoteIdentifier(FName) + " CASCADE");
        admin.Exec("CREATE SCHEMA " + QuoteIdentifier(FName));
        FAddress = FBase + (FBase.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
                   FName + "%2Cpublic";
    }
    ~TPgTestSchema()
    {
        if (FName.empty())
            return;
        try
        {
            TPgConnection admin(FBase);
            admin.Exec("DROP SCHEMA IF EXISTS " + QuoteIdentifier(FName) + " CASCADE");
        }
        catch (const std::exception&)
        {
            // The cluster is thrown away at the end anyway.
        }
    }
    TPgTestSchema(const TPgTestSchema&) = delete;
    TPgTestSchema& operator=(const TPgTestSchema&) = delete;

    /// Empty when no server is given.
    const std::string& Address() const { return FAddress; }
    static constexpr const char* SkipReason = "ORBIS_TEST_PG is not set: no PostgreSQL server for this test "
                                              "(eval \"$(scripts/pg-cluster.sh start)\" starts one)";

private:
    std::string FBase;
    std::string FName;
    std::string FAddress;
};

} // namespace orbis::test

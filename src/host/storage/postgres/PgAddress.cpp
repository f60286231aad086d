#include "host/storage/postgres/PgAddress.h"

#include <cctype>

namespace orbis
{

namespace
{

bool StartsWithNoCase(std::string_view aText, std::string_view aPrefix)
{
    if (aText.size() < aPrefix.size())
        return false;
    for (std::size_t i = 0; i < aPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(aText[i])) != aPrefix[i])
            return false;
    return true;
}

/// A query key as libpq reads it: percent escapes decoded, compared without case.
std::string DecodedKey(std::string_view aKey)
{
    std::string key;
    for (std::size_t i = 0; i < aKey.size(); ++i)
    {
        // A '%' not followed by two hex digits is kept as it is. For example, "pass%77ord" decodes
        // to "password".
        if (aKey[i] == '%' && i + 2 < aKey.size() && std::isxdigit(static_cast<unsigned char>(aKey[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(aKey[i + 2])))
        {
            key += static_cast<char>(std::stoi(std::string(aKey.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        }
        else
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(aKey[i])));
    }
    return key;
}

} // namespace

bool IsPostgresAddress(std::string_view aDatabase)
{
    return StartsWithNoCase(aDatabase, "postgresql://") || StartsWithNoCase(aDatabase, "postgres://");
}

bool AddressHasPassword(std::string_view anAddress)
{
    const std::size_t scheme = anAddress.find("://");
    if (scheme == std::string_view::npos)
        return false;
    const std::string_view rest = anAddress.substr(scheme + 3);
    const std::size_t query = rest.find('?');
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?"));
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos)
        return true;
    if (query == std::string_view::npos)
        return false;
    std::string_view parameters = rest.substr(query + 1);
    // The parameters are split on '&', and a pair without '=' is all key. For
    // "?sslmode=require&Password=x", the second key decodes to "password".
    while (!parameters.empty())
    {
        const std::size_t amp = parameters.find('&');
        const std::string_view pair = parameters.substr(0, amp);
        const std::string key = DecodedKey(pair.substr(0, pair.find('=')));
        if (key == "password" || key == "sslpassword")
            return true;
        if (amp == std::string_view::npos)
            break;
        parameters.remove_prefix(amp + 1);
    }
    return false;
}

} // namespace orbis

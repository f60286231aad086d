#pragma once

#include "hostapi/OrbisApi.h"
#include "platform/ComPtr.h"

#include <memory>
#include <string>
#include <string_view>

namespace orbis
{

class TGlobalIdRecogniser;

/// Looks things up in the host through its automation root. Every operation but DbIsActive
/// first checks that a host is linked and raises "Ошибка доступа TOrbisAPIHelper, не
/// установлена связь с Орбис" when none is; failing host calls raise EOleException.
class TOrbisAPIHelper
{
public:
    TOrbisAPIHelper();
    explicit TOrbisAPIHelper(TComPtr<IOrbisApplication> anApp);
    virtual ~TOrbisAPIHelper();
    TOrbisAPIHelper(const TOrbisAPIHelper&) = delete;
    TOrbisAPIHelper& operator=(const TOrbisAPIHelper&) = delete;

    /// Raises the link error when no host is linked.
    virtual void CheckLinked() const;
    virtual void LinkWithOrbis(TComPtr<IOrbisApplication> anApp);
    /// The name the link error shows.
    virtual const char* ClassName() const { return "TOrbisAPIHelper"; }

    const TComPtr<IOrbisApplication>& App() const { return FApp; }
    /// The open database, or empty when none is open.
    TComPtr<IOrbisDb> GetDb() const;
    /// False without a host; otherwise whether a database is open. Raises only when the host call
    /// fails.
    bool DbIsActive() const;
    /// The local form of an identifier (TOrbisDbHelper::ToLocalId on the open database); raises
    /// "Ошибка доступа, закрыта база данных" when no database is open.
    std::string ToLocalId(const std::string& aGlobalId) const;
    /// The style with that identifier (local or global), or empty when it does not exist or no
    /// database is open; a malformed identifier raises EInvalidOrbisGlobalID.
    TComPtr<IOrbisStyle> TryGetStyle(const std::string& anId) const;
    /// Whether a text has the textual form of a global identifier (optional braces or
    /// parentheses and hyphens around the GUID digits, then decimal digits; any letter case).
    bool LooksLikeGlobalId(std::string_view aText) const;

private:
    void CheckDatabase() const;

    TComPtr<IOrbisApplication> FApp;
    std::shared_ptr<const TGlobalIdRecogniser> FGlobalIDRegExp;
};

} // namespace orbis

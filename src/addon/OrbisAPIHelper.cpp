/*
 * Wraps the host application pointer for lookups. Every helper shares the process-wide recogniser.
 * CheckLinked and CheckDatabase raise the formatted messages before any host call. A style lookup
 * goes from GetDb through ToLocalId to the database's StyleExists and GetStyle.
 */
#include "addon/OrbisAPIHelper.h"

#include "base/MessageFormat.h"
#include "addon/GlobalIdRecogniser.h"
#include "addon/Messages.h"
#include "addon/OrbisDbHelper.h"
#include "platform/OleCheck.h"
#include "platform/WideString.h"


namespace orbis
{

// The linking constructor delegates here, so both constructors share the recogniser.
TOrbisAPIHelper::TOrbisAPIHelper() : FGlobalIDRegExp(TGlobalIdRecogniser::Shared()) {}

TOrbisAPIHelper::TOrbisAPIHelper(TComPtr<IOrbisApplication> anApp) : TOrbisAPIHelper()
{
    FApp = std::move(anApp);
}

TOrbisAPIHelper::~TOrbisAPIHelper() = default;

void TOrbisAPIHelper::CheckLinked() const
{
    // ClassName is virtual, so a derived helper's own name appears in the message.
    if (!FApp)
        throw EError(FormatMessage(messages::NotLinkedWithOrbis, {ClassName()}));
}

void TOrbisAPIHelper::LinkWithOrbis(TComPtr<IOrbisApplication> anApp)
{
    FApp = std::move(anApp);
}

TComPtr<IOrbisDb> TOrbisAPIHelper::GetDb() const
{
    CheckLinked();
    TComPtr<IOrbisDb> db;
    // OleCheck raises only on a failing HRESULT; a successful call with no open database leaves db
    // empty.
    OleCheck(FApp->get_ActiveDb(db.Out()));
    return db;
}

bool TOrbisAPIHelper::DbIsActive() const
{
    // This skips CheckLinked, so an unlinked helper is probed quietly instead of raising.
    if (!FApp)
        return false;
    TComPtr<IOrbisDb> db;
    OleCheck(FApp->get_ActiveDb(db.Out()));
    return static_cast<bool>(db);
}

void TOrbisAPIHelper::CheckDatabase() const
{
    CheckLinked();
    if (!DbIsActive())
        throw EError(messages::DatabaseClosed);
}

std::string TOrbisAPIHelper::ToLocalId(const std::string& aGlobalId) const
{
    // Because CheckDatabase runs first, even an empty or 12-character identifier raises when no
    // database is open, although TOrbisDbHelper would return it unchanged.
    CheckDatabase();
    return TOrbisDbHelper::ToLocalId(GetDb().Get(), aGlobalId);
}

TComPtr<IOrbisStyle> TOrbisAPIHelper::TryGetStyle(const std::string& anId) const
{
    // GetDb raises when no host is linked, so the empty result here comes only from a linked host
    // with no open database.
    TComPtr<IOrbisDb> db = GetDb();
    if (!db)
        return {};
    // One wide string serves both host calls; an empty identifier converts to "" and is still
    // passed to StyleExists.
    const TBStr localId(ToLocalId(anId));
    VARIANT_BOOL exists = VARIANT_FALSE;
    OleCheck(db->StyleExists(localId.Get(), &exists));
    // Existence is checked first, so a missing style answers empty instead of letting GetStyle
    // fail and raise.
    if (exists == VARIANT_FALSE)
        return {};
    TComPtr<IOrbisStyle> style;
    OleCheck(db->GetStyle(localId.Get(), style.Out()));
    return style;
}

bool TOrbisAPIHelper::LooksLikeGlobalId(std::string_view aText) const
{
    return FGlobalIDRegExp->Matches(aText);
}

} // namespace orbis

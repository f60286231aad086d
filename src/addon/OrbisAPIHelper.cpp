#include "addon/OrbisAPIHelper.h"

#include "base/MessageFormat.h"
#include "addon/Messages.h"
#include "addon/OrbisDbHelper.h"
#include "platform/OleCheck.h"
#include "platform/WideString.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <mutex>

namespace orbis
{

/// The compiled recogniser of global identifiers; one per process, shared by every helper.
class TGlobalIdRecogniser
{
public:
    TGlobalIdRecogniser()
    {
        static const char Pattern[] = "^[{(]?[0-9A-F]{8}[-]?(?:[0-9A-F]{4}[-]?){3}[0-9A-F]{12}[)}]?[0-9]+$";
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Pattern), PCRE2_ZERO_TERMINATED, PCRE2_CASELESS,
                              &errorCode, &errorOffset, nullptr);
        if (!FCode)
            throw EError("Cannot compile the global identifier pattern (PCRE2 error " +
                         std::to_string(errorCode) + ")");
    }
    ~TGlobalIdRecogniser() { pcre2_code_free(FCode); }
    TGlobalIdRecogniser(const TGlobalIdRecogniser&) = delete;
    TGlobalIdRecogniser& operator=(const TGlobalIdRecogniser&) = delete;

    bool Matches(std::string_view aText) const
    {
        pcre2_match_data* matchData = pcre2_match_data_create_from_pattern(FCode, nullptr);
        if (!matchData)
            return false;
        // Empty matches are not accepted.
        const int result = pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(aText.data()), aText.size(), 0,
                                       PCRE2_NOTEMPTY, matchData, nullptr);
        pcre2_match_data_free(matchData);
        return result > 0;
    }

    static std::shared_ptr<const TGlobalIdRecogniser> Shared()
    {
        static std::mutex mutex;
        static std::shared_ptr<const TGlobalIdRecogniser> shared;
        std::lock_guard lock(mutex);
        if (!shared)
            shared = std::make_shared<const TGlobalIdRecogniser>();
        return shared;
    }

private:
    pcre2_code* FCode = nullptr;
};

TOrbisAPIHelper::TOrbisAPIHelper() : FGlobalIDRegExp(TGlobalIdRecogniser::Shared()) {}

TOrbisAPIHelper::TOrbisAPIHelper(TComPtr<IOrbisApplication> anApp) : TOrbisAPIHelper()
{
    FApp = std::move(anApp);
}

TOrbisAPIHelper::~TOrbisAPIHelper() = default;

void TOrbisAPIHelper::CheckLinked() const
{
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
    OleCheck(FApp->get_ActiveDb(db.Out()));
    return db;
}

bool TOrbisAPIHelper::DbIsActive() const
{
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
    CheckDatabase();
    return TOrbisDbHelper::ToLocalId(GetDb().Get(), aGlobalId);
}

TComPtr<IOrbisStyle> TOrbisAPIHelper::TryGetStyle(const std::string& anId) const
{
    TComPtr<IOrbisDb> db = GetDb();
    if (!db)
        return {};
    const TBStr localId(ToLocalId(anId));
    VARIANT_BOOL exists = VARIANT_FALSE;
    OleCheck(db->StyleExists(localId.Get(), &exists));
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

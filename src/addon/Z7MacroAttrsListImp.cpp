/*
 * Implements the macro record list the host fills and reads. Records are held as owned copies in a
 * vector. Calls that can throw run inside GuardListCall, which turns a failure into a host error
 * report. GetCount and Clear only touch the vector and answer directly.
 */
#include "addon/Z7MacroAttrsListImp.h"

#include "addon/Messages.h"
#include "addon/Z7ErrorService.h"
#include "platform/ComGuard.h"
#include "platform/IntfCast.h"

namespace orbis
{

namespace
{

// Runs aBody under ComGuard. A normal return answers S_OK; a caught failure is reported under the
// macro list source, and the E_FAIL from ReportErrorToHost is answered.
template <class TBody> HRESULT GuardListCall(TBody&& aBody) noexcept
{
    return ComGuard(
        [&]
        {
            aBody();
            return S_OK;
        },
        [](const TComFailure& aFailure)
        { return ReportErrorToHost(messages::MacroListSource, aFailure.Text); });
}

} // namespace

IZ7MacroAttrsListImp::~IZ7MacroAttrsListImp()
{
    DoClear();
}

bool IZ7MacroAttrsListImp::GetInterface(REFIID aIid, void** anObject)
{
    // The IUnknown answer goes through the TInterface base, so every query for it yields the same
    // pointer.
    if (aIid == IUnknown::Iid)
    {
        *anObject = static_cast<IUnknown*>(static_cast<TInterface*>(this));
        return true;
    }
    if (aIid == IZ7MacroAttrsList::Iid)
    {
        *anObject = static_cast<IZ7MacroAttrsList*>(this);
        return true;
    }
    return false;
}

void IZ7MacroAttrsListImp::DoClear()
{
    // Records are destroyed from the last to the first.
    while (!FList.empty())
        FList.pop_back();
}

HRESULT IZ7MacroAttrsListImp::GetItem(std::int32_t i, TZ7MacroAttrs* anItem)
{
    if (!anItem)
        return E_POINTER;
    return GuardListCall(
        [&]
        {
            // The index is checked before anything is written, so a rejected call leaves *anItem
            // untouched.
            if (i < 0 || static_cast<std::size_t>(i) >= FList.size())
                throw EListError(i);
            *anItem = *FList[static_cast<std::size_t>(i)];
        });
}

HRESULT IZ7MacroAttrsListImp::GetCount(std::int32_t* aCount)
{
    if (!aCount)
        return E_POINTER;
    *aCount = static_cast<std::int32_t>(FList.size());
    return S_OK;
}

HRESULT IZ7MacroAttrsListImp::Clear()
{
    DoClear();
    return S_OK;
}

HRESULT IZ7MacroAttrsListImp::Add(std::int32_t i, const TZ7MacroAttrs* anItem)
{
    if (!anItem)
        return E_POINTER;
    return GuardListCall(
        [&]
        {
            // The record is copied before the index is checked; a rejected index frees the copy as
            // the exception leaves the lambda. With two records, Add(-1) and Add(2) both append,
            // Add(0) puts the copy first, and Add(3) fails.
            auto copy = std::make_unique<TZ7MacroAttrs>(*anItem);
            if (i < 0)
                FList.push_back(std::move(copy));
            else if (static_cast<std::size_t>(i) <= FList.size())
                FList.insert(FList.begin() + i, std::move(copy));
            else
                throw EListError(i);
        });
}

} // namespace orbis

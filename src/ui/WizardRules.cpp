/*
 * Pure helpers that map the code page box, format and throttle the progress counter, and pick each
 * page's buttons.
 */
#include "ui/WizardRules.h"

#include "base/MessageFormat.h"
#include "ui/Messages.h"


namespace orbis
{

TEncoding EncodingOfItemIndex(int anItemIndex)
{
    switch (anItemIndex)
    {
    case 1:
        return TEncoding::enMsDos866;
    case 2:
        return TEncoding::enUtf8;
    default:
        return TEncoding::enWindows1251;
    }
}

// Inverse of EncodingOfItemIndex; any encoding other than 866 and UTF-8 falls back to item 0, the
// Windows 1251 item.
int ItemIndexOfEncoding(TEncoding anEncoding)
{
    switch (anEncoding)
    {
    case TEncoding::enMsDos866:
        return 1;
    case TEncoding::enUtf8:
        return 2;
    default:
        return 0;
    }
}

std::string CountText(std::int32_t aProcessed, std::int32_t aTotal)
{
    return FormatMessage(MsgCountOf, {std::to_string(aProcessed), std::to_string(aTotal)});
}

bool IsProgressRefreshDue(std::int32_t aProcessed, std::int32_t aFeatureCount)
{
    // With 1200 features this refreshes at 500, 1000 and 1200; with a count of 0 every processed
    // value from 0 on qualifies.
    return aProcessed % ProgressRefreshInterval == 0 || aProcessed >= aFeatureCount;
}

TWizardButtons WizardButtons(int aPageIndex, int aPageCount, bool aFinished)
{
    TWizardButtons result;
    if (aFinished)
    {
        result.NextIsDone = true;
        return result;
    }
    // With three pages, page 0 enables only Next; page 1 enables Back and Next, which reads
    // "Готово"; page 2 enables neither, and Close reads "Прервать".
    result.PrevEnabled = aPageIndex > 0 && aPageIndex < aPageCount - 1;
    result.NextEnabled = aPageIndex < aPageCount - 1;
    result.NextIsDone = aPageIndex == aPageCount - 2;
    result.CloseIsStop = aPageIndex == aPageCount - 1;
    return result;
}

} // namespace orbis

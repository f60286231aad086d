#pragma once

// The import wizard's own rules that need no window: the code page box's items, the progress
// counter, and which buttons each page offers. What an import decides lives in the import session.

#include "shape/Encoding.h"

#include <cstdint>
#include <string>

namespace orbis
{

/// Records between two progress refreshes of the wizard.
constexpr int ProgressRefreshInterval = 500;

/// The code page of a combo-box item: 1 is MS-DOS 866, 2 is UTF-8, anything else (also no
/// selection, -1) is Windows 1251.
TEncoding EncodingOfItemIndex(int anItemIndex);
int ItemIndexOfEncoding(TEncoding anEncoding);

/// "<processed> из <total>".
std::string CountText(std::int32_t aProcessed, std::int32_t aTotal);
/// Whether the notification after a record refreshes the bar and the counter: every 500 records
/// and from the last record on (every record when the count is unknown, 0).
bool IsProgressRefreshDue(std::int32_t aProcessed, std::int32_t aFeatureCount);

/// The wizard's buttons on a page.
struct TWizardButtons
{
    bool PrevEnabled = false;
    bool NextEnabled = false;
    bool NextIsDone = false;  ///< Next reads "Готово" instead of "Далее >"
    bool CloseIsStop = false; ///< Close reads "Прервать" instead of "Закрыть"
};

/// Back is enabled on every page but the first and the last; Next on every page but the last and
/// reads "Готово" on the second-to-last; Close reads "Прервать" on the last. When finished: only
/// Close ("Закрыть") is left, Next reads "Готово".
TWizardButtons WizardButtons(int aPageIndex, int aPageCount, bool aFinished);

} // namespace orbis

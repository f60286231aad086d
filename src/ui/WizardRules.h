#pragma once

// The import wizard's rules that need no window: what the summary shows, whether a file fits the
// project territory and how the territory grows, and which buttons each page offers.

#include "shape/Encoding.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orbis
{

/// Records between two progress refreshes of the wizard.
constexpr int ProgressRefreshInterval = 500;

/// The code page of a combo-box item: 1 is MS-DOS 866, 2 is UTF-8, anything else (also no
/// selection, -1) is Windows 1251.
TEncoding EncodingOfItemIndex(int anItemIndex);
int ItemIndexOfEncoding(TEncoding anEncoding);

/// "<size> байт", the size in decimal without separators.
std::string FileSizeText(std::int64_t aSize);
/// The count in decimal, or "Не определено" for 0.
std::string FeatureCountText(std::int32_t aCount);
/// The name of a supported shape type; nothing for other codes (the label keeps its text).
std::optional<std::string> ShapeTypeText(std::int32_t aShapeType);
/// aName, a tab, then the value in the general 15-digit form with the user's decimal separator.
std::string BoundText(const char* aName, double aValue);
/// "<processed> из <total>".
std::string CountText(std::int32_t aProcessed, std::int32_t aTotal);
/// Whether the notification after a record refreshes the bar and the counter: every 500 records
/// and from the last record on (every record when the count is unknown, 0).
bool IsProgressRefreshDue(std::int32_t aProcessed, std::int32_t aFeatureCount);

/// Whether the file bounds lie within the territory, edges included. A comparison that involves
/// a value that is not a number counts as satisfied.
bool BoundsFitTerritory(const TDRect& aFile, const TDRect& aTerritory);

/// The four area coordinates after growing: a value is set when it is a number; an unset one
/// must not be written to the host.
struct TGrownArea
{
    std::optional<double> X1, Y1, X2, Y2;
};

/// Normalises the area (X1..X2, Y1..Y2 swapped where reversed) and grows it to include aBounds.
/// A file bound that is not a finite number does not take part, so a damaged header never
/// reaches the host area; an area value that is not a number is replaced by the file's value.
TGrownArea GrowArea(double anX1, double anY1, double anX2, double anY2, const TDRect& aBounds);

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

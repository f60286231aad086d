#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QTableWidget;

namespace orbis
{

struct TTablePreview;

/// The wizard's look at a shapefile's table: its fields (name, kind, size) as column headers and
/// its first rows decoded with the code page chosen on page 1. Modeless, so that the user can
/// try code pages while it is open; the wizard calls ShowTable again on every change.
class TTablePreviewDialog : public QDialog
{
    Q_OBJECT

public:
    /// Rows the preview shows at most.
    static constexpr int RowLimit = 50;

    explicit TTablePreviewDialog(QWidget* aParent);

    /// Reads the table of aShpFileName with aCodePage and shows it. Raises the table reader's
    /// error for a table it cannot open (the dialog keeps what it showed).
    void ShowTable(const std::string& aShpFileName, std::uint32_t aCodePage);
    /// Fills the dialog from a preview that is already read.
    void Fill(const TTablePreview& aPreview, const QString& aCaption);

    QTableWidget* Table() const { return FTable; }

private:
    QTableWidget* FTable;
    QLabel* FRowsLabel;
};

} // namespace orbis

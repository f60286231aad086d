/*
 * Builds the preview dialog as a read-only table above a row-count label, and fills it from a
 * preview that ReadTablePreview returns. ShowTable reads at most RowLimit rows of the shapefile's
 * table in the given code page. It then hands them to Fill with a caption naming the file and the
 * code page, and Fill replaces whatever the dialog showed before.
 */
#include "ui/TablePreviewDialog.h"

#include "shape/CodePageNames.h"
#include "shape/CompanionFiles.h"
#include "shape/TablePreview.h"
#include "ui/Messages.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orbis
{

TTablePreviewDialog::TTablePreviewDialog(QWidget* aParent) : QDialog(aParent)
{
    setObjectName("TablePreviewDialog");
    FTable = new QTableWidget(this);
    FTable->setObjectName("PreviewTable");
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FRowsLabel = new QLabel(this);
    FRowsLabel->setObjectName("PreviewRowsLabel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(FTable, 1);
    layout->addWidget(FRowsLabel);
    resize(720, 360);
}

void TTablePreviewDialog::ShowTable(const std::string& aShpFileName, std::uint32_t aCodePage)
{
    const TTablePreview preview = ReadTablePreview(aShpFileName, aCodePage, RowLimit);
    Fill(preview, QString::fromUtf8(MsgPreviewCaption)
                      .arg(QString::fromStdString(ExtractFileName(aShpFileName)),
                           QString::fromStdString(CodePageCaption(aCodePage))));
}

void TTablePreviewDialog::Fill(const TTablePreview& aPreview, const QString& aCaption)
{
    setWindowTitle(aCaption);
    // clear removes the items and the header labels but keeps the row and column counts, so both
    // counts are set again right after it for the new table.
    FTable->clear();
    FTable->setColumnCount(static_cast<int>(aPreview.Fields.size()));
    FTable->setRowCount(static_cast<int>(aPreview.Rows.size()));
    QStringList headers;
    for (const TPreviewField& field : aPreview.Fields)
        headers << QString::fromStdString(field.Name + "\n" + field.Kind + ", " + std::to_string(field.Size));
    FTable->setHorizontalHeaderLabels(headers);
    // Cells are walked per row, so a row with fewer values than there are fields leaves its
    // trailing cells empty.
    for (std::size_t row = 0; row < aPreview.Rows.size(); ++row)
        for (std::size_t column = 0; column < aPreview.Rows[row].size(); ++column)
            FTable->setItem(static_cast<int>(row), static_cast<int>(column),
                            new QTableWidgetItem(QString::fromStdString(aPreview.Rows[row][column])));
    FTable->resizeColumnsToContents();
    // The first argument is the number of rows shown, the second the table's full row count, so a
    // 1200-row table reads 50 against 1200.
    FRowsLabel->setText(QString::fromUtf8(MsgPreviewRows)
                            .arg(aPreview.Rows.size())
                            .arg(aPreview.RowCount));
}

} // namespace orbis

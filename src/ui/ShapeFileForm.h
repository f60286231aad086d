#pragma once

#include "hostapi/OrbisApi.h"
#include "hostapi/Z7Records.h"
#include "platform/ComPtr.h"
#include "shape/Encoding.h"
#include "ui/DllForm.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace orbis
{

class TFileVersion;
class TProgress;
class TImportSession;
class TShapeFile;
class TTablePreviewDialog;
class TTransformControl;
class TZ7CustomAddon;

/// The three-page import wizard: page 1 picks the .shp and shows its summary and code page,
/// page 2 the target style, the error-log switch and the transformation, page 3 runs the import
/// with a progress bar, a counter and a log. Errors of a step (a file it cannot open, no file or
/// style chosen, a failing host call) are shown in the standard error box and the wizard stays
/// where it was; Next on page 1 never goes on without an open shapefile. The wizard runs at most
/// one import.
class TShapeFileForm : public TDllForm
{
    Q_OBJECT

public:
    /// anAddOn gives the host services; it must outlive the form. Raises when the add-on is not
    /// connected to a host ("сервис Орбис не подключен") or the host has no open map database
    /// ("Ошибка доступа, закрыта база данных"), or with the host's message when asking fails.
    explicit TShapeFileForm(TZ7CustomAddon& anAddOn);
    ~TShapeFileForm() override;

    /// The open shapefile, or null.
    TShapeFile* ShapeFile() const;
    const TZ7ID& StyleID() const { return FStyleID; }
    bool Finished() const { return FFinished; }
    int PageIndex() const;

    /// Opens aFileName for import and fills the summary; false when the file does not exist.
    /// Raises with the reader's message for a file it cannot read (no file is open then).
    bool OpenShapeFile(const QString& aFileName);
    /// Applies the .cpg beside the file in FileNameEdit to the code page (see CodePageFile.h).
    void ApplyCodePageFile();
    TEncoding GetEncoding() const;
    /// The code page of the box's item (any of CodePageChoices(); 1251 without a selection).
    std::uint32_t GetCodePage() const;
    /// Selects the encoding advisor's code page in the box, as its "Применить" button does.
    void ApplyAdvice();
    /// Opens (or brings up) the table preview with the chosen code page.
    void ShowTablePreview();

protected:
    void reject() override;

private:
    void FormCreate();
    void BrowseBtnClick();
    void CodePageComboBoxChange();
    void RefreshNotes();
    void SelectStyleButtonClick();
    void PrevBtnClick();
    void NextBtnClick();
    void CloseBtnClick();

    void CheckTerritoryAndGo();
    void RunImport();
    void UpdateButtons(bool aFinished);
    void LogMessage(const std::string& aText);
    void ImportNotify();
    void RequireDb() const;
    void ShowPage(int anIndex);
    void BuildControls();

    TZ7CustomAddon& FAddOn;
    std::unique_ptr<TImportSession> FSession;
    TZ7ID FStyleID;
    TComPtr<IOrbisApplication> FOrbis;
    TComPtr<IOrbisDb> FOrbisDb;
    bool FFinished = false;
    int FLogLineCount = 0;

    QPushButton* PrevBtn;
    QPushButton* NextBtn;
    QPushButton* CloseBtn;
    QStackedWidget* PageControl;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QLineEdit* FileNameEdit;
    QPushButton* BrowseBtn;
    QGroupBox* GroupBox;
    QLabel* FileSizeLabel;
    QLabel* FeatureCountLabel;
    QLabel* ShapeTypeLabel;
    QLabel* FieldCountLabel;
    QLabel* XMinLabel;
    QLabel* XMaxLabel;
    QLabel* YMinLabel;
    QLabel* YMaxLabel;
    QComboBox* CodePageComboBox;
    QLabel* AdviceLabel;
    QPushButton* ApplyAdviceBtn;
    QPushButton* PreviewBtn;
    QCheckBox* ImportZMCheckBox;
    QLabel* NotesLabel;
    TTablePreviewDialog* PreviewDialog = nullptr;
    std::uint32_t FAdvisedCodePage = 0;
    QPushButton* SelectStyleButton;
    QCheckBox* WriteErrorCheckBox;
    TTransformControl* TransformControl;
    QLabel* CountLabel;
    QProgressBar* ProgressBar;
    QPlainTextEdit* Memo;
    QFileDialog* OpenDlg;
    TProgress* Progress;
    TFileVersion* FileVersion;
};

} // namespace orbis

/*
 * Three-page wizard importing a shape file through a TImportSession. Page 1 opens the file and
 * shows its summary, code page, encoding advice and notes; page 2 takes the style, the error-log
 * switch and the coordinate transformation; page 3 runs the import with a progress bar and a log.
 * FormCreate creates the session and throws without host or database, so every handler reached
 * from the UI has a session to use. Each handler runs through Guarded. The page index and
 * FFinished decide whether Close, Escape and the title bar's close button stop the running import
 * or close the wizard.
 */
#include "ui/ShapeFileForm.h"

#include "addon/Messages.h"
#include "addon/OrbisAPIHelper.h"
#include "addon/Z7CustomAddon.h"
#include "platform/CodePages.h"
#include "platform/FileStream.h"
#include "platform/OleCheck.h"
#include "base/MessageFormat.h"
#include "import/ImportMessages.h"
#include "import/ImportSession.h"
#include "shape/CodePageNames.h"
#include "shape/CompanionFiles.h"
#include "shape/EncodingAdvisor.h"
#include "shape/Messages.h"
#include "shape/ShapeFile.h"
#include "transform/CoordSpace.h"
#include "transform/TransformData.h"
#include "transform/widgets/TransformControl.h"
#include "ui/AddOnUtils.h"
#include "ui/FileVersion.h"
#include "ui/Messages.h"
#include "ui/Progress.h"
#include "ui/ProjectTreeForm.h"
#include "ui/TablePreviewDialog.h"
#include "ui/WizardRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace orbis
{

namespace
{

// The last page, index 2, is the run page that CloseBtnClick and reject test for.
constexpr int PageCount = 3;

// The message constants are UTF-8 text.
QString Tr(const char* aUtf8)
{
    return QString::fromUtf8(aUtf8);
}

QString FromStd(const std::string& aUtf8)
{
    return QString::fromStdString(aUtf8);
}

std::string ToStd(const QString& aText)
{
    return aText.toStdString();
}

QLabel* AddLabel(QGridLayout* aGrid, const char* aText, int aRow, int aColumn,
                 const char* anObjectName = nullptr)
{
    auto* label = new QLabel(Tr(aText));
    if (anObjectName)
        label->setObjectName(anObjectName);
    aGrid->addWidget(label, aRow, aColumn);
    return label;
}

} // namespace

// Widgets are built before FormCreate because it shows page 0 and sets the buttons; an exception
// from FormCreate ends the construction.
TShapeFileForm::TShapeFileForm(TZ7CustomAddon& anAddOn) : FAddOn(anAddOn)
{
    BuildControls();
    FormCreate();
}

TShapeFileForm::~TShapeFileForm() = default;

void TShapeFileForm::BuildControls()
{
    setObjectName("ShapeFileForm");
    setWindowTitle(Tr(MsgWizardCaption));
    setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(true);
    // The design size is the minimum; fonts here run wider than the ones it was drawn for.
    setMinimumSize(376, 396);
    resize(440, 420);

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName("PageControl");

    // Page 1: the file, its summary and its code page.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    FileNameEdit = new QLineEdit;
    FileNameEdit->setObjectName("FileNameEdit");
    // Shows only a file that opened; BrowseBtnClick writes it after a successful OpenShapeFile.
    FileNameEdit->setReadOnly(true);
    FileNameEdit->setFocusPolicy(Qt::NoFocus);
    BrowseBtn = new QPushButton(Tr(MsgBrowse));
    BrowseBtn->setObjectName("BrowseBtn");
    GroupBox = new QGroupBox(Tr(MsgInformation));
    GroupBox->setObjectName("GroupBox");
    auto* grid = new QGridLayout(GroupBox);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    AddLabel(grid, ImportMessages::FileSizeCaption, 0, 0);
    AddLabel(grid, ImportMessages::FeatureCountCaption, 1, 0);
    AddLabel(grid, ImportMessages::ShapeTypeCaption, 2, 0);
    AddLabel(grid, ImportMessages::FieldCountCaption, 3, 0);
    AddLabel(grid, ImportMessages::BoundsCaption, 4, 0);
    // The value labels start empty and are filled by OpenShapeFile; the four bounds labels start
    // with placeholder names that OpenShapeFile replaces.
    FileSizeLabel = AddLabel(grid, "", 0, 1, "FileSizeLabel");
    FeatureCountLabel = AddLabel(grid, "", 1, 1, "FeatureCountLabel");
    ShapeTypeLabel = AddLabel(grid, "", 2, 1, "ShapeTypeLabel");
    FieldCountLabel = AddLabel(grid, "", 3, 1, "FieldCountLabel");
    XMinLabel = AddLabel(grid, "XMin", 5, 0, "XMinLabel");
    YMinLabel = AddLabel(grid, "YMin", 5, 1, "YMinLabel");
    XMaxLabel = AddLabel(grid, "XMax", 6, 0, "XMaxLabel");
    YMaxLabel = AddLabel(grid, "YMax", 6, 1, "YMaxLabel");
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The stretch row below the bounds keeps the rows together at the top of the group.
    grid->setRowStretch(7, 1);
    auto* encodingLabel = new QLabel(Tr(ImportMessages::CodePageCaption));
    CodePageComboBox = new QComboBox;
    CodePageComboBox->setObjectName("CodePageComboBox");
    // The original three keep items 0 to 2; the other code pages follow them.
    for (const TCodePageChoice& choice : CodePageChoices())
        CodePageComboBox->addItem(Tr(choice.Caption));
    CodePageComboBox->setMaxVisibleItems(16);
    CodePageComboBox->setCurrentIndex(0);
    encodingLabel->setBuddy(CodePageComboBox);
    PreviewBtn = new QPushButton(Tr(MsgPreviewTable));
    PreviewBtn->setObjectName("PreviewBtn");
    AdviceLabel = new QLabel;
    AdviceLabel->setObjectName("AdviceLabel");
    AdviceLabel->setWordWrap(true);
    ApplyAdviceBtn = new QPushButton(Tr(MsgApplyAdvice));
    ApplyAdviceBtn->setObjectName("ApplyAdviceBtn");
    // Stays disabled until a file has been opened and has given advice.
    ApplyAdviceBtn->setEnabled(false);
    ImportZMCheckBox = new QCheckBox(Tr(MsgImportZM));
    ImportZMCheckBox->setObjectName("ImportZMCheckBox");
    NotesLabel = new QLabel;
    NotesLabel->setObjectName("NotesLabel");
    NotesLabel->setWordWrap(true);
    auto* codePageRow = new QHBoxLayout;
    codePageRow->addWidget(CodePageComboBox, 1);
    codePageRow->addWidget(PreviewBtn);
    auto* adviceRow = new QHBoxLayout;
    adviceRow->addWidget(AdviceLabel, 1);
    adviceRow->addWidget(ApplyAdviceBtn);
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(FileNameEdit, 1);
    fileRow->addWidget(BrowseBtn);
    auto* page1 = new QVBoxLayout(TabSheet1);
    page1->setContentsMargins(3, 3, 3, 3);
    page1->addLayout(fileRow);
    page1->addWidget(GroupBox);
    page1->addWidget(encodingLabel);
    page1->addLayout(codePageRow);
    page1->addLayout(adviceRow);
    page1->addWidget(ImportZMCheckBox);
    page1->addWidget(NotesLabel);
    page1->addStretch(1);

    // Page 2: the style, the error-log switch and the transformation.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    SelectStyleButton = new QPushButton(Tr(MsgSelectStyle));
    SelectStyleButton->setObjectName("SelectStyleButton");
    WriteErrorCheckBox = new QCheckBox(Tr(MsgWriteErrors));
    WriteErrorCheckBox->setObjectName("WriteErrorCheckBox");
    // On by default; LogMessage reads the box at each message, so turning it off mid-run stops the
    // logging at once.
    WriteErrorCheckBox->setChecked(true);
    TransformControl = new TTransformControl;
    TransformControl->setObjectName("TransformControl");
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->setContentsMargins(3, 3, 3, 3);
    page2->addWidget(SelectStyleButton);
    page2->addWidget(WriteErrorCheckBox);
    page2->addWidget(TransformControl, 1);

    // Page 3: the run.
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    CountLabel = new QLabel(FromStd(CountText(0, 0)));
    CountLabel->setObjectName("CountLabel");
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(17);
    Memo = new QPlainTextEdit;
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* page3 = new QVBoxLayout(TabSheet3);
    page3->setContentsMargins(3, 3, 3, 3);
    page3->addWidget(CountLabel);
    page3->addWidget(ProgressBar);
    page3->addWidget(Memo, 1);

    PageControl->addWidget(TabSheet1);
    PageControl->addWidget(TabSheet2);
    PageControl->addWidget(TabSheet3);

    PrevBtn = new QPushButton(Tr(MsgPrev));
    PrevBtn->setObjectName("PrevBtn");
    NextBtn = new QPushButton(Tr(MsgNext));
    NextBtn->setObjectName("NextBtn");
    CloseBtn = new QPushButton(Tr(MsgClose));
    CloseBtn->setObjectName("CloseBtn");
    // None of these buttons becomes the default, so Enter does not click them.
    for (QPushButton* button : {PrevBtn, NextBtn, CloseBtn, BrowseBtn, SelectStyleButton, PreviewBtn, ApplyAdviceBtn})
    {
        button->setAutoDefault(false);
        if (button == PrevBtn || button == NextBtn || button == CloseBtn)
            button->setMinimumWidth(70);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(PrevBtn);
    buttons->addWidget(NextBtn);
    buttons->addSpacing(8);
    buttons->addWidget(CloseBtn);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->addWidget(PageControl, 1);
    root->addLayout(buttons);

    // A single dialog kept for the wizard's life; BrowseBtnClick points it at the current file's
    // folder.
    OpenDlg = new QFileDialog(this, Tr(MsgOpenDialogTitle), QString(), Tr(MsgOpenDialogFilter));
    OpenDlg->setObjectName("OpenDlg");
    OpenDlg->setFileMode(QFileDialog::ExistingFile);
    OpenDlg->setAcceptMode(QFileDialog::AcceptOpen);

    Progress = new TProgress(this);
    Progress->SetProgressBar(ProgressBar);
    FileVersion = new TFileVersion(this);
    FileVersion->SetVersionPattern(Tr(VersionPlaceholder));
    FileVersion->SetShowInFormCaption(true);

    connect(BrowseBtn, &QPushButton::clicked, this, [this] { Guarded([this] { BrowseBtnClick(); }); });
    // activated fires only for the user's choices, so the index changes made by ApplyAdvice and
    // ApplyCodePageFile do not reach here; both call CodePageComboBoxChange themselves.
    connect(CodePageComboBox, &QComboBox::activated, this,
            [this] { Guarded([this] { CodePageComboBoxChange(); }); });
    connect(ApplyAdviceBtn, &QPushButton::clicked, this, [this] { Guarded([this] { ApplyAdvice(); }); });
    connect(PreviewBtn, &QPushButton::clicked, this, [this] { Guarded([this] { ShowTablePreview(); }); });
    // toggled fires for any change of the check state; the session gets the new value and the
    // notes are redrawn.
    connect(ImportZMCheckBox, &QCheckBox::toggled, this,
            [this]
            {
                Guarded(
                    [this]
                    {
                        FSession->SetImportZM(ImportZMCheckBox->isChecked());
                        RefreshNotes();
                    });
            });
    connect(SelectStyleButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { SelectStyleButtonClick(); }); });
    connect(PrevBtn, &QPushButton::clicked, this, [this] { Guarded([this] { PrevBtnClick(); }); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { Guarded([this] { NextBtnClick(); }); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { Guarded([this] { CloseBtnClick(); }); });
}

// The page and buttons are set up before the host is checked. A missing host or database throws
// before FSession exists.
void TShapeFileForm::FormCreate()
{
    FSession.reset();
    FStyleID = TZ7ID();
    ShowPage(0);
    UpdateButtons(false);
    // Without the host or its open database the wizard could only fail later, page by page; it
    // is not opened at all, and the error reaches the host through the add-on's error report.
    FOrbis = FAddOn.GetOrbis();
    if (!FOrbis)
        throw EError(messages::ServiceNotConnected);
    // OleCheck handles a failing call; a call that succeeds but gives no database is caught by
    // RequireDb.
    OleCheck(FOrbis->get_ActiveDb(FOrbisDb.Out()));
    RequireDb();
    FSession = std::make_unique<TImportSession>(TImportHost{FOrbis, FAddOn.MapProject(), FAddOn.GISDatabase()});
    // Session messages reach the log on page 3 through LogMessage.
    FSession->SetLog([this](const std::string& aText) { LogMessage(aText); });
}

// Null when there is no session or no file open.
TShapeFile* TShapeFileForm::ShapeFile() const
{
    return FSession && FSession->IsOpen() ? &FSession->ShapeFile() : nullptr;
}

int TShapeFileForm::PageIndex() const
{
    return PageControl->currentIndex();
}

void TShapeFileForm::ShowPage(int anIndex)
{
    PageControl->setCurrentIndex(anIndex);
}

TEncoding TShapeFileForm::GetEncoding() const
{
    return EncodingOfItemIndex(CodePageComboBox->currentIndex());
}

// An index outside the choices, such as -1 for an empty box, gives the fixed fallback code page.
std::uint32_t TShapeFileForm::GetCodePage() const
{
    const int index = CodePageComboBox->currentIndex();
    const auto& choices = CodePageChoices();
    if (index < 0 || index >= static_cast<int>(choices.size()))
        return 1251;
    return choices[static_cast<std::size_t>(index)].CodePage;
}

// Selects the choice whose code page equals the advised one; with none the box keeps its item, and
// the current code page is passed on either way.
void TShapeFileForm::ApplyAdvice()
{
    const auto& choices = CodePageChoices();
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].CodePage == FAdvisedCodePage)
            CodePageComboBox->setCurrentIndex(static_cast<int>(i));
    CodePageComboBoxChange();
}

// The preview is created on first use and reused, shown without blocking the wizard.
void TShapeFileForm::ShowTablePreview()
{
    if (!FSession->IsOpen())
        throw EError(MsgNoFileName);
    if (!PreviewDialog)
        PreviewDialog = new TTablePreviewDialog(this);
    PreviewDialog->ShowTable(FSession->ShapeFile().FileName(), GetCodePage());
    PreviewDialog->show();
    PreviewDialog->raise();
}

// With no file open the notes are cleared.
void TShapeFileForm::RefreshNotes()
{
    QStringList lines;
    if (FSession->IsOpen())
        for (const std::string& note : FSession->Notes())
            lines << FromStd(note);
    NotesLabel->setText(lines.join('\n'));
}

// Only sets FFinished; once set it stays set, and CloseBtnClick and reject then close instead of
// stopping.
void TShapeFileForm::UpdateButtons(bool aFinished)
{
    if (aFinished)
        FFinished = true;
    const TWizardButtons buttons = WizardButtons(PageIndex(), PageCount, aFinished);
    PrevBtn->setEnabled(buttons.PrevEnabled);
    NextBtn->setEnabled(buttons.NextEnabled);
    NextBtn->setText(Tr(buttons.NextIsDone ? MsgDone : MsgNext));
    CloseBtn->setText(Tr(buttons.CloseIsStop ? MsgStop : MsgClose));
}

// The dialog starts in the current file's folder.
void TShapeFileForm::BrowseBtnClick()
{
    if (!FileNameEdit->text().isEmpty())
        OpenDlg->setDirectory(QFileInfo(FileNameEdit->text()).absolutePath());
    if (OpenDlg->exec() == QDialog::Accepted && !OpenDlg->selectedFiles().isEmpty())
    {
        const QString fileName = OpenDlg->selectedFiles().first();
        // A failed open keeps the old name while the session stays closed.
        if (OpenShapeFile(fileName))
            FileNameEdit->setText(fileName);
    }
    // Also after a cancel: the .cpg of the current file wins over a code page chosen by hand.
    ApplyCodePageFile();
}

// The current file is closed first, so a missing file leaves no file open and returns false. The
// encoding is read from the box before Open; the Z/M switch and the code page are passed on after
// it.
bool TShapeFileForm::OpenShapeFile(const QString& aFileName)
{
    FSession->Close();
    const std::string fileName = ToStd(aFileName);
    if (!FileExists(fileName))
        return false;
    FSession->Open(fileName, GetEncoding());
    const TImportSummary summary = FSession->Summary();
    FileSizeLabel->setText(FromStd(summary.FileSize));
    FeatureCountLabel->setText(FromStd(summary.FeatureCount));
    if (summary.ShapeType)
        ShapeTypeLabel->setText(FromStd(*summary.ShapeType));
    FieldCountLabel->setText(FromStd(summary.FieldCount));
    XMinLabel->setText(FromStd(summary.XMin));
    XMaxLabel->setText(FromStd(summary.XMax));
    YMinLabel->setText(FromStd(summary.YMin));
    YMaxLabel->setText(FromStd(summary.YMax));
    FSession->SetImportZM(ImportZMCheckBox->isChecked());
    FSession->SetCodePage(GetCodePage());
    const TEncodingAdvice advice = FSession->Advice();
    FAdvisedCodePage = advice.CodePage;
    AdviceLabel->setText(FromStd(FormatMessage(SAdviceLine, {CodePageCaption(advice.CodePage), advice.Reason})));
    // Once enabled the button stays enabled for later files.
    ApplyAdviceBtn->setEnabled(true);
    RefreshNotes();
    return true;
}

void TShapeFileForm::ApplyCodePageFile()
{
    const std::string fileName = ToStd(FileNameEdit->text());
    // No file name means no companion code page file to read.
    if (ExtractFileName(fileName).empty())
        return;
    // Only a choice the .cpg makes moves the box: a code page beyond the first three picked by
    // hand stays otherwise.
    if (const auto chosen = TImportSession::CodePageFileChoice(fileName))
        CodePageComboBox->setCurrentIndex(ItemIndexOfEncoding(*chosen));
    CodePageComboBoxChange();
}

// The session gets the code page also with no file open; an open preview is redrawn in it.
void TShapeFileForm::CodePageComboBoxChange()
{
    FSession->SetCodePage(GetCodePage());
    if (FSession->IsOpen() && PreviewDialog && PreviewDialog->isVisible())
        PreviewDialog->ShowTable(FSession->ShapeFile().FileName(), GetCodePage());
}

// PickProjectID returns true only when the user confirmed a different style, which it writes into
// FStyleID; only then is the caption changed.
void TShapeFileForm::SelectStyleButtonClick()
{
    TOrbisAPIHelper helper(FAddOn.GetOrbis());
    if (PickProjectID(helper, FAddOn, Tr(MsgPickStyleCaption), FStyleID, TIDHolderKind::idStyle))
        SelectStyleButton->setText(Tr(MsgImportInto) +
                                   StyleNameOrDefault(helper, FAddOn, FStyleID, QString()));
}

void TShapeFileForm::PrevBtnClick()
{
    if (PageIndex() > 0)
        ShowPage(PageIndex() - 1);
    UpdateButtons(false);
}

// Page 0 checks the file and the territory, page 1 starts the import; on the run page Next does
// nothing.
void TShapeFileForm::NextBtnClick()
{
    switch (PageIndex())
    {
    case 0:
        CheckTerritoryAndGo();
        break;
    case 1:
        RunImport();
        break;
    default:
        break;
    }
}

void TShapeFileForm::RequireDb() const
{
    if (!FOrbisDb)
        throw EError(messages::DatabaseClosed);
}

// When the file fits the territory, GrowTerritory runs without asking; otherwise only after Yes,
// and No leaves the wizard on page 1.
void TShapeFileForm::CheckTerritoryAndGo()
{
    const QString fileName = FileNameEdit->text();
    // A browse that failed to open another file leaves the old name but no open file.
    if (fileName.isEmpty() || !FileExists(ToStd(fileName)) || !FSession->IsOpen())
        throw EError(MsgNoFileName);
    RequireDb();
    if (!FSession->FitsTerritory())
    {
        const std::string text =
            std::string(ImportMessages::TerritoryTooSmall) + "\r\n" + ImportMessages::GrowTerritoryQuestion;
        QMessageBox question(QMessageBox::Question, Tr(MsgAttention), FromStd(text), QMessageBox::Yes | QMessageBox::No,
                             this);
        question.setObjectName("TerritoryQuestion");
        // The answers read in the wizard's language whatever translations the host has loaded.
        question.button(QMessageBox::Yes)->setText(Tr(MsgYes));
        question.button(QMessageBox::No)->setText(Tr(MsgNo));
        if (question.exec() != QMessageBox::Yes)
            return;
    }
    FSession->GrowTerritory();
    ShowPage(1);
    UpdateButtons(false);
}

// All checks run before the switch to page 3. Whether the import succeeds or throws, the progress
// is reset and the wizard is marked finished; an exception then passes on to Guarded.
void TShapeFileForm::RunImport()
{
    if (FStyleID.Length == 0)
        throw EError(MsgNoStyle);
    if (!FSession->IsOpen())
        throw EError(MsgNoFileName);
    RequireDb();
    ShowPage(2);
    try
    {
        UpdateButtons(false);
        Progress->Start(QString(), FSession->FeatureCount());
        TCoordSpace space;
        // The transformation chain from page 2 is added on top of the initial coordinate space.
        InitCoordSpace(space);
        {
            TTransformData chain;
            TransformControl->GetData(chain);
            chain.AddToCoordSpace(space);
        }
        // The callback runs during the import and updates the progress and count.
        FSession->Run(AnsiToUtf8(FStyleID.Bytes()), space, [this] { ImportNotify(); });
        QMessageBox done(QMessageBox::NoIcon, ApplicationCaption(), Tr(ImportMessages::ImportFinished),
                         QMessageBox::Ok, this);
        done.setObjectName("ImportFinishedBox");
        done.exec();
    }
    catch (...)
    {
        Progress->SetPos(0);
        UpdateButtons(true);
        throw;
    }
    Progress->SetPos(0);
    UpdateButtons(true);
}

// IsProgressRefreshDue decides which counts are shown, so not every feature redraws the form.
void TShapeFileForm::ImportNotify()
{
    const std::int32_t processed = FSession->ProcessedCount();
    const std::int32_t total = FSession->FeatureCount();
    if (!IsProgressRefreshDue(processed, total))
        return;
    Progress->SetPos(processed);
    CountLabel->setText(FromStd(CountText(processed, total)));
    // Lets the stop button and repainting work while the import holds the UI thread.
    QCoreApplication::processEvents();
}

void TShapeFileForm::LogMessage(const std::string& aText)
{
    if (!WriteErrorCheckBox->isChecked())
        return;
    // An empty document already is one empty line, which the first line fills; appending would
    // take a leading empty line for no line at all.
    QTextCursor cursor(Memo->document());
    cursor.movePosition(QTextCursor::End);
    // FLogLineCount counts the lines written so far; only lines after the first get a new block.
    if (FLogLineCount++ > 0)
        cursor.insertBlock();
    cursor.insertText(FromStd(aText));
    // Scrolls to the end so the newest message stays visible.
    Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
}

// On the run page before the import has finished, Close only asks the session to stop; otherwise
// the wizard closes as rejected.
void TShapeFileForm::CloseBtnClick()
{
    if (!FFinished && PageIndex() == PageCount - 1)
    {
        FSession->RequestStop();
        return;
    }
    done(QDialog::Rejected);
}

void TShapeFileForm::reject()
{
    // Escape or the title bar's close button while the import runs ask it to stop, as "Прервать"
    // does; the dialog cannot go away under the running import.
    if (!FFinished && PageIndex() == PageCount - 1)
    {
        FSession->RequestStop();
        return;
    }
    TDllForm::reject();
}

} // namespace orbis

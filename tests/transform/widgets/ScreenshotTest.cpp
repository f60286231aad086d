/*
 * Renders three transform forms with sample data into PNG files for a person to inspect; nothing
 * about the pictures is asserted beyond their being grabbed and saved.
 */
#include "transform/widgets/AngleEdit.h"
#include "transform/widgets/FloatEdit.h"
#include "transform/widgets/TrPointForm.h"
#include "transform/widgets/TrRotationForm.h"
#include "transform/widgets/TransformControl.h"

#include "transform/TransformItems.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <numbers>

namespace orbis
{
namespace
{

/// Renders a shown widget into SCREENSHOT_DIR/<aName>.png for a person to look at.
void Shoot(QWidget& aWidget, const char* aName)
{
    aWidget.show();
    // Processing events first lets the shown widget lay itself out and paint before it is grabbed.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(SCREENSHOT_DIR)));
    // SCREENSHOT_DIR is a string-literal macro, joined to the file pattern at compile time.
    const QString path = QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(QLatin1String(aName));
    const QImage image = aWidget.grab().toImage();
    ASSERT_FALSE(image.isNull()) << aName;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST(ScreenshotTest, RotationDialog)
{
    TTrRotationForm form(nullptr);
    // The angle is given in radians: 45.5 degrees times pi/180.
    form.SetAngle(45.5 * std::numbers::pi / 180);
    Shoot(form, "rotation-dialog");
}

TEST(ScreenshotTest, TranslationDialogWithAnError)
{
    TTrTranslationForm form(nullptr);
    form.XEdit()->SetValue(10.25);
    // The stray 'x' makes the Y text invalid so the picture shows the error state.
    form.YEdit()->setText(QStringLiteral("20,5x"));
    Shoot(form, "translation-dialog-error");
}

TEST(ScreenshotTest, TransformControlWithThreeItems)
{
    TTransformControl control;
    TTransformData chain;
    chain.Add(std::make_unique<TTransformTranslationItem>(10, 20));
    chain.Add(std::make_unique<TTransformRotationItem>(std::numbers::pi / 2));
    chain.Add(std::make_unique<TTransformScalingItem>(2, 0.5));
    control.SetData(chain);
    control.show();
    // Row 1, the rotation, is made current so the picture shows a selected row.
    control.List()->setCurrentItem(control.List()->topLevelItem(1));
    Shoot(control, "transform-control");
}

} // namespace
} // namespace orbis

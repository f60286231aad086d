#include "module/ImportWizard.h"

#include "base/Error.h"
#include "module/ZuzivEroza.h"
#include "ui/ShapeFileForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

#include <cstdlib>
#include <memory>

namespace orbis
{

namespace
{

/// Whether Qt can open a window here. Without a platform to draw on, creating the application
/// object would end the whole host process; a missing display must be an error instead.
bool WindowSystemAvailable()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

/// The UI application for the wizard's modal loop: the host's own when it is a Qt program (a
/// second application object must never exist in one process), else one made for this call and
/// destroyed after it.
class TWizardApplication
{
public:
    TWizardApplication()
    {
        QCoreApplication* existing = QCoreApplication::instance();
        if (existing)
        {
            if (!qobject_cast<QApplication*>(existing))
                throw EError("Мастер импорта не может открыть окно: приложение Орбис работает без окон");
            return;
        }
        if (!WindowSystemAvailable())
            throw EError("Мастер импорта не может открыть окно: нет графической среды");
        FOwn = std::make_unique<QApplication>(FArgc, FArgv);
    }

private:
    int FArgc = 1;
    char FName[11] = "ZuzivEroza";
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<QApplication> FOwn;
};

} // namespace

void RunImportWizard(TZuzivEroza& anAddon)
{
    TWizardApplication application;
    // The form may have the host main window as its Qt parent, which would delete it together
    // with itself; the guard keeps the delete below from touching a form already gone.
    QPointer<TShapeFileForm> form = new TShapeFileForm(anAddon);
    form->exec();
    delete form.data();
}

} // namespace orbis

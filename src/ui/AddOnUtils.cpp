#include "ui/AddOnUtils.h"

#include "addon/OrbisAPIHelper.h"
#include "platform/CodePages.h"
#include "platform/OleCheck.h"
#include "platform/WideString.h"

namespace orbis
{

QString StyleNameOrDefault(TOrbisAPIHelper& anAPIHelper, TZ7CustomAddon& /*anAddOn*/, const TZ7ID& anID,
                           const QString& aDefault)
{
    if (anID.Length == 0)
        return aDefault;
    try
    {
        TComPtr<IOrbisStyle> style = anAPIHelper.TryGetStyle(AnsiToUtf8(anID.Bytes()));
        if (!style)
            return aDefault;
        TBStr name;
        OleCheck(style->get_Name(name.Out()));
        return QString::fromStdString(name.ToUtf8());
    }
    catch (const std::exception&)
    {
        // The name is only a caption; a host that cannot give it leaves the default.
        return aDefault;
    }
}

} // namespace orbis

// The shapefile reader and import engine against the in-memory recording host. Input: an option
// byte, the lengths of the .cpg and .shx pieces (1 and 2 bytes) and of the .shp piece (4 bytes),
// then the .cpg, .shx and .shp bytes; the rest is the .dbf.
#include "FuzzSupport.h"

#include "RecordingHost.h"
#include "shape/CodePageFile.h"
#include "shape/ShapeFile.h"
#include "import/ImportSummary.h"
#include "transform/CoordSpace.h"

using namespace orbis;

namespace
{

enum TOption : std::uint8_t
{
    opEncodingMask = 0x03, ///< 0 to 2 the encodings; 3 an encoding outside the enumeration
    opCodePageFile = 0x04, ///< write the .cpg piece (else there is no .cpg)
    opTransform = 0x08,    ///< import through a scaling by 1e10 and a rotation
    opSummary = 0x10,      ///< also build the `orbis info` summary
    opFailHost = 0x20,     ///< the host refuses the second value written
    opEscape = 0x40,       ///< the user stops the import after the third notification
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize)
{
    // Buffers of fixed size (the 32 KB read buffer, a 64 KB record) and what the input itself holds.
    const fuzz::TAllocationLimit limit((std::size_t{1} << 20) + 64 * aSize);
    fuzz::TInputCursor input(aData, aSize);
    const std::uint8_t options = input.Byte();
    const std::size_t cpgLength = input.Byte();
    const std::size_t shxLength = input.Byte() | (std::size_t{input.Byte()} << 8);
    const std::size_t shpLength = input.UInt32();
    const auto cpg = input.Bytes(cpgLength);
    const auto shx = input.Bytes(shxLength);
    const auto shp = input.Bytes(shpLength);
    const auto dbf = input.Rest();

    const std::filesystem::path& dir = fuzz::ScratchDir();
    const std::string shpName = (dir / "f.shp").string();
    fuzz::WriteScratchFile(dir / "f.shp", shp);
    fuzz::WriteScratchFile(dir / "f.shx", shx);
    fuzz::WriteScratchFile(dir / "f.dbf", dbf);
    std::filesystem::remove(dir / "f.cpg");
    if (options & opCodePageFile)
        fuzz::WriteScratchFile(dir / "f.cpg", cpg);

    const auto chosen = static_cast<TEncoding>(options & opEncodingMask);
    if (options & opSummary)
    {
        try
        {
            (void)ShapeInfoText(shpName, chosen);
        }
        catch (const EError&)
        {
        }
    }

    TEncoding encoding = chosen;
    try
    {
        encoding = ApplyCodePageFile(shpName, chosen);
    }
    catch (const EError&)
    {
    }

    std::unique_ptr<TShapeFile> file;
    try
    {
        file = std::make_unique<TShapeFile>(shpName, encoding);
    }
    catch (const EError&)
    {
        return 0; // refused with a message: what the wizard shows
    }

    TRecordingHost host;
    const std::string layer = host.AddLayer("Слой");
    const std::string style = host.AddStyle("Стиль", layer);
    if (options & opFailHost)
        host.FailOn("SemData.SetValue", "refused", 2);
    file->Init(host.Db());
    // Each object that fails is reported once, and every line is text the log can show.
    std::int32_t failureLines = 0;
    file->SetWriteMessage(
        [&](const std::string& aLine)
        {
            if (!fuzz::IsValidUtf8(aLine))
                std::abort();
            if (aLine.starts_with("Ошибка чтения объекта ("))
                ++failureLines;
        });
    int notifications = 0;
    TNotifyEvent notify = [&](void*)
    {
        if ((options & opEscape) && ++notifications == 3)
            file->SetEscape(true);
    };
    TCoordSpace space;
    InitCoordSpace(space);
    if (options & opTransform)
    {
        AddScaling(space, 1e10, 1e10);
        AddRotation(space, 0.5);
    }

    try
    {
        file->Import(notify, style, space);
    }
    catch (const EError&)
    {
        return 0;
    }
    // Every object counted as imported is still in the host; every failed one was removed.
    if (file->ImportedCount() > file->ProcessedCount() ||
        host.Objects().size() != static_cast<std::size_t>(file->ImportedCount()) ||
        failureLines != file->ProcessedCount() - file->ImportedCount())
        std::abort();
    return 0;
}

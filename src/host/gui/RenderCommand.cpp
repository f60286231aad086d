/*
 * Implements the render command line. It reads the database, output, size, box and style options,
 * and refreshes the SQLite spatial index when it can. It then fits the given box or the found
 * extent into a picture drawn by RenderMap, the window's own drawing, and writes it as PNG. Bad
 * options raise EUsageError; other failures raise EError.
 */
#include "host/gui/RenderCommand.h"

#include "host/storage/HostError.h"
#include "host/storage/LocalId.h"
#include "host/storage/MapDatabase.h"
#include "host/storage/SpatialIndex.h"
#include "host/gui/MapRenderer.h"

#include <QImage>
#include <QImageWriter>
#include <QString>

#include <charconv>
#include <functional>
#include <cmath>
#include <iostream>

namespace orbis
{

namespace
{

constexpr int MaxSide = 20000;

QSize ParseSize(const std::string& aText)
{
    // For "800x600" the x sits at 3. The width must fill exactly [0, 3) and the height the rest,
    // so "800x", "x600", "800x600px" and sides above 20000 all fail.
    const auto x = aText.find_first_of("xX");
    int width = 0, height = 0;
    if (x != std::string::npos)
    {
        const char* end = aText.data() + aText.size();
        const auto w = std::from_chars(aText.data(), aText.data() + x, width);
        const auto h = std::from_chars(aText.data() + x + 1, end, height);
        if (w.ptr == aText.data() + x && h.ptr == end && w.ec == std::errc() && h.ec == std::errc() &&
            width > 0 && height > 0 && width <= MaxSide && height <= MaxSide)
            return {width, height};
    }
    throw EUsageError("Неверный размер \"" + aText + "\": ожидается ШИРИНАxВЫСОТА от 1 до " +
                      std::to_string(MaxSide));
}

double ParseNumber(const std::string& aText)
{
    double value = 0;
    const char* end = aText.data() + aText.size();
    // The whole text must parse. Out-of-range values such as 1e999 fail through ec, and infinity
    // or NaN fail through the isfinite check.
    const auto result = std::from_chars(aText.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        throw EUsageError("Неверное число \"" + aText + "\" в --bbox");
    return value;
}

std::int64_t FindStyle(const TMapDatabase& aDb, const std::string& aStyle)
{
    // A local id naming an existing style wins. Otherwise the first style with that exact name is
    // taken.
    if (const auto number = OwnNumberOfLocalId(aStyle); number && aDb.FindStyle(*number))
        return *number;
    for (const TStyleRecord& style : aDb.Styles())
        if (style.Name == aStyle)
            return style.Number;
    throw EError("Стиль \"" + aStyle + "\" не найден");
}

int Render(const std::vector<std::string>& anArgs)
{
    const TCliArgs args(anArgs, {{"--db", 1}, {"--out", 1}, {"--size", 1}, {"--bbox", 4}, {"--style", 1}});
    args.AtMost(0);
    if (!args.Has("--out"))
        throw EUsageError("Не задан файл рисунка (--out)");
    const std::string out = args.Value("--out");
    const QSize size = ParseSize(args.Value("--size", "1024x768"));
    const auto db = TMapDatabase::Open(args.Value("--db", "orbis.sqlite"), TOpenMode::omExisting);
    TSqlConnection& sql = db->Connection();
    // A PostgreSQL database is drawn from its parts themselves (a plain scan).
    if (sql.Engine() == TSqlEngine::seSqlite)
    {
        SpatialIndex::TuneForIndex(db->Sql());
        try
        {
            SpatialIndex::Update(db->Sql());
        }
        catch (const ESqliteError& e)
        {
            // A read-only or busy file is drawn all the same, from the parts themselves.
            std::cerr << "Пространственный индекс не обновлён: " << e.what() << "\n";
        }
    }

    TRenderRequest request;
    request.StyleColors = StyleColorsOf(sql);
    request.Territory = ProjectTerritory(sql);
    if (args.Has("--style"))
        request.Styles.insert(FindStyle(*db, args.Value("--style")));
    QRectF world;
    // A given box fills the picture with no margin; a found extent gets 8 pixels.
    int margin = 0;
    if (args.Has("--bbox"))
    {
        const std::vector<std::string> box = args.Values("--bbox");
        world = QRectF(QPointF(ParseNumber(box[0]), ParseNumber(box[1])),
                       QPointF(ParseNumber(box[2]), ParseNumber(box[3])))
                    .normalized();
        // Checked after normalizing, so swapped corners are fine but a zero-width or zero-height
        // box is refused.
        if (world.width() <= 0 || world.height() <= 0)
            throw EUsageError("Пустой прямоугольник --bbox");
    }
    else
    {
        double x1, y1, x2, y2;
        const auto& styles = request.Styles;
        std::function<bool(const TIndexedPart&)> filter;
        // The filter stays empty without --style, which takes every part.
        if (!styles.empty())
            filter = [&](const TIndexedPart& aPart) { return styles.contains(aPart.Style); };
        if (SpatialIndex::Extent(sql, filter, x1, y1, x2, y2))
            world = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        else
            world = request.Territory;
        margin = 8;
    }
    request.Viewport = TMapViewport::Fit(world, size, margin);
    // No cancel callback is passed, so a null image here means the picture could not be allocated.
    const QImage image = RenderMap(sql, request);
    if (image.isNull())
        throw EError("Не хватает памяти для рисунка " + std::to_string(size.width()) + "x" +
                     std::to_string(size.height()));
    QImageWriter writer(QString::fromStdString(out), "png");
    // A light compression: the default one took a quarter of the time of a large picture.
    writer.setQuality(80);
    if (image.isNull() || !writer.write(image))
        throw EError("Не удалось записать рисунок \"" + out + "\": " + writer.errorString().toStdString());
    return 0;
}

} // namespace

// The entry holds the command name, usage line, handler, one-line summary and option help.
void RegisterRenderCommand(TCommandTable& aTable)
{
    aTable.Add({"render", "render --db ФАЙЛ --out PNG [--size ШИРИНАxВЫСОТА] [--bbox X1 Y1 X2 Y2] [--style СТИЛЬ]",
                Render, "рисует карту, как окно карты, в файл PNG без окна",
                "Параметры:\n"
                "  --db ФАЙЛ                 база данных (по умолчанию orbis.sqlite); должна существовать\n"
                "  --out PNG                 файл рисунка\n"
                "  --size ШИРИНАxВЫСОТА      размер рисунка в точках (по умолчанию 1024x768)\n"
                "  --bbox X1 Y1 X2 Y2        показать только этот прямоугольник (по умолчанию все объекты)\n"
                "  --style СТИЛЬ             рисовать только объекты этого стиля (идентификатор или имя)\n"
                "Пример:\n"
                "  orbis render --db проект.sqlite --out карта.png --size 800x600\n"});
}

} // namespace orbis

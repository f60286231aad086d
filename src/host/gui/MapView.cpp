#include "host/gui/MapView.h"

#include "host/storage/MapDatabase.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <set>

namespace orbis
{

TMapView::TMapView(QWidget* aParent) : QWidget(aParent)
{
    setObjectName("MapView");
    setMinimumSize(200, 150);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void TMapView::SetDatabase(TMapDatabase* aDb)
{
    FDb = aDb;
    Reload();
}

QColor TMapView::StyleColor(int aStyleIndex)
{
    static const QColor colors[] = {QColor(0xC0, 0x39, 0x2B), QColor(0x27, 0x60, 0xA8),
                                    QColor(0x1E, 0x8C, 0x4E), QColor(0x8E, 0x44, 0xAD),
                                    QColor(0xD3, 0x84, 0x00), QColor(0x16, 0xA0, 0x85),
                                    QColor(0x7F, 0x8C, 0x8D), QColor(0xB0, 0x3A, 0x74)};
    return colors[static_cast<std::size_t>(aStyleIndex) % std::size(colors)];
}

QColor TMapView::ColorOfStyle(std::int64_t aStyle) const
{
    const auto it = FStyleIndex.find(aStyle);
    return it == FStyleIndex.end() ? QColor(Qt::black) : StyleColor(it->second);
}

void TMapView::Reload()
{
    ++FReloadCount;
    FGeometry = {};
    FTerritory = {};
    FStyleIndex.clear();
    FError.clear();
    if (FDb)
    {
        try
        {
            int index = 0;
            for (const TStyleRecord& style : FDb->Styles())
                FStyleIndex[style.Number] = index++;
            if (const TAreaRecord* area = FDb->FindArea(FDb->Project().Area))
                if (std::isfinite(area->X1) && std::isfinite(area->Y1) && std::isfinite(area->X2) &&
                    std::isfinite(area->Y2))
                    FTerritory =
                        QRectF(QPointF(area->X1, area->Y1), QPointF(area->X2, area->Y2)).normalized();
            FGeometry = TMapGeometry::Load(*FDb);
        }
        catch (const std::exception& e)
        {
            FError = QString::fromUtf8(e.what());
        }
    }
    update();
}

void TMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF canvas = QRectF(rect()).adjusted(12, 12, -12, -12);
    if (!FError.isEmpty() || FGeometry.Parts.empty())
    {
        painter.setPen(Qt::gray);
        painter.drawText(rect(), Qt::AlignCenter,
                         FError.isEmpty() ? QString::fromUtf8("Нет объектов") : FError);
        if (FGeometry.Parts.empty() && FTerritory.isNull())
            return;
    }

    QRectF world = FGeometry.Extent;
    if (!FTerritory.isNull())
        world = world.isNull() ? FTerritory : world.united(FTerritory);
    // A single point or a flat line still needs an area to be fitted into.
    const double side = std::max({world.width(), world.height(), 1e-9});
    if (world.width() < side * 1e-3)
        world.adjust(-side / 2, 0, side / 2, 0);
    if (world.height() < side * 1e-3)
        world.adjust(0, -side / 2, 0, side / 2);
    const double scale = std::min(canvas.width() / world.width(), canvas.height() / world.height());
    const QPointF offset(canvas.center().x() - world.center().x() * scale,
                         canvas.center().y() + world.center().y() * scale);
    QTransform toScreen(scale, 0, 0, -scale, offset.x(), offset.y());

    if (!FTerritory.isNull())
    {
        painter.setPen(QPen(QColor(0x99, 0x99, 0x99), 1, Qt::DashLine));
        painter.setBrush(QColor(0xF4, 0xF7, 0xFA));
        painter.drawRect(toScreen.mapRect(FTerritory));
    }

    for (const TMapGeometry::TPart& part : FGeometry.Parts)
    {
        const QColor color = ColorOfStyle(part.Style);
        const QPolygonF screen = toScreen.map(part.Points);
        if (screen.size() == 1)
        {
            painter.setPen(QPen(color.darker(130), 1));
            painter.setBrush(color);
            painter.drawEllipse(screen.first(), 3.5, 3.5);
        }
        else if (part.Closed)
        {
            QColor fill = color;
            fill.setAlpha(70);
            painter.setPen(QPen(color, 1.5));
            painter.setBrush(fill);
            painter.drawPolygon(screen);
        }
        else
        {
            painter.setPen(QPen(color, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(screen);
        }
    }

    // Legend: the styles that have something drawn.
    std::set<std::int64_t> drawn;
    for (const TMapGeometry::TPart& part : FGeometry.Parts)
        drawn.insert(part.Style);
    if (FDb && !drawn.empty())
    {
        int y = 8;
        painter.setPen(Qt::NoPen);
        const QFontMetrics metrics(font());
        for (const TStyleRecord& style : FDb->Styles())
        {
            if (!drawn.contains(style.Number))
                continue;
            const QString text = QString::fromStdString(style.Name);
            const QRect box(8, y, metrics.horizontalAdvance(text) + 30, metrics.height() + 4);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 220));
            painter.drawRect(box);
            painter.setBrush(ColorOfStyle(style.Number));
            painter.drawRect(QRect(box.left() + 4, box.top() + 4, 14, box.height() - 8));
            painter.setPen(Qt::black);
            painter.drawText(box.adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            y += box.height() + 2;
        }
    }
    painter.setPen(Qt::darkGray);
    painter.drawText(rect().adjusted(0, 0, -8, -4), Qt::AlignRight | Qt::AlignBottom,
                     QString::fromUtf8("Объектов: %1").arg(FGeometry.ObjectCount));
}

} // namespace orbis

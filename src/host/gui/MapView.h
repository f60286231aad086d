#pragma once

#include "host/gui/MapGeometry.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <map>

namespace orbis
{

class TMapDatabase;

/// The host's map window: draws the committed objects of the database, each style in its own
/// colour, over the project territory (dashed), fitted to the window with north up. Reload reads
/// the database again; the host calls it when an add-on asks for a redraw. A database that cannot
/// be read leaves the view empty with the reason written in it.
class TMapView : public QWidget
{
    Q_OBJECT

public:
    explicit TMapView(QWidget* aParent = nullptr);

    /// The database drawn, or null for none; not owned.
    void SetDatabase(TMapDatabase* aDb);
    void Reload();

    const TMapGeometry& Geometry() const { return FGeometry; }
    int ReloadCount() const { return FReloadCount; }
    /// The colour of the style at a position of the project's style list.
    static QColor StyleColor(int aStyleIndex);
    /// The colour the view gives a style (by its number), black for an unknown style.
    QColor ColorOfStyle(std::int64_t aStyle) const;

protected:
    void paintEvent(QPaintEvent* anEvent) override;

private:
    TMapDatabase* FDb = nullptr;
    TMapGeometry FGeometry;
    QRectF FTerritory;
    std::map<std::int64_t, int> FStyleIndex;
    QString FError;
    int FReloadCount = 0;
};

} // namespace orbis

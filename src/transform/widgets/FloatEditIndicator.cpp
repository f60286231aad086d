/*
 * A child widget that paints its resource image smoothly stretched over its whole area, with the
 * arrow cursor instead of the edit's text cursor over it.
 */
#include "transform/widgets/FloatEditIndicator.h"

#include <QPainter>

namespace orbis
{

TFloatEditIndicator::TFloatEditIndicator(QWidget* aParent)
    : QWidget(aParent), FIndicatorImage(QStringLiteral(":/orbis/FLOATEDITERRORIMAGE"))
{
    setCursor(Qt::ArrowCursor);
}

void TFloatEditIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), FIndicatorImage);
}

} // namespace orbis

#pragma once

#include <QPixmap>
#include <QWidget>

namespace orbis
{

/// The error sign inside a number edit's right end; its tooltip carries the error text. Paints
/// the 12 x 12 image of the module's resources stretched over its area.
class TFloatEditIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit TFloatEditIndicator(QWidget* aParent);

protected:
    void paintEvent(QPaintEvent* anEvent) override;

private:
    QPixmap FIndicatorImage;
};

} // namespace orbis

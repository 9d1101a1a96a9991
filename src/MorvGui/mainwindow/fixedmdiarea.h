#pragma once

#include <QMdiArea>

namespace Gix {

// The main window's central widget: sub-windows, never tabs.
class FixedMdiArea : public QMdiArea {
    Q_OBJECT
public:
    explicit FixedMdiArea(QWidget* parent = nullptr);
};

} // namespace Gix

#pragma once

#include <QObject>
#include <QString>

namespace Gix {

// A named accumulator for performance figures; GCounterTimer adds elapsed
// ticks to one.
class GCounter : public QObject {
    Q_OBJECT
public:
    GCounter(const QString& name, const QString& suffix, double scale = 1.0);

    const QString& getName() const { return name; }
    const QString& getSuffix() const { return suffix; }
    double getScale() const { return scale; }

    qint64 getTotal() const { return total; }
    void add(qint64 amount) { total += amount; }

private:
    QString name;
    QString suffix;
    qint64 total = 0;
    double scale;
};

} // namespace Gix

#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Gix {

// The process arguments, parsed once into name/value pairs in argument order.
// Positional arguments, the program path among them, have an empty name.
class CMDLineRegistry : public QObject {
    Q_OBJECT
public:
    struct Parameter {
        QString name;
        QString value;
    };

    explicit CMDLineRegistry(const QStringList& arguments);

    // The value of the first pair at index `startIndex` or later whose name is
    // `name` (case-sensitive); empty when there is none or it had no value.
    QString getParameterValue(const QString& name, int startIndex = 0) const;

    const QList<Parameter>& getParameters() const { return parameters; }

private:
    QList<Parameter> parameters;
};

} // namespace Gix

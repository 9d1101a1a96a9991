#pragma once

#include <QString>

#include "GixCore/dbi/abstractid.h"

namespace Gix {

// A text identifier; valid when not empty.
class AbstractStringId : public AbstractId<QString> {
public:
    AbstractStringId() = default;
    explicit AbstractStringId(const QString& id);
    ~AbstractStringId() override;

    AbstractStringId(const AbstractStringId&) = default;
    AbstractStringId& operator=(const AbstractStringId&) = default;

    bool isValid() const override;
};

} // namespace Gix

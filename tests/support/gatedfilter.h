#pragma once

#include <QString>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <memory>

#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/filters/variationfilter.h"

namespace Gix {

// Passes every variant, but each run's first check waits until the gate
// opens or the run is canceled: a computation that can be watched midway.
// Its copies share the gate.
class GatedFilter : public VariationFilter {
public:
    struct Gate {
        std::atomic<bool> open{false};
        // Runs that reached the gate.
        std::atomic<int> waiting{0};
    };

    explicit GatedFilter(std::shared_ptr<Gate> gate) : gate(std::move(gate)) {}

    bool checkVariant(const GixVariant&, GixOpStatus& os) override {
        if (first) {
            first = false;
            gate->waiting++;
            while (!gate->open && !os.isCanceled()) {
                QThread::msleep(2);
            }
        }
        return true;
    }
    QString getFilterName() const override { return QStringLiteral("GATED_FILTER"); }
    VariationFilterWidget* createParametersWidget() override { return nullptr; }
    void setParameters(const QVariantMap&) override {}
    std::unique_ptr<VariationFilter> clone() const override { return std::make_unique<GatedFilter>(gate); }

private:
    std::shared_ptr<Gate> gate;
    bool first = true;
};

} // namespace Gix

#include "MorvGui/report/singlesnpreportconsequencelookup.h"

#include <QMetaObject>

#include "MorvCore/consequence/consequenceannotator.h"

namespace Gix {
namespace SingleSnpReportNS {

// The signal is posted to this object's thread: should the object go first,
// the destructor has waited for the thread, and the posted call goes with
// the object.
ConsequenceLookup::ConsequenceLookup(const GixDbiConnection& genome, const GixDataId& sequenceId, qint64 position,
                                     const QByteArray& ref, const QList<QByteArray>& alts, QObject* parent)
    : QObject(parent), genomeConnection(genome) {
    GixDbi* dbi = genomeConnection.dbi;
    worker = std::thread([this, dbi, sequenceId, position, ref, alts] {
        if (dbi != nullptr) {
            ConsequenceAnnotator annotator(dbi);
            consequences = annotator.annotate(sequenceId, position, ref, alts, status);
        }
        QMetaObject::invokeMethod(this, [this] { Q_EMIT si_finished(); }, Qt::QueuedConnection);
    });
}

ConsequenceLookup::~ConsequenceLookup() {
    status.setCanceled(true);
    worker.join();
}

} // namespace SingleSnpReportNS
} // namespace Gix

#pragma once

#include <QByteArray>

#include "MorvCore/consequence/transcriptconsequence.h"

namespace Gix {

// The ANN INFO field of the VCF annotation format: one entry per allele and
// transcript, sixteen '|'-separated fields, entries joined by ','. What
// `morv annotate` and the VCF export write, and what tools that read ANN
// read.
namespace AnnFormat {

// "##INFO=<ID=ANN,Number=.,Type=String,Description=\"Functional
// annotations: 'Allele | Annotation | ... | ERRORS / WARNINGS / INFO'\">".
QByteArray headerLine();
// One entry; characters that VCF does not allow in an INFO value (space,
// ';', '=', ',', '|' inside a field) escaped or replaced as ANN does.
QByteArray entry(const TranscriptConsequence& consequence);
// The field's value for every entry, in the order given; empty for none.
QByteArray value(const VariantConsequences& consequences);

} // namespace AnnFormat

} // namespace Gix

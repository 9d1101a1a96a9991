#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace Gix {

// Adding one INFO field to VCF text that is otherwise passed on byte for
// byte: the ANN field of `morv annotate` and of the VCF export.
namespace VcfInfoField {

// The ID an "##INFO=<ID=...,...>" line declares; empty for any other line.
QByteArrayView declaredId(QByteArrayView line);

// Gives the record line `line` (without its line break) the INFO field `key`
// with `value`: in place of the field it has (the first, dropping any later
// ones of the key) or after its other fields. An empty `value` removes the
// field, leaving "." when no other is left. A line that ends before its INFO
// column gets "." for the columns it lacks.
void set(QByteArray& line, QByteArrayView key, QByteArrayView value);

} // namespace VcfInfoField

} // namespace Gix

#pragma once

#include <QtGlobal>

namespace Gix {

// The 16-bit type code carried in every GixDataId. Object codes are also what
// GixObject::getType() returns; the others occur only inside ids.
using GixDataType = quint16;

namespace GixDataTypes {

constexpr GixDataType Unknown = 0;
constexpr GixDataType Sequence = 1;
constexpr GixDataType Msa = 2;
constexpr GixDataType Assembly = 4;
constexpr GixDataType VariantTrack = 5;
constexpr GixDataType CrossDatabaseReference = 999;
constexpr GixDataType AssemblyRead = 1100;
constexpr GixDataType Feature = 1300;
constexpr GixDataType IntegerAttribute = 2001;
constexpr GixDataType RealAttribute = 2002;
constexpr GixDataType StringAttribute = 2003;
constexpr GixDataType ByteArrayAttribute = 2004;

// The range the object layer accepts as an object. CrossDatabaseReference
// lies outside it on purpose: such objects cannot be removed as objects.
constexpr GixDataType FirstObject = 1;
constexpr GixDataType LastObject = 998;

} // namespace GixDataTypes

} // namespace Gix

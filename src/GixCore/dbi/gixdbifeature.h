#pragma once

namespace Gix {

// A capability code that a database reports in its feature set.
using GixDbiFeature = int;

namespace GixDbiFeatures {

constexpr GixDbiFeature ReadProperties = 8;
constexpr GixDbiFeature WriteProperties = 108;
constexpr GixDbiFeature WriteMsa = 102;
// A whole-database copy to another file (copyTo).
constexpr GixDbiFeature CopyDatabase = 9;

} // namespace GixDbiFeatures

} // namespace Gix

#pragma once

namespace Gix {

// What an SNP import does with a file most of whose REFs disagree with the
// genome. Such a file is most likely of another assembly and is refused by
// default; a user who knows better (a hand-made file, a masked genome) may
// have it stored all the same, with a warning.
enum class ReferenceCheck {
    Error,
    Warn,
};

} // namespace Gix

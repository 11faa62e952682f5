#pragma once

#include <QString>

#include <optional>

namespace tw::zip {

// Resolves a reference found in the archive's document at `fromPath` to a
// path in the archive: percent-decoded, without fragment, "." and ".."
// applied. Nothing when it leaves the archive: "../" above the root, an
// absolute path, or a URL with a scheme.
std::optional<QString> ResolveInArchive(const QString& fromPath, const QString& href);

} // namespace tw::zip

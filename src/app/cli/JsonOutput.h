#pragma once

#include <QStringView>

namespace tw::cli {

// Writes `text` to standard output as a JSON string (quoted and escaped the
// way QJsonDocument writes it), piece by piece: a document of a hundred
// megabytes never exists whole in its escaped form, which for control
// characters takes six bytes each.
void printJsonString(QStringView text);

} // namespace tw::cli

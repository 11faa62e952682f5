#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tw {

// The open dialog's filters, in order; the seventh (All Format) is
// preselected.
QStringList OpenDialogFilterTexts();
QStringList OpenDialogFilterPatterns(int filterIndex); // e.g. {"*.html", "*.htm"}
constexpr int kPreselectedOpenFilter = 6;

// Whether a file name passes filter `filterIndex` (any case, as the old
// dialog matched).
bool MatchesOpenFilter(const QString& fileName, int filterIndex);

// Runs the open dialog: one existing file. Returns its full path, or an
// empty string when the user cancels.
QString ChooseDocumentFile(QWidget* owner);

} // namespace tw

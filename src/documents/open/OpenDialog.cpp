/*
 * Builds the Open dialog from one filter table. The filter texts are given to Qt as name filters,
 * but the matching is done by a proxy model that splits the ';' patterns itself and compares each
 * one as a case-insensitive wildcard. ChooseDocumentFile connects the dialog's filter choice to
 * the proxy, so each change re-runs filterAcceptsRow over the file system model.
 */
#include "documents/open/OpenDialog.h"

#include "documents/widgets/SaveAs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace tw {

namespace {

struct OpenFilter
{
    const char* text;
    const char* patterns;
};

// Order matters: a position in this table is the filter index used by kPreselectedOpenFilter, the
// proxy and OpenDialogFilterPatterns.
const OpenFilter kFilters[] = {
    {"Text files (*.txt)", "*.txt"},
    {"RTF file (*.rtf)", "*.rtf"},
    {"Word Document Files (*.doc)", "*.doc"},
    {"Html file (*.htm;*.html)", "*.html;*.htm"},
    {"Outlook Email Files (*.eml)", "*.eml"},
    {"PDF files (*.pdf)", "*.pdf"},
    {"All Format (*.txt;*.rtf;*.doc;*.htm;*.html;*.eml;*.pdf;*.epub;*.docx;*.odt;*.md;*.markdown)",
     "*.txt;*.rtf;*.doc;*.htm;*.html;*.eml;*.pdf;*.epub;*.docx;*.odt;*.md;*.markdown"},
    // The formats read beyond the original ones follow, so the first seven
    // keep their places.
    {"EPUB books (*.epub)", "*.epub"},
    {"Word 2007 Documents (*.docx)", "*.docx"},
    {"OpenDocument Text (*.odt)", "*.odt"},
    {"Markdown files (*.md;*.markdown)", "*.md;*.markdown"},
};

constexpr int kFilterCount = int(std::size(kFilters));

// Qt's dialog reads patterns apart by spaces, not by ';' as the filter
// texts write them; so the dialog shows every file (greyed) and this model
// keeps the folders and the files the chosen filter matches, enabled.
class OpenFilterProxy : public QSortFilterProxyModel
{
public:
    explicit OpenFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

    void setFilterIndex(int index)
    {
        m_filterIndex = index;
        // Makes the proxy ask filterAcceptsRow again for every row under the new filter.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
        // With any source model other than a file system model, every row is kept.
        if (!model)
            return true;
        const QModelIndex index = model->index(sourceRow, 0, sourceParent);
        // Folders always pass, so the user can still move through them.
        return model->isDir(index) || MatchesOpenFilter(model->fileName(index), m_filterIndex);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Marks every row enabled, undoing the greying that name filter disables applies to names
        // Qt's own filter rejects.
        return QSortFilterProxyModel::flags(index) | Qt::ItemIsEnabled;
    }

private:
    int m_filterIndex = kPreselectedOpenFilter;
};

} // namespace

QStringList OpenDialogFilterTexts()
{
    QStringList texts;
    for (const OpenFilter& filter : kFilters)
        texts.append(QString::fromLatin1(filter.text));
    return texts;
}

QStringList OpenDialogFilterPatterns(int filterIndex)
{
    if (filterIndex < 0 || filterIndex >= kFilterCount)
        return {};
    return QString::fromLatin1(kFilters[filterIndex].patterns).split(u';');
}

bool MatchesOpenFilter(const QString& fileName, int filterIndex)
{
    for (const QString& pattern : OpenDialogFilterPatterns(filterIndex)) {
        // The wildcard expression is anchored, so "*.htm" matches "A.HTM" but not "a.html"; an
        // expression is built for each pattern on every call.
        const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                            QRegularExpression::CaseInsensitiveOption);
        if (expression.match(fileName).hasMatch())
            return true;
    }
    return false;
}

QString ChooseDocumentFile(QWidget* owner)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("OpenDocumentDialog"));
    // A proxy model takes effect only in Qt's own dialog, not in a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    auto* proxy = new OpenFilterProxy(&dialog);
    dialog.setProxyModel(proxy);
    // setProxyModel has handed the dialog's file system model to the proxy; with name filter
    // disables on, names Qt's filter rejects stay listed, greyed, instead of being hidden.
    if (auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel()))
        files->setNameFilterDisables(true);
    const QStringList texts = OpenDialogFilterTexts();
    dialog.setNameFilters(texts);
    // The proxy's default index is the same filter, so the first listing is already filtered
    // without any filterSelected signal.
    dialog.selectNameFilter(texts.at(kPreselectedOpenFilter));
    if (const QString folder = LastUsedFolder(); !folder.isEmpty())
        dialog.setDirectory(folder);
    QObject::connect(&dialog, &QFileDialog::filterSelected, proxy,
                     [proxy, texts](const QString& filter) { proxy->setFilterIndex(int(texts.indexOf(filter))); });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    // ExistingFile mode gives one file; an empty list is treated like a cancel.
    return files.isEmpty() ? QString() : files.front();
}

} // namespace tw

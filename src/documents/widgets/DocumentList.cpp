/*
 * Keeps the open documents as tabs, one CDocEditor each, beside a list of entries holding each
 * tab's position, editor and file title; an entry's index must equal its tab's position. m_nCurDoc
 * is the selected position. Tab changes made from code run under signal blockers, so
 * OnTabSelChange answers only other selection changes and, during a reading, puts the selection
 * back. An empty current editor, such as the first Untitled one, is filled by the next added text
 * instead of a new tab.
 */
#include "documents/widgets/DocumentList.h"

#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/CDocTabCtrl.h"
#include "documents/widgets/DocumentIcons.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace tw {

namespace {

const QString kUntitled = QStringLiteral("Untitled");
constexpr int kFirstEditorId = 1000;
// Editors are named "docEditor1000" for the first and 1300 plus their tab position later, e.g.
// "docEditor1302" for the third tab.
constexpr int kLaterEditorIdBase = 1300;

QString withoutLeadingWhiteSpace(const QString& text)
{
    // "  \n Hello" becomes "Hello"; text of only white space becomes empty, leaving the editor's
    // document empty.
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

// The part after the last separator; the whole path when it has none.
QString titleOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// A document's own title on a tab: shortened, its '&' shown rather than
// taken for a mnemonic.
QString tabTextOfTitle(const QString& title)
{
    constexpr qsizetype kMaxTabTitle = 48;
    // A title over 48 characters keeps 47 and ends in an ellipsis, 48 in all; "A&B" becomes "A&&B"
    // so the bar shows one '&'.
    QString text = title.size() > kMaxTabTitle ? title.left(kMaxTabTitle - 1) + QChar(0x2026) : title;
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

DocumentList::DocumentList(ReadingStatusFn readingStatus, QWidget* parent)
    : QWidget(parent), m_readingStatus(std::move(readingStatus))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabDocs = new CDocTabCtrl(this);
    layout->addWidget(m_tabDocs);
    connect(m_tabDocs, &QTabWidget::currentChanged, this, &DocumentList::OnTabSelChange);
}

DocumentList::~DocumentList() = default;

bool DocumentList::readingInProgress() const
{
    // Only speaking counts: a reading to a file neither blocks tab changes nor sends new tabs to
    // the background.
    return m_readingStatus && m_readingStatus().speaking;
}

CDocEditor* DocumentList::createEditor(int id)
{
    auto* editor = new CDocEditor(m_readingStatus, m_tabDocs);
    editor->setObjectName(QStringLiteral("docEditor%1").arg(id));
    connect(editor, &CDocEditor::commandRequested, this, &DocumentList::commandRequested);
    connect(editor, &CDocEditor::filesDropped, this, &DocumentList::filesDropped);
    return editor;
}

void DocumentList::CreateFirstDocument()
{
    // Only with no documents, so repeated calls add no second placeholder tab.
    if (!m_docList.empty())
        return;
    CDocEditor* editor = createEditor(kFirstEditorId);
    {
        // Blocked so OnTabSelChange does not run before the entry and m_nCurDoc exist.
        const QSignalBlocker block(m_tabDocs);
        m_tabDocs->insertTab(0, editor, GenericDocumentIcon(), kUntitled);
    }
    m_docList.push_back({0, editor, kUntitled});
    m_nCurDoc = 0;
    ShowDocument(0);
}

void DocumentList::AddDocument(const QString& path, const QString& text, bool fromFile,
                               const QString& ownTitle)
{
    if (m_docList.empty())
        CreateFirstDocument();
    const QString body = withoutLeadingWhiteSpace(text);
    // The entry keeps the file name (Save As offers it); the tab may show
    // the document's own title.
    const QString title = titleOfPath(path);
    const QString tabText = ownTitle.isEmpty() ? title : tabTextOfTitle(ownTitle);
    DocEntry* cur = FindCurrentDocument();
    if (cur == nullptr)
        cur = &m_docList.back();
    const QIcon icon = fromFile ? FileTypeIcon(path) : GenericDocumentIcon();

    // A current editor with text keeps it and the new text gets a new tab at the end; an empty one
    // is filled in place.
    if (!cur->editor->document()->isEmpty()) {
        const int g = m_tabDocs->count();
        CDocEditor* editor = createEditor(kLaterEditorIdBase + g);
        {
            const QSignalBlocker block(m_tabDocs);
            m_tabDocs->insertTab(g, editor, icon, tabText);
        }
        // During a reading the new tab opens in the background.
        if (!readingInProgress())
            m_nCurDoc = g;
        // The index is g, the new tab's position after the g existing tabs.
        m_docList.push_back({g, editor, title});
        ShowDocument(m_nCurDoc);
        editor->setPlainText(body);
        editor->document()->setModified(false);
        ApplyEditorFont();
        m_tabDocs->SetTabTip(g, path);
    } else {
        m_tabDocs->setTabText(cur->index, tabText);
        ShowDocument(m_nCurDoc);
        cur->title = title;
        cur->editor->setPlainText(body);
        cur->editor->document()->setModified(false);
        m_tabDocs->SetTabTip(cur->index, path);
        m_tabDocs->setTabIcon(cur->index, icon);
    }
    m_tabDocs->tabBar()->update();
}

void DocumentList::CloseCurrentDocument()
{
    const int c = m_nCurDoc;
    const int n = m_tabDocs->count();
    if (c < 0 || c >= n || c >= static_cast<int>(m_docList.size()))
        return;

    // The only tab is never removed: its editor is emptied and it returns to an Untitled tab with
    // the generic icon and no tooltip.
    if (n == 1) {
        DocEntry& only = m_docList.front();
        only.editor->clear();
        only.editor->document()->setModified(false);
        only.title = kUntitled;
        m_tabDocs->setTabText(0, kUntitled);
        m_tabDocs->setTabIcon(0, GenericDocumentIcon());
        m_tabDocs->RemoveTabTip(0);
        m_tabDocs->tabBar()->update();
        return;
    }

    // Closing tab 2 of three selects tab 1; closing tab 1 of three keeps 1, which then holds the
    // former tab 2.
    const int newCur = c == n - 1 ? c - 1 : c;
    CDocEditor* closing = m_docList[static_cast<size_t>(c)].editor;
    // Called while count() still includes the closing tab, as RemoveTabTip's loop needs.
    m_tabDocs->RemoveTabTip(c);
    {
        const QSignalBlocker block(m_tabDocs);
        m_tabDocs->removeTab(c); // the tab's icon goes with it
    }
    m_docList.erase(m_docList.begin() + c);
    for (DocEntry& entry : m_docList) {
        if (entry.index > c)
            --entry.index;
    }
    m_nCurDoc = newCur;
    ShowDocument(newCur);
    // The close may come from inside one of the editor's own handlers.
    closing->hide();
    closing->deleteLater();
    m_tabDocs->tabBar()->update();
}

void DocumentList::ShowDocument(int index)
{
    if (index < 0 || index >= m_tabDocs->count())
        return;
    // Blocked so selecting from code does not re-enter OnTabSelChange, which itself calls
    // ShowDocument.
    const QSignalBlocker block(m_tabDocs);
    m_tabDocs->setCurrentIndex(index);
}

DocEntry* DocumentList::FindCurrentDocument()
{
    for (DocEntry& entry : m_docList) {
        if (entry.index == m_nCurDoc)
            return &entry;
    }
    return nullptr;
}

DocEntry* DocumentList::FindDocument(int index)
{
    for (DocEntry& entry : m_docList) {
        if (entry.index == index)
            return &entry;
    }
    return nullptr;
}

bool DocumentList::HasUnsavedChanges(int index) const
{
    for (const DocEntry& entry : m_docList) {
        if (entry.index == index) {
            // Text typed and then deleted again leaves nothing to lose.
            const QTextDocument* text = entry.editor->document();
            return text->isModified() && !text->isEmpty();
        }
    }
    return false;
}

QList<int> DocumentList::UnsavedDocuments() const
{
    QList<int> unsaved;
    for (const DocEntry& entry : m_docList) {
        if (HasUnsavedChanges(entry.index))
            unsaved.append(entry.index);
    }
    return unsaved;
}

int DocumentList::tabCount() const
{
    return m_tabDocs->count();
}

int DocumentList::documentCount() const
{
    const int n = static_cast<int>(m_docList.size());
    // An empty first editor, the Untitled placeholder, is not counted: one empty tab gives 0, an
    // empty first plus two others gives 2.
    if (n > 0 && m_docList.front().editor->document()->isEmpty())
        return n - 1;
    return n;
}

void DocumentList::ApplyEditorFont()
{
    for (DocEntry& entry : m_docList)
        entry.editor->ApplySettingsFont();
}

bool DocumentList::TakeOwnCopyMarker()
{
    // Stops at the first editor whose marker was set; takeOwnCopy clears that marker, so each copy
    // is reported once.
    for (DocEntry& entry : m_docList) {
        if (entry.editor->takeOwnCopy())
            return true;
    }
    return false;
}

void DocumentList::OnTabSelChange(int index)
{
    // While speaking, a tab chosen by the user is undone by reselecting m_nCurDoc; index -1, no
    // tab, also keeps it.
    if (readingInProgress() || index < 0)
        ShowDocument(m_nCurDoc);
    else
        m_nCurDoc = index;
    m_tabDocs->tabBar()->update();
}

} // namespace tw

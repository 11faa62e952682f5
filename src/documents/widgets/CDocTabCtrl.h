#pragma once

#include <QMap>
#include <QString>
#include <QTabWidget>

namespace tw {

// The document tab control: one tab and one editor page per document, and
// a tooltip store that remembers the path each tab's document came from.
// Tab tooltips are looked up in the store at the moment they are shown.
class CDocTabCtrl : public QTabWidget
{
    Q_OBJECT

public:
    explicit CDocTabCtrl(QWidget* parent = nullptr);

    void SetTabTip(int position, const QString& text);
    // Drops one position's tooltip and moves those of the later tabs down
    // one place. Call before the tab itself is removed.
    void RemoveTabTip(int position);
    // The stored text, or "Untitled" when the position has none.
    QString GetTabTip(int position) const;

    // The store's key of a tab position ("100" for tab 0).
    static QString TipKey(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMap<QString, QString> m_tips;
};

} // namespace tw

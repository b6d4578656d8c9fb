#pragma once

#include "app/core/presentation/keyboard/grid_geometry.h"
#include "app/core/presentation/keyboard/grid_focus_scope.h"
#include "app/core/presentation/keyboard/grid_geometry_object.h"

#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <qqmlregistration.h>

namespace sorvantik {

class FocusHighlight;

// One cell of a grid under a GridFocusScope, and its focus target: it tells the scope when it is
// built, focused or gone, is a Tab stop only while it is the current cell, takes the focus when a
// move reaches it, and knows whether its keyboard ring shows. Enter and Space raise `keyActivated`
// for the surface that handles them.
class GridFocusCell : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant rowKey READ rowKey WRITE setRowKey NOTIFY rowKeyChanged)
    Q_PROPERTY(QVariant colKey READ colKey WRITE setColKey NOTIFY colKeyChanged)
    Q_PROPERTY(sorvantik::GridFocusScope* scope READ scope NOTIFY scopeChanged)
    Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY isCurrentChanged)
    Q_PROPERTY(bool showRing READ showRing NOTIFY showRingChanged)

public:
    explicit GridFocusCell(QQuickItem* parent = nullptr);
    ~GridFocusCell() override;

    QVariant rowKey() const { return m_key.row; }
    void setRowKey(const QVariant& row);
    QVariant colKey() const { return m_key.col; }
    void setColKey(const QVariant& col);
    GridCellKey key() const { return m_key; }
    GridFocusScope* scope() const { return m_scope; }
    bool isCurrent() const { return m_isCurrent; }
    bool showRing() const { return m_showRing; }

    // Moves the grid focus here before the caller's action runs (a tap, Enter).
    Q_INVOKABLE void activate();

    // From the scope: its current cell or pending move changed for this coordinate.
    void refresh();
    // From the scope as it goes.
    void detachScope();

    void componentComplete() override;

Q_SIGNALS:
    void rowKeyChanged();
    void colKeyChanged();
    void scopeChanged();
    void isCurrentChanged();
    void showRingChanged();
    void keyActivated();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private Q_SLOTS:
    void onPooled();
    void onReused();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setKey(const GridCellKey& key);
    // Registers with the nearest scope while built and shown; leaves it otherwise.
    void attach();
    void followViewPool();
    void handFocusToScope();
    void scheduleReveal();
    void reveal(GridMove move);
    void updateRing();

    GridCellKey m_key;
    QPointer<GridFocusScope> m_scope;
    QPointer<FocusHighlight> m_highlight;
    bool m_registered = false;
    bool m_pooled = false;
    bool m_complete = false;
    bool m_isCurrent = false;
    bool m_showRing = false;
    bool m_revealScheduled = false;
};

}  // namespace sorvantik

#pragma once

#include "app/core/providers/view_model.h"
#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/core/async_value.h"
#include "packages/core/calendar_day.h"
#include "packages/core/school_year_config_set.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The classes work area: the viewed year's classes as cards, the year switcher, the empty state
// (the year-start card or the placeholder), and what a card, the add button and the switcher do.
class ClassOverviewModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "data" or "empty".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QVariant error READ error NOTIFY changed)
    // {"name", "subject", "hue" (a number or undefined), "badge", "shortBadge"} in card order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(bool yearSwitcherVisible READ yearSwitcherVisible NOTIFY changed)
    Q_PROPERTY(QString viewedYear READ viewedYear NOTIFY changed)
    Q_PROPERTY(QStringList years READ years NOTIFY changed)
    Q_PROPERTY(bool showYearStartCard READ showYearStartCard NOTIFY changed)
    Q_PROPERTY(QString yearStartTitle READ yearStartTitle NOTIFY changed)
    Q_PROPERTY(QString yearStartLine READ yearStartLine NOTIFY changed)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    // Below 600: a list with the add button after the last card, no floating button.
    Q_PROPERTY(bool compact READ compact NOTIFY windowWidthChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit ClassOverviewModel(QObject* parent = nullptr);

    QString state() const;
    QVariant error() const;
    QVariantList cards() const;
    bool yearSwitcherVisible() const { return m_classes.hasValue() && !m_classes.isLoading() && !m_classes.hasError(); }
    QString viewedYear() const { return m_viewedYear; }
    QStringList years() const { return m_years; }
    bool showYearStartCard() const;
    QString yearStartTitle() const;
    QString yearStartLine() const;
    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    bool compact() const { return m_windowWidth < 600; }
    QVariantMap texts() const;

    // The cards in their order.
    const QList<SchoolClassUIModel>& shown() const { return m_shown; }
    // The classes of the year before the viewed one (empty when it does not parse).
    QList<SchoolClassEntity> previousClasses() const;

    Q_INVOKABLE void openClass(int index);
    Q_INVOKABLE void openMenu(int index);
    Q_INVOKABLE void addClass();
    Q_INVOKABLE void promotePrevious();
    Q_INVOKABLE void switchYear(const QString& label);
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void changed();
    void windowWidthChanged();

private:
    QString currentYear() const;

    AsyncValue<QList<SchoolClassUIModel>> m_classes = AsyncValue<QList<SchoolClassUIModel>>::loading();
    QList<SchoolClassUIModel> m_shown;
    QString m_viewedYear;
    QStringList m_years;
    std::optional<SchoolYearConfigSet> m_configs;
    std::optional<CalendarDay> m_today;
    qreal m_windowWidth = 1000;
};

}  // namespace sorvantik

#pragma once

#include "app/core/providers/view_model.h"
#include "app/features/classes/presentation/screens/class_cards_model.h"
#include "app/features/classes/presentation/unlinked_courses_card.h"
#include "app/features/classes/presentation/untis_import_action.h"
#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/core/async/async_value.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/school_year/school_year_config_set.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The classes work area: the viewed year's classes as cards, the year switcher, the empty state
// (the year-start card or the placeholder), and what a card, the add button and the switcher do.
class ClassOverviewModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QVariant error READ error NOTIFY stateChanged)
    // The viewed year's cards in their order (roles classId, name, subject, hue, badge, shortBadge).
    Q_PROPERTY(ClassCardsModel* cards READ cardsModel CONSTANT)
    Q_PROPERTY(bool yearSwitcherVisible READ yearSwitcherVisible NOTIFY stateChanged)
    Q_PROPERTY(QString viewedYear READ viewedYear NOTIFY viewedYearChanged)
    Q_PROPERTY(QStringList years READ years NOTIFY yearsChanged)
    Q_PROPERTY(bool showYearStartCard READ showYearStartCard NOTIFY yearStartChanged)
    Q_PROPERTY(QString yearStartTitle READ yearStartTitle NOTIFY yearStartChanged)
    Q_PROPERTY(QString yearStartLine READ yearStartLine NOTIFY yearStartChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    // Below 600: a list with the add button after the last card, no floating button.
    Q_PROPERTY(bool compact READ compact NOTIFY windowWidthChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString switchYearLabel READ switchYearLabel CONSTANT)
    Q_PROPERTY(QString addClassLabel READ addClassLabel CONSTANT)
    Q_PROPERTY(QString firstClassLabel READ firstClassLabel CONSTANT)
    Q_PROPERTY(QString createTitle READ createTitle CONSTANT)
    Q_PROPERTY(QString createLine READ createLine CONSTANT)
    Q_PROPERTY(QString calendarGlyph READ calendarGlyph CONSTANT)
    Q_PROPERTY(QString addGlyph READ addGlyph CONSTANT)
    Q_PROPERTY(QString upgradeGlyph READ upgradeGlyph CONSTANT)
    // The WebUntis import action: shown, a disabled spinner while an import runs, its tooltip.
    Q_PROPERTY(bool importShown READ importShown NOTIFY importChanged)
    Q_PROPERTY(bool importRunning READ importRunning NOTIFY importChanged)
    Q_PROPERTY(bool importEnabled READ importEnabled NOTIFY importChanged)
    Q_PROPERTY(QString importTooltip READ importTooltip NOTIFY importChanged)
    Q_PROPERTY(QString importGlyph READ importGlyph CONSTANT)
    // The card of WebUntis courses without a class, for the current school year only.
    Q_PROPERTY(bool unlinkedShown READ unlinkedShown NOTIFY unlinkedChanged)
    Q_PROPERTY(QString unlinkedText READ unlinkedText NOTIFY unlinkedChanged)
    Q_PROPERTY(QString linkLabel READ linkLabel CONSTANT)
    Q_PROPERTY(QString linkGlyph READ linkGlyph CONSTANT)
    Q_PROPERTY(QString linkOffGlyph READ linkOffGlyph CONSTANT)

public:
    // What the work area shows: skeletons, the failure, the cards, or the empty state.
    enum class State { Loading, Failed, Data, Empty };
    Q_ENUM(State)

    explicit ClassOverviewModel(QObject* parent = nullptr);

    State state() const;
    QVariant error() const;
    ClassCardsModel* cardsModel() { return &m_cards; }
    bool yearSwitcherVisible() const { return m_classes.hasValue() && !m_classes.isLoading() && !m_classes.hasError(); }
    QString viewedYear() const { return m_viewedYear; }
    QStringList years() const { return m_years; }
    bool showYearStartCard() const;
    QString yearStartTitle() const;
    QString yearStartLine() const;
    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    bool compact() const { return m_windowWidth < 600; }
    QString title() const { return QStringLiteral("Meine Klassen"); }
    QString switchYearLabel() const { return QStringLiteral("Schuljahr wechseln"); }
    QString addClassLabel() const { return QStringLiteral("Klasse hinzufügen"); }
    QString firstClassLabel() const { return QStringLiteral("Erste Klasse anlegen"); }
    QString createTitle() const { return QStringLiteral("Neue Klasse anlegen"); }
    QString createLine() const { return QStringLiteral("Leer, mit eigener Namensliste"); }
    QString calendarGlyph() const;
    QString addGlyph() const;
    QString upgradeGlyph() const;
    bool importShown() const { return importLook().shown; }
    bool importRunning() const { return importLook().spinner; }
    bool importEnabled() const { return importLook().enabled; }
    QString importTooltip() const { return importLook().tooltip; }
    QString importGlyph() const;
    bool unlinkedShown() const { return unlinkedLook().shown; }
    QString unlinkedText() const { return unlinkedLook().text; }
    QString linkLabel() const { return QStringLiteral("Zuordnen"); }
    QString linkGlyph() const;
    QString linkOffGlyph() const;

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
    // The WebUntis class import for the viewed year (the import action and the card's link).
    Q_INVOKABLE void importFromUntis();

Q_SIGNALS:
    void stateChanged();
    void viewedYearChanged();
    void yearsChanged();
    void yearStartChanged();
    void windowWidthChanged();
    void importChanged();
    void unlinkedChanged();

private:
    QString currentYear() const;
    // After the classes changed: the cards, and the state when it moved.
    void refresh();
    UntisImportActionLook importLook() const { return untisImportActionLook(m_importRunning, m_fetchesOnDevice); }
    UnlinkedCoursesCardLook unlinkedLook() const;
    // Counts the viewed year's unlinked courses while it is the current one.
    void followUnlinked();

    AsyncValue<QList<SchoolClassUIModel>> m_classes = AsyncValue<QList<SchoolClassUIModel>>::loading();
    QList<SchoolClassUIModel> m_shown;
    QString m_viewedYear;
    QStringList m_years;
    std::optional<SchoolYearConfigSet> m_configs;
    std::optional<CalendarDay> m_today;
    qreal m_windowWidth = 1000;
    ClassCardsModel m_cards;
    bool m_importRunning = false;
    bool m_fetchesOnDevice = false;
    Container* m_unlinkedContainer = nullptr;
    QString m_unlinkedYear;
    Subscription m_unlinkedWatch;
    int m_unlinkedCount = 0;
};

}  // namespace sorvantik

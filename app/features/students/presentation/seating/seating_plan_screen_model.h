/*
 * Declares the model behind the seating plan page and the row model of its focus menu. Most
 * getters compute their value from a few members on each read, so a member change has to be
 * followed by the signal of the properties that depend on it. The plan is a copy of the
 * controller's state and is empty until the first state arrives, which is why the getters test it
 * before reading it. User actions change the controller, and the result comes back through that
 * copy.
 */
#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/utils/keyed_list_model.h"
#include "app/features/students/seating_plan/seating_plan_state.h"
#include "packages/class_register/checklists/checklist_entity.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/students/student_ui_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// A forward declaration is enough here because the header uses the controller only inside a
// shared_ptr return type.
class SeatingPlanController;

// The checklist entries of the focus menu, in the order of the visible checklists.
class FocusMenuRows : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    // Same order as the role names given to KeyedListModel in the constructor; a new role has to
    // be added in both places and in setEntries.
    enum Role { checklistId = Qt::UserRole + 1, label, ticked };
    Q_ENUM(Role)

    struct Entry
    {
        // Serves as the row's key, so it has to be unique within the list.
        QString checklistId;
        QString label;
        bool checked = false;
    };

    explicit FocusMenuRows(QObject* parent = nullptr);
    // Replaces the whole list; an empty list leaves the menu without checklist rows.
    void setEntries(const QList<Entry>& entries);
};

// The seating plan page of one class and one day: which page shows, the two lines and actions of
// its bar, and the Escape chain. The plan itself lives in the class's controller.
class SeatingPlanScreenModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString classId READ classId NOTIFY titleChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString emptyPageTitle READ emptyPageTitle NOTIFY titleChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY planChanged)
    Q_PROPERTY(QString dateButtonLabel READ dateButtonLabel NOTIFY planChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY planChanged)
    // A phone-sized window: the page sets it from ResponsiveHelper.isPhone.
    Q_PROPERTY(bool phone READ phone WRITE setPhone NOTIFY layoutChanged)
    Q_PROPERTY(bool compactGrid READ compactGrid NOTIFY layoutChanged)
    Q_PROPERTY(bool showsViewToggle READ showsViewToggle NOTIFY layoutChanged)
    Q_PROPERTY(QString viewToggleGlyph READ viewToggleGlyph NOTIFY layoutChanged)
    Q_PROPERTY(QString viewToggleTooltip READ viewToggleTooltip NOTIFY layoutChanged)
    Q_PROPERTY(bool showsFocusMenu READ showsFocusMenu NOTIFY focusChanged)
    Q_PROPERTY(bool focusActive READ focusActive NOTIFY focusChanged)
    Q_PROPERTY(QString focusTooltip READ focusTooltip NOTIFY focusChanged)
    Q_PROPERTY(bool standardFocusChecked READ standardFocusChecked NOTIFY focusChanged)
    Q_PROPERTY(sorvantik::FocusMenuRows* focusRows READ focusRows CONSTANT)
    Q_PROPERTY(QString lockGlyph READ lockGlyph NOTIFY planChanged)
    Q_PROPERTY(QString lockTooltip READ lockTooltip NOTIFY planChanged)
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY stateChanged)
    Q_PROPERTY(QString backGlyph READ backGlyph CONSTANT)
    Q_PROPERTY(QString calendarGlyph READ calendarGlyph CONSTANT)
    Q_PROPERTY(QString focusGlyph READ focusGlyph CONSTANT)
    Q_PROPERTY(QString standardFocusLabel READ standardFocusLabel CONSTANT)
    Q_PROPERTY(QString viewOptionsLabel READ viewOptionsLabel CONSTANT)
    Q_PROPERTY(QString viewOptionsGlyph READ viewOptionsGlyph CONSTANT)
    Q_PROPERTY(QString resetTooltip READ resetTooltip CONSTANT)
    Q_PROPERTY(QString resetGlyph READ resetGlyph CONSTANT)
    Q_PROPERTY(QString doneLabel READ doneLabel CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)
    Q_PROPERTY(QString emptyGlyph READ emptyGlyph CONSTANT)
    Q_PROPERTY(QString addLabel READ addLabel CONSTANT)
    Q_PROPERTY(QString addGlyph READ addGlyph CONSTANT)

public:
    // What the page shows, decided in this order: the pupils loading, their failure, the class's
    // assessments or the day still loading (or the assessments failed), no pupils, the plan.
    enum class State { Loading, Failed, AssessmentsFailed, Empty, Plan };
    Q_ENUM(State)

    // The inputs of the page decision.
    struct PageInputs
    {
        // The defaults describe a page for which nothing has arrived yet, so pageState gives
        // Loading for a fresh PageInputs.
        bool studentsLoaded = false;
        bool studentsFailed = false;
        bool studentsEmpty = false;
        bool assessmentsLoaded = false;
        bool assessmentsFailed = false;
        // Starts true so that the plan cannot show before the controller has reported a state with
        // its day loaded.
        bool loadingDate = true;
    };
    // Static, so the result depends on the inputs alone and can be worked out without a container
    // or a page.
    static State pageState(const PageInputs& inputs);
    // The grid shows on a phone outside edit mode unless the free canvas was chosen.
    static bool showsCompactGrid(bool phone, bool editMode, bool freeCanvas);
    static QString focusTooltipFor(const SeatingPlanState& state, const QList<ChecklistEntity>& checklists);

    explicit SeatingPlanScreenModel(QObject* parent = nullptr);

    void componentComplete() override;
    // Shows the plan of the class; the page does this with its route's class and date.
    void open(const SchoolClassEntity& schoolClass, std::optional<CalendarDay> initialDate);

    State state() const;
    // Meaningful in the two failure states; the text of the last failure remains here after a
    // later success.
    QString errorText() const { return m_errorText; }
    QString classId() const { return m_class.id; }
    QString title() const { return QStringLiteral("Sitzplan: ") + classTitle(m_class); }
    QString emptyPageTitle() const { return QStringLiteral("Sitzplan – ") + classTitle(m_class); }
    QString dateText() const;
    QString dateButtonLabel() const { return QStringLiteral("Datum wählen: ") + dateText(); }
    // False while no plan has arrived, so the page starts out locked.
    bool editMode() const { return m_plan && m_plan->isEditMode; }
    bool phone() const { return m_phone; }
    void setPhone(bool phone);
    bool freeCanvas() const { return m_freeCanvas; }
    // Depends on three values: the window size, the plan's edit mode and the user's choice. A
    // change of any of them has to emit layoutChanged.
    bool compactGrid() const { return showsCompactGrid(m_phone, editMode(), m_freeCanvas); }
    // Entering edit mode hides the toggle, because the compact grid is not available there
    // whatever the choice.
    bool showsViewToggle() const { return m_phone && !editMode(); }
    QString viewToggleGlyph() const;
    QString viewToggleTooltip() const;
    // Hidden without checklists, as the menu would then offer nothing besides the standard mode.
    bool showsFocusMenu() const { return !editMode() && !m_checklists.isEmpty(); }
    // Guards the reads of m_plan in refreshFocus: when this is true, the plan is present.
    bool focusActive() const { return m_plan && m_plan->focusMode == SeatingFocusMode::customCheckbox; }
    QString focusTooltip() const;
    bool standardFocusChecked() const { return !focusActive(); }
    // The pointer stays the same for the model's lifetime, so the property is CONSTANT; changes
    // reach the view through the list model itself.
    FocusMenuRows* focusRows() { return &m_focusRows; }
    QString lockGlyph() const;
    QString lockTooltip() const;
    bool canLeave() const;
    QString backGlyph() const;
    QString calendarGlyph() const;
    QString focusGlyph() const;
    QString standardFocusLabel() const { return QStringLiteral("Bewertungsmodus"); }
    QString viewOptionsLabel() const { return QStringLiteral("Ansicht anpassen"); }
    QString viewOptionsGlyph() const;
    QString resetTooltip() const { return QStringLiteral("Sitzplan zurücksetzen"); }
    QString resetGlyph() const;
    QString doneLabel() const { return QStringLiteral("Fertig"); }
    QString emptyTitle() const { return QStringLiteral("Noch keine Lernenden"); }
    QString emptyMessage() const
    {
        return QStringLiteral("Füge deiner Klasse Lernende hinzu, um Noten und Ereignisse zu erfassen.");
    }
    QString emptyGlyph() const;
    QString addLabel() const { return QStringLiteral("Lernende hinzufügen"); }
    QString addGlyph() const;

    Q_INVOKABLE void toggleEditMode();
    // Escape: the selection first, then the edit mode, then back.
    Q_INVOKABLE void handleEscape();
    Q_INVOKABLE void toggleView();
    // "standard" or a checklist id.
    Q_INVOKABLE void chooseFocus(const QString& value);
    // The item is the anchor for the date picker; if it is gone by the time the lesson days are
    // read, no picker opens.
    Q_INVOKABLE void pickDate(QQuickItem* context);
    Q_INVOKABLE void resetPlan();
    Q_INVOKABLE void openViewOptions();
    Q_INVOKABLE void openAddStudents();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void leave();

    // The coroutines behind the invokables above. They are public, so a caller can await them
    // instead of starting them detached.
    QCoro::Task<void> runToggleEditMode();
    QCoro::Task<void> runPickDate(QPointer<QQuickItem> context);
    QCoro::Task<void> runReset();

Q_SIGNALS:
    void stateChanged();
    void titleChanged();
    void planChanged();
    void layoutChanged();
    void focusChanged();

private:
    std::shared_ptr<SeatingPlanController> controller() const;
    bool mounted() const;
    void refreshFocus();
    void refreshState();

    // Its id is empty until open is called, and controller() gives null for that time.
    SchoolClassEntity m_class;
    bool m_opened = false;
    PageInputs m_inputs;
    QString m_errorText;
    // Written only by the plan watch. Changing it here by hand would make the page differ from the
    // controller.
    std::optional<SeatingPlanState> m_plan;
    QList<ChecklistEntity> m_checklists;
    FocusMenuRows m_focusRows;
    // Set by the page and compared before it is stored, so resizing within the same class of
    // window emits nothing.
    bool m_phone = false;
    // The user's choice of view, kept apart from compactGrid so that it survives a spell in edit
    // mode.
    bool m_freeCanvas = false;
    // The state and error text last announced by refreshState, kept only for comparison; state()
    // itself is always computed from m_inputs.
    State m_shownState = State::Loading;
    QString m_shownError;
};

}  // namespace sorvantik

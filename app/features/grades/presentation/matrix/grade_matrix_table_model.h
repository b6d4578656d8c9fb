#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/presentation/keyboard/shortcut_bindings.h"
#include "app/features/grades/presentation/matrix/matrix_geometry_object.h"
#include "app/features/grades/presentation/matrix/matrix_header_model.h"
#include "app/features/grades/presentation/matrix/matrix_keyboard_writer.h"
#include "app/features/grades/presentation/matrix/matrix_layout_calculator.h"
#include "app/features/grades/presentation/matrix/matrix_name_model.h"
#include "app/features/grades/presentation/matrix/matrix_table_model.h"
#include "packages/class_register/checklists/checklist_entity.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/assessment_ui_model.h"
#include "packages/core/async/async_value.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QPointF>
#include <QSet>
#include <QVariant>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

// The grade matrix of one class: gathers its assessments, lesson days, checklists and pupils,
// shows loading, a failure with a retry of the failed source, or the empty state, and otherwise
// lays out the grid (columns, widths, the pupils' rows) and runs what its cells do.
class GradeMatrixTableModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString classId READ classId WRITE setClassId NOTIFY classIdChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(sorvantik::MatrixTableModel* cells READ cells CONSTANT)
    Q_PROPERTY(sorvantik::MatrixHeaderModel* header READ header CONSTANT)
    Q_PROPERTY(sorvantik::MatrixNameModel* names READ names CONSTANT)
    Q_PROPERTY(sorvantik::GridGeometryObject* geometry READ geometry CONSTANT)
    Q_PROPERTY(QVariant entryCell READ entryCell NOTIFY layoutChanged)
    Q_PROPERTY(double nameWidth READ nameWidth NOTIFY layoutChanged)
    Q_PROPERTY(double totalWidth READ totalWidth NOTIFY layoutChanged)
    Q_PROPERTY(double rowHeight READ rowHeight NOTIFY layoutChanged)
    Q_PROPERTY(double frameHeight READ frameHeight NOTIFY layoutChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY layoutChanged)
    // From the view: the space the grid may fill, the theme's text scale and density, the data
    // pane's horizontal position.
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY availableWidthChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY metricsChanged)
    Q_PROPERTY(int density READ density WRITE setDensity NOTIFY metricsChanged)
    Q_PROPERTY(double contentX READ contentX WRITE setContentX NOTIFY contentXChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)
    Q_PROPERTY(QString emptyGlyph READ emptyGlyph CONSTANT)
    Q_PROPERTY(QString addLabel READ addLabel CONSTANT)
    Q_PROPERTY(QString addGlyph READ addGlyph CONSTANT)
    Q_PROPERTY(QString todayGlyph READ todayGlyph CONSTANT)
    Q_PROPERTY(QString warningGlyph READ warningGlyph CONSTANT)
    Q_PROPERTY(QString cornerLabel READ cornerLabel CONSTANT)

public:
    enum class State { Loading, Failed, Empty, Grid };
    Q_ENUM(State)

    explicit GradeMatrixTableModel(QObject* parent = nullptr);
    ~GradeMatrixTableModel() override;

    void componentComplete() override;

    QString classId() const { return m_classId; }
    void setClassId(const QString& classId);
    State state() const;
    QString errorText() const;
    MatrixTableModel* cells() { return &m_cells; }
    MatrixHeaderModel* header() { return &m_header; }
    MatrixNameModel* names() { return &m_names; }
    GridGeometryObject* geometry() { return &m_geometry; }
    QVariant entryCell() const;
    double nameWidth() const { return m_nameWidth; }
    double totalWidth() const { return m_cells.columns().totalWidth(); }
    double rowHeight() const;
    double frameHeight() const { return matrixFrameMaxHeight(rowHeight(), int(m_students.size())); }
    QString accessibleName() const { return QStringLiteral("Notenmatrix ") + m_class.name; }
    double availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(double width);
    double textScale() const { return m_metrics.textScale; }
    void setTextScale(double scale);
    int density() const { return m_metrics.density; }
    void setDensity(int density);
    double contentX() const { return m_contentX; }
    void setContentX(double x);
    QString emptyTitle() const { return QStringLiteral("Noch keine Leistungen"); }
    QString emptyMessage() const;
    QString emptyGlyph() const;
    QString addLabel() const { return QStringLiteral("Leistung hinzufügen"); }
    QString addGlyph() const;
    QString todayGlyph() const;
    QString warningGlyph() const;
    QString cornerLabel() const { return QStringLiteral("Lernende"); }

    const SchoolClassEntity& schoolClass() const { return m_class; }
    const ShortcutBindings& keyBindings() const { return m_bindings; }

    Q_INVOKABLE double columnWidth(int column) const;
    Q_INVOKABLE int rowIndexOf(const QVariant& rowKey) const;
    Q_INVOKABLE int columnIndexOf(const QVariant& colKey) const;
    // The vertical offset that shows the row just below the header, none (−1) when it shows.
    Q_INVOKABLE double revealRowY(const QVariant& rowKey, double contentY, double viewportHeight) const;
    Q_INVOKABLE double revealColumnX(const QVariant& colKey, double contentX, double viewportWidth) const;
    // The sideways move of a wheel turn over the grid, 0 when it is not one (matrixSidewaysWheel).
    Q_INVOKABLE double sidewaysWheel(QPointF angleDelta, QPointF pixelDelta, int modifiers) const;

    // The scroll announced by `scrollTo` that no grid has taken yet, −1 for none; taking clears it.
    // The grid takes it as it is made too: the page may build the model's first layout before
    // its grid exists, and the opening scroll would be lost.
    Q_INVOKABLE double takeScroll();

    Q_INVOKABLE void retry();
    Q_INVOKABLE void addAssessment();
    Q_INVOKABLE void activateCell(int row, int column);
    Q_INVOKABLE void activateHeader(int column);
    Q_INVOKABLE void openStudent(int row);
    // From the keyboard layer, on the focused cell.
    void typeGrade(const GridCellKey& cell, const QString& label);
    void deleteGrade(const GridCellKey& cell);

    // The write behind the check box of a pupil in a checklist column.
    Q_INVOKABLE void toggleTick(int row, int column);

Q_SIGNALS:
    void classIdChanged();
    void stateChanged();
    void layoutChanged();
    void availableWidthChanged();
    void metricsChanged();
    void contentXChanged();
    // After the frame the view moves its data pane here (limited to its extent).
    void scrollTo(double x);
    // A long press or right click on a name: the student screens open their edit dialog.
    void editStudentRequested(const QString& studentId);

private:
    void open();
    void rebuild(bool rowsToo);
    void rebuildRows();
    void requestScroll(double x);
    void logResultFailures();
    // Where the grid opens: today's lesson day at the right edge, or, for a half-year that does
    // not hold today, its start.
    double openingOffset(const MatrixColumns& columns, double viewport) const;
    QCoro::Task<void> runTick(int change, QString checklistId, QString studentId, bool value);
    QCoro::Task<void> typeGradeOn(MatrixGridGeometry::Cell cell, QString label);
    QCoro::Task<void> openQuickGrading(CalendarDay day);
    QCoro::Task<void> openDay(QString studentId, CalendarDay day);
    // A day after today is seldom meant: the first entry on each such day asks "Tag in der
    // Zukunft" once; true when it may go on.
    QCoro::Task<bool> confirmRecordingOn(CalendarDay day);
    bool mounted() const;
    std::optional<StudentUIModel> studentAt(int row) const;
    QList<AssessmentUIModel> filteredAssessments() const;
    QList<CalendarDay> filteredDates() const;

    QString m_classId;
    bool m_opened = false;
    std::optional<SchoolClassEntity> m_classValue;
    SchoolClassEntity m_class;
    QList<StudentUIModel> m_students;
    int m_filter = 0;
    AsyncValue<QList<AssessmentUIModel>> m_assessments = AsyncValue<QList<AssessmentUIModel>>::loading();
    AsyncValue<QList<CalendarDay>> m_dates = AsyncValue<QList<CalendarDay>>::loading();
    QList<ChecklistEntity> m_checklists;
    std::optional<SchoolYearConfigSet> m_years;
    DecimalSeparator m_separator = DecimalSeparator::comma;
    CalendarDay m_today = CalendarDay::fromEpochDays(0);
    bool m_todayKnown = false;
    MatrixTextMetrics m_metrics;
    double m_availableWidth = 0;
    double m_contentX = 0;
    double m_nameWidth = 0;
    bool m_initialScrollDone = false;
    std::optional<double> m_pendingScroll;
    // The half-year the grid last opened for: another one opens anew.
    int m_scrolledFilter = 0;
    // What the rows were built for: a change of any of it builds them again.
    QString m_rowsKey;
    Subscription m_datesWatch;
    QString m_datesKey;
    MatrixTableModel m_cells;
    MatrixHeaderModel m_header;
    MatrixNameModel m_names;
    MatrixGeometryObject m_geometry;
    ShortcutBindings m_bindings;
    std::unique_ptr<MatrixKeyboardWriter> m_writer;
    bool m_failureLogged = false;
    // The days after today the teacher has confirmed an entry for.
    QSet<qint64> m_confirmedFutureDays;
};

}  // namespace sorvantik

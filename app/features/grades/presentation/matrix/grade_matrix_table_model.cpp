/*
 * Feeds the grade table of one class. It watches the class, its pupils, assessments, checklists,
 * lesson days and settings, stores each value in a member and lets rebuild turn them into rows,
 * columns, headers and geometry; only checklist ticks go straight to the cells. state() judges
 * from the same members whether there is a grid to show. Clicks and typed grades lead from a cell
 * or header to a dialog, a page or the keyboard writer. Much of that runs in coroutines, which
 * must check after a wait that the model still exists.
 */
#include "app/features/grades/presentation/matrix/grade_matrix_table_model.h"

#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/error_text.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/router/app_nav.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"
#include "app/core/school_year/providers.h"
#include "app/core/school_year/semester_filter.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/theme/text_styles.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/presentation/dialogs/assessment_form_dialog.h"
#include "app/features/grades/presentation/dialogs/assessment_grade_dialog.h"
#include "app/features/grades/presentation/daily_entry/daily_entry_sheet.h"
#include "app/features/grades/presentation/dialogs/grade_override_dialog.h"
#include "app/features/grades/presentation/matrix_dates_provider.h"
#include "app/features/grades/providers.h"
#include "packages/class_register/grades/grade_lookup.h"
#include "packages/class_register/grades/overrides/override_target_policy.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>

#include <utility>

namespace sorvantik {

namespace {

// Finds the text style by its name and builds the font used to measure names and headers. Without
// a style of that name the default font is measured instead.
QFont titleFont()
{
    for (const TextStyle& style : appTextStyles) {
        if (style.name == std::string_view("titleMedium")) {
            QFont font(QString::fromUtf8(appFontFamily.data(), qsizetype(appFontFamily.size())));
            font.setPixelSize(int(style.pixelSize));
            // As the headers and names draw it: a text measured without its spacing is cut.
            font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
            return font;
        }
    }
    return QFont();
}

}  // namespace

GradeMatrixTableModel::GradeMatrixTableModel(QObject* parent)
    : ViewModel(parent)
{
    m_metrics.titleFont = titleFont();
}

GradeMatrixTableModel::~GradeMatrixTableModel() = default;

void GradeMatrixTableModel::componentComplete()
{
    // The class id may be set before or after this point, so both places call open and whichever
    // finds everything in place does the work.
    ViewModel::componentComplete();
    open();
}

void GradeMatrixTableModel::setClassId(const QString& classId)
{
    // Once opened, the watches are bound to the first id, so a later one is ignored and another
    // class needs another model.
    if (m_classId == classId || m_opened) {
        return;
    }
    m_classId = classId;
    Q_EMIT classIdChanged();
    open();
}

void GradeMatrixTableModel::open()
{
    if (m_opened || m_classId.isEmpty() || container() == nullptr) {
        return;
    }
    // Set before the first watch, so that nothing a watch sets off can register them all a second
    // time.
    m_opened = true;
    const QString id = m_classId;
    watch(classProvider(id), [this](const AsyncValue<SchoolClassUIModel>& value) {
        if (const SchoolClassUIModel* current = value.valueOrNull()) {
            m_classValue = current->entity;
            m_class = current->entity;
            // The keys follow the class's scales as they are now, also when they change while
            // the matrix is open.
            Container* session = container();
            std::shared_ptr<GradeCommands> gradeCommands = session->read(gradeCommandsProvider);
            std::shared_ptr<DailyEntryCommands> dailyEntryCommands = session->read(dailyEntryCommandsProvider);
            // The writer is made once and then only updated, so a change to the class does not
            // replace it under a write that is still running.
            if (!m_writer) {
                m_writer = std::make_unique<MatrixKeyboardWriter>(
                    [this] { return container(); }, m_class, std::move(gradeCommands), std::move(dailyEntryCommands));
            } else {
                m_writer->setSchoolClass(m_class);
                m_writer->setCommands(std::move(gradeCommands), std::move(dailyEntryCommands));
            }
            m_bindings = MatrixKeyboardWriter::bindings(m_class);
            rebuild(true);
        }
    });
    watch(studentsForClassProvider(id), [this](const AsyncValue<QList<StudentUIModel>>& value) {
        if (const QList<StudentUIModel>* students = value.valueOrNull()) {
            m_students = *students;
            rebuild(true);
        }
    });
    watch(semesterFilterProvider, [this](int filter) {
        m_filter = filter;
        rebuild(true);
    });
    watch(assessmentsForClassProvider(id), [this](const AsyncValue<QList<AssessmentUIModel>>& value) {
        m_assessments = value;
        rebuild(false);
    });
    watch(visibleChecklistsProvider(id), [this](const QList<ChecklistEntity>& checklists) {
        m_checklists = checklists;
        rebuild(false);
    });
    // Ticks change neither columns nor rows, so the cells take them directly and no rebuild
    // follows.
    watch(checklistStatesProvider(id), [this](const QHash<QString, bool>& ticks) { m_cells.setTicks(ticks); });
    watch(schoolYearConfigProvider, [this](const SchoolYearConfigSet& years) {
        m_years = years;
        rebuild(true);
    });
    watch(decimalSeparatorProvider, [this](DecimalSeparator separator) {
        m_separator = separator;
        rebuild(true);
    });
    watch(todayProvider, [this](CalendarDay today) {
        m_today = today;
        // A default day cannot be told from a real one, hence the separate flag that state() waits
        // for.
        m_todayKnown = true;
        rebuild(false);
    });
}

GradeMatrixTableModel::State GradeMatrixTableModel::state() const
{
    // Without today the grid would open at the year's first days and mark none as today's.
    if (!m_classValue || !m_todayKnown) {
        return State::Loading;
    }
    // A value outranks an error: as long as assessments are held they are shown, and only an error
    // without any value counts as failed. The lesson days below follow the same rule.
    if (!m_assessments.hasValue()) {
        return m_assessments.hasError() ? State::Failed : State::Loading;
    }
    if (!m_dates.hasValue()) {
        return m_dates.hasError() ? State::Failed : State::Loading;
    }
    // This looks at the unfiltered lists. A half-year without entries in a class that has some
    // elsewhere is still a grid, not the empty state.
    if (m_assessments.valueOrNull()->isEmpty() && m_dates.valueOrNull()->isEmpty() && m_checklists.isEmpty()) {
        return State::Empty;
    }
    return m_years ? State::Grid : State::Loading;
}

QString GradeMatrixTableModel::errorText() const
{
    // Tests in the same order as state(), so the text belongs to the failure that made it Failed.
    if (!m_assessments.hasValue() && m_assessments.hasError()) {
        return describeError(m_assessments.error());
    }
    if (!m_dates.hasValue() && m_dates.hasError()) {
        return describeError(m_dates.error());
    }
    return {};
}

void GradeMatrixTableModel::retry()
{
    Container* session = container();
    if (session == nullptr) {
        return;
    }
    // Only the first failed source is loaded again, the one errorText describes. If the lesson
    // days failed too, their error shows next and needs its own retry.
    if (!m_assessments.hasValue() && m_assessments.hasError()) {
        session->invalidate(assessmentsForClassProvider(m_classId));
    } else if (!m_dates.hasValue() && m_dates.hasError() && m_classValue) {
        session->invalidate(matrixDatesProvider({m_classId, m_class.schoolYear}));
    }
}

QList<AssessmentUIModel> GradeMatrixTableModel::filteredAssessments() const
{
    QList<AssessmentUIModel> shown;
    if (const QList<AssessmentUIModel>* all = m_assessments.valueOrNull()) {
        for (const AssessmentUIModel& assessment : *all) {
            // Filter 0 is the whole year; otherwise an assessment must carry the chosen semester
            // number.
            if (m_filter == 0 || assessment.entity().semester == m_filter) {
                shown.append(assessment);
            }
        }
    }
    return shown;
}

QList<CalendarDay> GradeMatrixTableModel::filteredDates() const
{
    QList<CalendarDay> shown;
    const QList<CalendarDay>* all = m_dates.valueOrNull();
    if (all == nullptr || !m_years) {
        return shown;
    }
    // If the window cannot be determined, all lesson days are shown rather than none, so that no
    // entry disappears from view.
    try {
        const DaySpan window = m_years->of(m_class.schoolYear).config.semesterWindow(m_filter);
        for (const CalendarDay day : *all) {
            if (window.contains(day)) {
                shown.append(day);
            }
        }
    } catch (...) {
        AppLogger::warn(QStringLiteral("Halbjahresfenster der Notenmatrix nicht bestimmbar"), LogArea::ui,
                        std::current_exception());
        return *all;
    }
    return shown;
}

// Lays the grid out anew from the stored members. With rowsToo the pupil rows are created again,
// for changes they take in as inputs, such as filter, separator or class; without it they are kept
// unless the checks below find them out of date. If the grid cannot be shown yet, the method only
// reports the state and leaves the previous rows and columns as they are.
void GradeMatrixTableModel::rebuild(bool rowsToo)
{
    if (!m_classValue) {
        return;
    }
    // The lesson days follow the class's school year.
    const QString datesKey = m_classId + u'/' + m_class.schoolYear;
    // Listens again only when class or school year has changed. The key is stored before listen is
    // called, because the callback runs rebuild, which would otherwise subscribe again. The old
    // days are dropped first, so days of another school year are never laid out under this one.
    if (datesKey != m_datesKey && container() != nullptr) {
        m_datesKey = datesKey;
        m_dates = AsyncValue<QList<CalendarDay>>::loading();
        m_datesWatch = container()->listen(
            matrixDatesProvider({m_classId, m_class.schoolYear}),
            [this](const AsyncValue<QList<CalendarDay>>*, const AsyncValue<QList<CalendarDay>>& value) {
                m_dates = value;
                rebuild(false);
            },
            {}, true);
    }
    const State now = state();
    if (now != State::Grid) {
        Q_EMIT stateChanged();
        return;
    }
    const QList<AssessmentUIModel> assessments = filteredAssessments();
    const MatrixColumnWidths natural =
        MatrixLayoutCalculator::calculate(m_metrics, m_checklists, m_students, assessments);
    const QList<CalendarDay> dates = filteredDates();
    MatrixColumns columns = MatrixColumns::build(m_checklists, dates, assessments, natural);
    MatrixColumnWidths widths = natural;
    // The factor depends on the total at natural widths, so the columns are built once to measure
    // and, if there is something to stretch, a second time with the scaled widths.
    const double factor = MatrixLayoutCalculator::stretchFactor(natural, columns.totalWidth(), m_availableWidth);
    if (factor != 1.0) {
        widths = natural.scaled(factor);
        columns = MatrixColumns::build(m_checklists, dates, assessments, widths);
    }
    // A copy of the columns still on show, taken before reset or setColumns replaces them. It
    // serves to find the scroll offset that matches the present position in the new columns, and
    // to see whether anything changed.
    const MatrixColumns before = m_cells.columns();
    const std::optional<double> anchored = columns.anchoredOffset(before, m_contentX);

    // Gathers what the rows were built from. A different class, school year, scale, filter,
    // separator or number of pupils makes them stale even when the caller asked for columns only.
    const QString rowsKey = QStringList{m_class.id,
                                        m_class.schoolYear,
                                        m_class.examGradingSystem ? m_class.examGradingSystem->id() : QString(),
                                        m_class.participationSystem ? m_class.participationSystem->id() : QString(),
                                        QString::number(m_filter),
                                        QString::number(m_separator.index()),
                                        QString::number(m_students.size())}
                                .join(u'|');
    bool rowsStale = rowsToo || rowsKey != m_rowsKey || m_cells.rowCount() != int(m_students.size());
    // With the count unchanged, one pupil may still have replaced another or been renamed, so ids
    // and names are compared row by row up to the first difference.
    for (int r = 0; !rowsStale && r < int(m_students.size()); ++r) {
        const StudentUIModel& shown = m_cells.rowAt(r)->student();
        rowsStale =
            shown.student().id != m_students[r].student().id || shown.displayName() != m_students[r].displayName();
    }
    if (rowsStale) {
        m_rowsKey = rowsKey;
        std::vector<std::unique_ptr<MatrixStudentRow>> rows;
        const SchoolYearConfig year = m_years->of(m_class.schoolYear).config;
        for (const StudentUIModel& student : m_students) {
            auto row = std::make_unique<MatrixStudentRow>(
                MatrixStudentRow::Inputs{student, m_class, m_filter, year, m_separator}, *container());
            // Results can fail after the row was built, so every change of a row looks for
            // failures again.
            connect(row.get(), &MatrixStudentRow::changed, this, &GradeMatrixTableModel::logResultFailures);
            rows.push_back(std::move(row));
        }
        // Cells and names are filled from the same list in the same step; row 4 of one must be the
        // pupil in row 4 of the other.
        m_cells.reset(std::move(rows), columns, m_today);
        m_names.reset(m_students);
    } else if (!(before == columns)) {
        // Keeping the rows spares them from loading again when only the layout has changed, for
        // example after the window was resized.
        m_cells.setColumns(columns, m_today);
    }
    // Headers depend on today and the separator as well as on the columns, so they are made anew
    // on each pass.
    QList<MatrixHeader> headers;
    QStringList colKeys;
    for (const MatrixColumn& column : columns.columns()) {
        headers.append(MatrixCells::header(column, m_today, m_separator));
        colKeys.append(MatrixColRef::data(column).toString());
    }
    m_header.reset(std::move(headers), std::move(colKeys));
    m_nameWidth = widths.nameWidth;
    QStringList ids;
    for (const StudentUIModel& student : m_students) {
        ids.append(student.student().id);
    }
    // Keyboard and pointer cells are resolved through this geometry, so it has to be replaced
    // together with the columns and pupils it describes.
    m_geometry.setGeometry(MatrixGridGeometry(columns, ids));
    Q_EMIT layoutChanged();
    Q_EMIT stateChanged();
    const double viewport = m_availableWidth - m_nameWidth;
    // Another half-year opens as the matrix does: the offset of the one before would show some
    // day of it that nobody chose (June, in a click meant for the add column).
    const bool otherHalfYear = m_initialScrollDone && m_filter != m_scrolledFilter;
    // Without a known width there is no opening position. The flag then stays unset, and the
    // rebuild that follows from setAvailableWidth makes up for it.
    if ((!m_initialScrollDone || otherHalfYear) && viewport > 0) {
        m_initialScrollDone = true;
        m_scrolledFilter = m_filter;
        // On the first opening an offset of 0 is where the view already stands. After a change of
        // half-year it may stand anywhere, so 0 has to be requested too.
        if (const double x = openingOffset(columns, viewport); x > 0 || otherHalfYear) {
            requestScroll(x);
        }
    } else if (anchored) {
        // In all other cases the view keeps its place: columns added or widened to the left would
        // otherwise push the visible ones aside.
        requestScroll(*anchored);
    }
    logResultFailures();
}

void GradeMatrixTableModel::requestScroll(double x)
{
    // Kept as well as signalled, so a view that was not yet listening can fetch the offset with
    // takeScroll.
    m_pendingScroll = x;
    Q_EMIT scrollTo(x);
}

double GradeMatrixTableModel::takeScroll()
{
    // Hands the offset out once and forgets it, so an old request cannot move the view again
    // later; -1 means there is none.
    return std::exchange(m_pendingScroll, std::nullopt).value_or(-1);
}

double GradeMatrixTableModel::openingOffset(const MatrixColumns& columns, double viewport) const
{
    // Only the half-years have a window to test. With today outside it, the view starts at the
    // left edge instead of looking for today among days that do not include it.
    if (m_filter == 1 || m_filter == 2) {
        try {
            if (!m_years->of(m_class.schoolYear).config.semesterWindow(m_filter).contains(m_today)) {
                // A half-year around another day than today opens at its first days.
                return 0;
            }
        } catch (...) {
            // Without its window the half-year opens like the whole year.
        }
    }
    return columns.initialScrollOffset(m_today, viewport);
}

void GradeMatrixTableModel::logResultFailures()
{
    // One warning in the model's lifetime is enough: every row change comes through here, and a
    // single cause may hit many pupils.
    if (m_failureLogged) {
        return;
    }
    for (int r = 0; r < m_cells.rowCount(); ++r) {
        if (const std::exception_ptr& error = m_cells.rowAt(r)->resultError()) {
            m_failureLogged = true;
            AppLogger::warn(QStringLiteral("Ergebnisse der Notenmatrix nicht berechenbar"), LogArea::ui, error);
            return;
        }
    }
}

QVariant GradeMatrixTableModel::entryCell() const
{
    QStringList ids;
    for (const StudentUIModel& student : m_students) {
        ids.append(student.student().id);
    }
    const auto cell = MatrixGridGeometry::entryCell(m_cells.columns(), ids, m_today);
    // A null value rather than an invalid variant, so that QML receives null when there is no cell
    // to start from.
    return cell ? gridCellToVariant(MatrixGeometryObject::keyOf(*cell)) : QVariant::fromValue(nullptr);
}

double GradeMatrixTableModel::rowHeight() const
{
    return matrixRowHeight(m_metrics.titleFont, m_metrics.textScale);
}

void GradeMatrixTableModel::setAvailableWidth(double width)
{
    // qFuzzyCompare is of no use when one side is 0, and the width starts there; adding 1 to both
    // sides avoids that.
    if (qFuzzyCompare(width + 1, m_availableWidth + 1)) {
        return;
    }
    m_availableWidth = width;
    Q_EMIT availableWidthChanged();
    rebuild(false);
}

void GradeMatrixTableModel::setTextScale(double scale)
{
    // Zero and negative scales are refused, which also allows the fuzzy comparison without an
    // added 1.
    if (scale <= 0 || qFuzzyCompare(scale, m_metrics.textScale)) {
        return;
    }
    m_metrics.textScale = scale;
    Q_EMIT metricsChanged();
    rebuild(false);
}

void GradeMatrixTableModel::setDensity(int density)
{
    if (density == m_metrics.density) {
        return;
    }
    m_metrics.density = density;
    Q_EMIT metricsChanged();
    rebuild(false);
}

void GradeMatrixTableModel::setContentX(double x)
{
    // Scrolling only records the position and lays nothing out. The next rebuild reads it to keep
    // the visible columns in place.
    if (x != m_contentX) {
        m_contentX = x;
        Q_EMIT contentXChanged();
    }
}

double GradeMatrixTableModel::columnWidth(int column) const
{
    return column >= 0 && column < m_cells.columns().size() ? m_cells.columns().widthAt(column) : 0;
}

int GradeMatrixTableModel::rowIndexOf(const QVariant& rowKey) const
{
    const std::optional<MatrixRowRef> row = MatrixRowRef::fromString(rowKey.toString());
    // The header row has a key but no pupil, so it gets -1 like an unknown pupil.
    return row && !row->isHeader() ? m_cells.rowOf(row->studentId()) : -1;
}

int GradeMatrixTableModel::columnIndexOf(const QVariant& colKey) const
{
    const QString key = colKey.toString();
    const MatrixColumns& columns = m_cells.columns();
    for (int i = 0; i < columns.size(); ++i) {
        // Compares the same key strings that rebuild hands to the header model, so a key stays
        // valid when its column moves to another index.
        if (MatrixColRef::data(columns[i]).toString() == key) {
            return i;
        }
    }
    return -1;
}

double GradeMatrixTableModel::revealRowY(const QVariant& rowKey, double contentY, double viewportHeight) const
{
    // An empty answer becomes -1, the same mark for "do not scroll" that takeScroll uses.
    return matrixRevealRow(rowIndexOf(rowKey), rowHeight(), contentY, viewportHeight).value_or(-1);
}

double GradeMatrixTableModel::revealColumnX(const QVariant& colKey, double contentX, double viewportWidth) const
{
    const std::optional<double> target = m_cells.columns().revealColumn(columnIndexOf(colKey), contentX, viewportWidth);
    return target.value_or(-1);
}

double GradeMatrixTableModel::sidewaysWheel(QPointF angleDelta, QPointF pixelDelta, int modifiers) const
{
    return matrixSidewaysWheel(angleDelta, pixelDelta, (modifiers & Qt::ShiftModifier) != 0,
                               QGuiApplication::styleHints()->wheelScrollLines());
}

std::optional<StudentUIModel> GradeMatrixTableModel::studentAt(int row) const
{
    if (const MatrixStudentRow* student = m_cells.rowAt(row)) {
        return student->student();
    }
    return std::nullopt;
}

bool GradeMatrixTableModel::mounted() const
{
    return isMounted(this);
}

void GradeMatrixTableModel::addAssessment()
{
    Container* session = container();
    if (session == nullptr || !m_classValue) {
        return;
    }
    // The chosen half-year is passed along for the new assessment; with filter 0 there is none to
    // pass. The last field stays empty because no assessment is being edited.
    AssessmentFormDialog::show(
        this, *session,
        {m_class, m_students, m_filter == 0 ? std::nullopt : std::optional<int>(m_filter), std::nullopt});
}

void GradeMatrixTableModel::activateHeader(int column)
{
    Container* session = container();
    const MatrixColumns& columns = m_cells.columns();
    if (session == nullptr || column < 0 || column >= columns.size()) {
        return;
    }
    const MatrixColumn& col = columns[column];
    switch (col.kind()) {
    case MatrixColumnKind::assessment:
        // The same dialog as for adding, but here with the column's assessment and no half-year
        // from the filter.
        AssessmentFormDialog::show(this, *session, {m_class, m_students, std::nullopt, col.assessment().entity()});
        break;
    case MatrixColumnKind::addAssessment:
        addAssessment();
        break;
    case MatrixColumnKind::day:
        detach(openQuickGrading(col.day()), LogArea::ui, QStringLiteral("Schnellbewerten"));
        break;
    default:
        break;
    }
}

void GradeMatrixTableModel::openStudent(int row)
{
    const std::optional<StudentUIModel> student = studentAt(row);
    RoutePage* page = RoutePage::of(this);
    // Outside a routed page there is nowhere to navigate to, so the click has no effect.
    if (student && page != nullptr && page->router() != nullptr) {
        detach(AppNav::studentDetails(*page->router(), m_class, student->student()), LogArea::ui,
               QStringLiteral("Akte öffnen"));
    }
}

void GradeMatrixTableModel::activateCell(int row, int column)
{
    Container* session = container();
    const MatrixColumns& columns = m_cells.columns();
    MatrixStudentRow* student = m_cells.rowAt(row);
    if (session == nullptr || student == nullptr || column < 0 || column >= columns.size()) {
        return;
    }
    const MatrixColumn& col = columns[column];
    const auto openOverride = [&](GradeOverrideKind kind) {
        // Until the pupil's overrides have arrived the dialog would start empty and replace the note.
        if (!student->ready()) {
            return;
        }
        // The filter decides what is overridden: the same cell stands for a semester's result or
        // the year's, depending on the half-year on show.
        const GradeScope scope = OverrideTargetPolicy::resolve(m_filter);
        const GradeOverrideEntity* entry = student->model().overrides().entry(scope, kind);
        // Copied out of the row's model, because a rebuild may delete the row while the dialog is
        // open.
        const std::optional<GradeOverrideEntity> existing =
            entry != nullptr ? std::optional<GradeOverrideEntity>(*entry) : std::nullopt;
        detach(GradeOverrideDialog::show(this, *session,
                                         {student->student().displayName(), existing, m_class.examGradingSystem, kind,
                                          scope, student->student().student().id}),
               LogArea::ui, QStringLiteral("Note überschreiben"));
    };
    switch (col.kind()) {
    case MatrixColumnKind::totalAverage:
        openOverride(GradeOverrideKind::total);
        break;
    case MatrixColumnKind::oralAverage:
        openOverride(GradeOverrideKind::oral);
        break;
    case MatrixColumnKind::participationAverage:
        openOverride(GradeOverrideKind::participation);
        break;
    case MatrixColumnKind::assessment: {
        // As with overrides, a grade that has not arrived yet would look like no grade, and the
        // dialog would open as if for a first entry.
        if (!student->ready()) {
            return;
        }
        const std::optional<GradeEntity> existing =
            GradeLookup::forAssessment(student->gradeEntities(), col.assessment().entity().id);
        detach(AssessmentGradeDialog::show(this, *session,
                                           {col.assessment().entity(), student->student().displayName(), existing,
                                            m_class, student->student().student()}),
               LogArea::ui, QStringLiteral("Note eintragen"));
        break;
    }
    case MatrixColumnKind::day:
        // Passes the pupil's id and the day, not the row and column, which may mean something else
        // by the time a question about a future day is answered.
        detach(openDay(student->student().student().id, col.day()), LogArea::ui, QStringLiteral("Tageseintrag"));
        break;
    case MatrixColumnKind::checklist:
        toggleTick(row, column);
        break;
    default:
        break;
    }
}

void GradeMatrixTableModel::toggleTick(int row, int column)
{
    const MatrixColumns& columns = m_cells.columns();
    const MatrixStudentRow* student = m_cells.rowAt(row);
    // The column may be of another kind when called from elsewhere than activateCell, and only a
    // checklist column has an id to tick.
    if (student == nullptr || column < 0 || column >= columns.size()
        || columns[column].kind() != MatrixColumnKind::checklist) {
        return;
    }
    const QString checklistId = columns[column].checklist().id;
    const QString studentId = student->student().student().id;
    OptimisticTick& tick = m_cells.tickState(checklistId, studentId);
    // Flips what is shown, not what is stored, so a second quick click undoes the first even while
    // its write is still under way.
    const bool value = !tick.shown();
    // The number ties the later outcome to this click, so that several writes in flight on one
    // tick can be told apart when they settle.
    const int change = tick.change(value);
    m_cells.tickShown(checklistId, studentId);
    detach(runTick(change, checklistId, studentId, value), LogArea::ui, QStringLiteral("Haken setzen"));
}

// Takes its strings by value: the coroutine goes on after toggleTick has returned and its local
// ids are gone.
QCoro::Task<void> GradeMatrixTableModel::runTick(int change, QString checklistId, QString studentId, bool value)
{
    Container* session = container();
    if (session == nullptr) {
        co_return;
    }
    const QPointer<GradeMatrixTableModel> self = this;
    const std::shared_ptr<ChecklistCommands> commands = session->read(checklistCommandsProvider);
    const WriteOutcome<> outcome = co_await commands->toggle(checklistId, studentId, value);
    if (!self) {
        co_return;
    }
    // A message needs a visible place, so it is shown only while mounted. The tick below is
    // settled in either case, or it would stay pending.
    if (self->mounted()) {
        handleWriteOutcome(self.data(), outcome);
    }
    // Looked up again by ids instead of being held across the wait, since the cells may have been
    // refilled in the meantime.
    self->m_cells.tickState(checklistId, studentId).settle(change, value, isWriteOk(outcome));
    self->m_cells.tickShown(checklistId, studentId);
}

void GradeMatrixTableModel::typeGrade(const GridCellKey& key, const QString& label)
{
    // The key names a cell of the current geometry; one whose pupil or column has gone since finds
    // nothing and the key press is dropped.
    const std::optional<MatrixGridGeometry::Cell> cell = m_geometry.cellOf(key);
    if (!cell || !m_writer) {
        return;
    }
    detach(typeGradeOn(*cell, label), LogArea::ui, QStringLiteral("Note tippen"));
}

QCoro::Task<void> GradeMatrixTableModel::typeGradeOn(MatrixGridGeometry::Cell cell, QString label)
{
    const QPointer<GradeMatrixTableModel> self = this;
    const MatrixWriteTarget target = MatrixKeyboardWriter::targetOf(cell);
    const auto* day = std::get_if<ParticipationTarget>(&target);
    const GradingSystemPtr& scale = m_class.participationSystem;
    // A label the participation scale does not know enters nothing on a day, so it should not
    // raise a question either.
    const bool writes = scale
                        && std::any_of(scale->options().begin(), scale->options().end(),
                                       [&label](const GradeOption& option) { return option.label == label; });
    // Only a digit that writes something asks.
    if (day != nullptr && writes) {
        const bool confirmed = co_await confirmRecordingOn(day->day);
        // While the question was open the model may have gone, so self is tested before its writer
        // is touched.
        if (!confirmed || !self || !self->m_writer) {
            co_return;
        }
    }
    // The callback holds the guarded pointer and not this, so it can still be called, and answers
    // false, after the model is destroyed.
    std::function<bool()> isMounted = [self] { return self && self->mounted(); };
    co_await self->m_writer->handle(self.data(), cell, label, isMounted);
}

QCoro::Task<bool> GradeMatrixTableModel::confirmRecordingOn(CalendarDay day)
{
    // Today and earlier days pass without a question. A future day is asked about once: with today
    // on the 10th, the 12th asks the first time, then passes for as long as this model lives,
    // while the 13th asks for itself.
    if (!(m_today < day) || m_confirmedFutureDays.contains(day.epochDays())) {
        co_return true;
    }
    const QPointer<GradeMatrixTableModel> self = this;
    const QString message = QStringLiteral("Der ") + DateHelper::formatDate(day)
                            + QStringLiteral(" liegt nach heute. Trotzdem für diesen Tag erfassen?");
    const bool confirmed = co_await DialogHelper::showConfirmDialog(this, QStringLiteral("Tag in der Zukunft"), message,
                                                                    QStringLiteral("Erfassen"));
    // Self comes first, as the other tests and the insert below rely on it. A refusal is not
    // remembered, so the next attempt asks again.
    if (!self || !confirmed || !self->mounted()) {
        co_return false;
    }
    self->m_confirmedFutureDays.insert(day.epochDays());
    co_return true;
}

QCoro::Task<void> GradeMatrixTableModel::openQuickGrading(CalendarDay day)
{
    const QPointer<GradeMatrixTableModel> self = this;
    const bool confirmed = co_await confirmRecordingOn(day);
    if (!confirmed || !self) {
        co_return;
    }
    if (RoutePage* page = RoutePage::of(self.data()); page != nullptr && page->router() != nullptr) {
        // Reads class and pupils after the question, so the page opens with the list as it is now
        // and not as it was at the click.
        co_await AppNav::quickGrading(*page->router(), self->m_class, self->m_students, day);
    }
}

QCoro::Task<void> GradeMatrixTableModel::openDay(QString studentId, CalendarDay day)
{
    const QPointer<GradeMatrixTableModel> self = this;
    const bool confirmed = co_await confirmRecordingOn(day);
    if (!confirmed || !self) {
        co_return;
    }
    // The row as it is once the question has been answered.
    Container* session = self->container();
    // The id is turned into a row only here, since pupils may have been added or removed while the
    // question stood open. If the pupil has no row any more, nothing opens.
    const MatrixStudentRow* student = self->m_cells.rowAt(self->m_cells.rowOf(studentId));
    if (session == nullptr || student == nullptr) {
        co_return;
    }
    DailyEntrySheet::Inputs inputs{student->student(), self->m_class, student->model().day(day).dailyGrades, day, {}};
    co_await DailyEntrySheet::show(self.data(), *session, std::move(inputs));
}

void GradeMatrixTableModel::deleteGrade(const GridCellKey& key)
{
    const std::optional<MatrixGridGeometry::Cell> cell = m_geometry.cellOf(key);
    if (!cell || !m_writer) {
        return;
    }
    const QPointer<GradeMatrixTableModel> self = this;
    // Deleting asks no question about future days, unlike typing. The guarded pointer lets the
    // writer find out after its own waits whether the matrix is still there.
    detach(m_writer->handleDelete(this, *cell, [self] { return self && self->mounted(); }), LogArea::ui,
           QStringLiteral("Note löschen"));
}

QString GradeMatrixTableModel::emptyMessage() const
{
    return QStringLiteral("Lege eine Leistung an oder erfasse Mitarbeit – die Matrix füllt sich mit jeder Eintragung.");
}

QString GradeMatrixTableModel::emptyGlyph() const
{
    return iconText(materialIcon<"grid_on">());
}

QString GradeMatrixTableModel::addGlyph() const
{
    return iconText(materialIcon<"add">());
}

QString GradeMatrixTableModel::todayGlyph() const
{
    return iconText(materialIcon<"edit_note">());
}

QString GradeMatrixTableModel::warningGlyph() const
{
    return iconText(materialIcon<"warning">());
}

}  // namespace sorvantik

/*
 * Exposes the state of a four-step setup wizard to QML as properties and takes the user's actions
 * as invokables. QML can write just the two grading systems and the four connection fields; the
 * step, the busy flag, the region choice and the analysis state are read-only there and change
 * through invokables or the model's own work. The void invokables are the QML side of coroutines
 * that do the longer work and that C++ callers can await directly. Properties share a few grouped
 * signals, so a change to any backing field must emit the signal of its group for bindings to
 * refresh.
 */
#pragma once

#include "app/core/presentation/root_scoped_view_model.h"
#include "app/features/onboarding/analysis_hint.h"
#include "app/features/onboarding/onboarding_import_controller.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/async/stream.h"
#include "packages/webuntis/importable_class.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

// A forward declaration is enough because this header uses Container just inside std::shared_ptr
// in function signatures; code that dereferences the pointer needs the full type.
class Container;

// "/onboarding": the first-run wizard. Country and region, the default grading systems, the
// WebUntis connection (or its notice), and the class analysis; finishing completes onboarding
// and opens "/dashboard". There is no way back to an earlier step.
class OnboardingScreenModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

    // Step 0
    Q_PROPERTY(QString welcomeGlyph READ welcomeGlyph CONSTANT)
    Q_PROPERTY(QString welcomeHeading READ welcomeHeading CONSTANT)
    Q_PROPERTY(QString welcomeText READ welcomeText CONSTANT)
    Q_PROPERTY(QString countryLabel READ countryLabel CONSTANT)
    Q_PROPERTY(QString countryHint READ countryHint CONSTANT)
    Q_PROPERTY(QString regionLabel READ regionLabel CONSTANT)
    Q_PROPERTY(QString regionHint READ regionHint CONSTANT)
    Q_PROPERTY(QString continueLabel READ continueLabel CONSTANT)
    Q_PROPERTY(QStringList countryNames READ countryNames CONSTANT)
    Q_PROPERTY(int countryIndex READ countryIndex NOTIFY regionChanged)
    Q_PROPERTY(QStringList regionNames READ regionNames NOTIFY regionChanged)
    Q_PROPERTY(int regionIndex READ regionIndex NOTIFY regionChanged)
    Q_PROPERTY(QString country READ country NOTIFY regionChanged)
    Q_PROPERTY(QString region READ region NOTIFY regionChanged)
    Q_PROPERTY(bool canLeaveRegionStep READ canLeaveRegionStep NOTIFY regionChanged)

    // Step 1
    Q_PROPERTY(QString gradingGlyph READ gradingGlyph CONSTANT)
    Q_PROPERTY(QString gradingHeading READ gradingHeading CONSTANT)
    Q_PROPERTY(QString gradingText READ gradingText CONSTANT)
    Q_PROPERTY(QString examLabel READ examLabel NOTIFY regionChanged)
    Q_PROPERTY(QString participationLabel READ participationLabel CONSTANT)
    Q_PROPERTY(QString examSystem READ examSystem WRITE setExamSystem NOTIFY systemsChanged)
    Q_PROPERTY(QString participationSystem READ participationSystem WRITE setParticipationSystem NOTIFY systemsChanged)

    // Step 2
    Q_PROPERTY(bool untisOnDevice READ untisOnDevice CONSTANT)
    Q_PROPERTY(QString untisGlyph READ untisGlyph CONSTANT)
    Q_PROPERTY(QString untisHeading READ untisHeading CONSTANT)
    Q_PROPERTY(QString untisText READ untisText CONSTANT)
    Q_PROPERTY(QString serverLabel READ serverLabel CONSTANT)
    Q_PROPERTY(QString serverHelp READ serverHelp CONSTANT)
    Q_PROPERTY(QString schoolLabel READ schoolLabel CONSTANT)
    Q_PROPERTY(QString schoolHelp READ schoolHelp CONSTANT)
    Q_PROPERTY(QString usernameLabel READ usernameLabel CONSTANT)
    Q_PROPERTY(QString passwordLabel READ passwordLabel CONSTANT)
    Q_PROPERTY(QString skipLabel READ skipLabel CONSTANT)
    Q_PROPERTY(QString connectGlyph READ connectGlyph CONSTANT)
    Q_PROPERTY(QString connectLabel READ connectLabel NOTIFY busyChanged)
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY fieldsChanged)
    Q_PROPERTY(QString school READ school WRITE setSchool NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString noticeGlyph READ noticeGlyph CONSTANT)
    Q_PROPERTY(QString noticeHeading READ noticeHeading CONSTANT)
    Q_PROPERTY(QString noticeText READ noticeText CONSTANT)
    Q_PROPERTY(QString doneLabel READ doneLabel CONSTANT)

    // Step 3
    Q_PROPERTY(AnalysisLook analysisLook READ analysisLook NOTIFY analysisChanged)
    Q_PROPERTY(QString analysisGlyph READ analysisGlyph NOTIFY analysisChanged)
    Q_PROPERTY(QString analysisHeading READ analysisHeading NOTIFY analysisChanged)
    Q_PROPERTY(QString analysisMessage READ analysisMessage NOTIFY analysisChanged)
    Q_PROPERTY(QString hintDetail READ hintDetail NOTIFY analysisChanged)
    Q_PROPERTY(bool progressIndeterminate READ progressIndeterminate NOTIFY analysisChanged)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY analysisChanged)
    Q_PROPERTY(bool analysisRunning READ analysisRunning NOTIFY analysisChanged)
    Q_PROPERTY(QString suggestedYearLabel READ suggestedYearLabel NOTIFY analysisChanged)
    Q_PROPERTY(QString retryGlyph READ retryGlyph CONSTANT)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)
    Q_PROPERTY(QString historyGlyph READ historyGlyph CONSTANT)

public:
    // What the analysis step shows: progress, a hint, or an error.
    enum class AnalysisLook { Waiting, Hint, Error };
    // Must come after the enum. It registers the names with the meta-object system, so QML can
    // compare analysisLook with OnboardingScreenModel.Waiting instead of a bare number.
    Q_ENUM(AnalysisLook)

    explicit OnboardingScreenModel(QObject* parent = nullptr);
    ~OnboardingScreenModel() override;

    // The property has no WRITE accessor, so QML cannot jump between pages.
    int step() const { return m_step; }
    bool busy() const { return m_busy; }

    QString welcomeGlyph() const;
    QString welcomeHeading() const { return QStringLiteral("Willkommen bei Sorvantik!"); }
    QString welcomeText() const;
    QString countryLabel() const { return QStringLiteral("Land"); }
    QString countryHint() const { return QStringLiteral("Land auswählen"); }
    QString regionLabel() const { return QStringLiteral("Bundesland / Kanton"); }
    QString regionHint() const { return QStringLiteral("Region auswählen"); }
    QString continueLabel() const { return QStringLiteral("Weiter"); }
    QStringList countryNames() const;
    int countryIndex() const;
    // Announced by regionChanged rather than constant, unlike countryNames, so a view reloads the
    // list when the choice changes. A regionIndex is meaningful just against the list as it stands
    // now.
    QStringList regionNames() const;
    int regionIndex() const;
    QString country() const { return m_country; }
    QString region() const { return m_region; }
    // Needs both parts: a country with an empty region still gives false. Bindings see a new
    // result through regionChanged, so that signal must follow a change to either string.
    bool canLeaveRegionStep() const { return !m_country.isEmpty() && !m_region.isEmpty(); }

    QString gradingGlyph() const;
    QString gradingHeading() const { return QStringLiteral("Bewertungssysteme"); }
    QString gradingText() const;
    // Tied to regionChanged, while the participation label is constant, so this text may vary with
    // the chosen region.
    QString examLabel() const;
    QString participationLabel() const { return QStringLiteral("Standard-System für Mitarbeit"); }
    QString examSystem() const { return m_examSystem; }
    // Shares systemsChanged with the participation setter, so a change to one system makes QML
    // read both again.
    void setExamSystem(const QString& id);
    QString participationSystem() const { return m_participationSystem; }
    void setParticipationSystem(const QString& id);

    // Declared CONSTANT, so QML does not watch for changes; the answer has to stay the same for
    // the lifetime of the model.
    bool untisOnDevice() const;
    QString untisGlyph() const;
    QString untisHeading() const { return QStringLiteral("WebUntis verknüpfen"); }
    QString untisText() const;
    QString serverLabel() const { return QStringLiteral("Server"); }
    QString serverHelp() const;
    QString schoolLabel() const { return QStringLiteral("Schulname"); }
    QString schoolHelp() const;
    QString usernameLabel() const { return QStringLiteral("Benutzername"); }
    QString passwordLabel() const { return QStringLiteral("Passwort"); }
    QString skipLabel() const { return QStringLiteral("Überspringen"); }
    QString connectGlyph() const;
    // Refreshes on busyChanged, which lets the button text follow the busy flag without a signal
    // of its own.
    QString connectLabel() const;
    QString server() const { return m_server; }
    void setServer(const QString& value);
    QString school() const { return m_school; }
    void setSchool(const QString& value);
    QString username() const { return m_username; }
    void setUsername(const QString& value);
    QString password() const { return m_password; }
    void setPassword(const QString& value);
    QString noticeGlyph() const;
    QString noticeHeading() const { return QStringLiteral("WebUntis"); }
    QString noticeText() const;
    QString doneLabel() const { return QStringLiteral("Fertig"); }

    // No field stores the look, so it has to be worked out on each read, and analysisChanged must
    // cover whatever it is worked out from.
    AnalysisLook analysisLook() const;
    QString analysisGlyph() const;
    QString analysisHeading() const;
    QString analysisMessage() const;
    // The optional is tested before it is dereferenced; without a hint QML gets an empty string.
    QString hintDetail() const { return m_hint ? m_hint->detail : QString(); }
    // A measurable bar needs a running import that has already moved. Running at 0 gives true,
    // running at 0.4 gives false, and a stopped import gives true even if its last progress was
    // 0.4.
    bool progressIndeterminate() const { return !(m_import.running && m_import.progress > 0); }
    double progressValue() const { return m_import.progress; }
    bool analysisRunning() const { return m_import.running; }
    // "24/25 verwenden" while a hint suggests a year, else empty.
    QString suggestedYearLabel() const;
    QString retryGlyph() const;
    QString retryLabel() const { return QStringLiteral("Erneut versuchen"); }
    QString historyGlyph() const;

    // This getter and the next two are not properties, so they serve C++ callers; QML cannot bind
    // to them.
    QString analysisError() const { return m_analysisError; }
    std::optional<AnalysisHint> hint() const { return m_hint; }
    bool regionConfirmed() const { return m_regionConfirmed; }

    // QML passes a position, not a name, so the index has to refer to the same order that
    // countryNames returns.
    Q_INVOKABLE void chooseCountry(int index);
    Q_INVOKABLE void chooseRegion(int index);
    // Step 0's "Weiter".
    Q_INVOKABLE void leaveRegionStep();
    // Step 1's "Weiter".
    Q_INVOKABLE void saveGrading();
    // "Verbinden & Starten".
    Q_INVOKABLE void connectUntis();
    // "Überspringen" and "Fertig" of step 2, "Weiter" and "Überspringen" of step 3.
    Q_INVOKABLE void finishWithoutImport();
    // "Erneut versuchen": the current school year again.
    Q_INVOKABLE void retryAnalysis();
    // "<year> verwenden".
    Q_INVOKABLE void analyseSuggestedYear();

    // The operations, awaited by the invokables above and by tests.
    QCoro::Task<void> saveGradingPreferencesAndProceed();
    // QCoro tasks start running at the call and continue after the first suspension even if the
    // returned task is dropped. That is why a void invokable can launch one, while a caller that
    // needs the outcome must await it.
    QCoro::Task<void> testAndSaveUntis();
    QCoro::Task<void> finishOnboarding(std::optional<QString> importedYear);
    // The coroutine parameters are taken by value, so they live in the coroutine frame. A
    // reference could dangle once the caller returns at the first suspension. An empty optional is
    // distinct from an optional holding an empty string.
    QCoro::Task<void> startClassAnalysis(std::optional<QString> year);
    QCoro::Task<void> importSchoolYearBoundsFromUntis(QString label);
    QCoro::Task<void> showMappingDialog(QString label, QList<ImportableClass> candidates);
    void failFinish(const QString& text);
    // The session container open now, or none.
    std::shared_ptr<Container> sessionAtStart() const;

Q_SIGNALS:
    void stepChanged();
    void busyChanged();
    // Covers the country and region values, their indexes, the region list, canLeaveRegionStep and
    // examLabel.
    void regionChanged();
    void systemsChanged();
    void fieldsChanged();
    // Covers values read from m_import as well as the error and the hint, so import progress has
    // to be announced through it too.
    void analysisChanged();

private:
    bool shown() const;
    void setStep(int step);
    void setBusy(bool busy);
    // Takes error and hint together, so one call replaces the pair and an old hint need not linger
    // beside a new error.
    void setAnalysis(QString error, std::optional<AnalysisHint> hint);
    // Today in the root container's clock.
    CalendarDay today() const;
    // The country confirmation of both the settings step and the finish: true when it may go on.
    QCoro::Task<bool> checkAndConfirmCountry(std::shared_ptr<Container> session, QString country);

    // Zero-based page number: 0 region, 1 grading, 2 WebUntis, 3 analysis.
    int m_step = 0;
    bool m_busy = false;
    // Empty means not chosen yet; canLeaveRegionStep relies on this for both strings.
    QString m_country;
    QString m_region;
    bool m_regionConfirmed = false;
    // The two systems start with preset ids, so the grading step has a selection before the user
    // touches it. These are ids, not display text.
    QString m_examSystem = QStringLiteral("noten_1_6");
    QString m_participationSystem = QStringLiteral("fuenf_stufen");
    QString m_server;
    QString m_school;
    QString m_username;
    QString m_password;
    QString m_analysisError;
    std::optional<AnalysisHint> m_hint;
    // Both the running flag and the progress shown in QML are read from here, with no second copy
    // to keep in step.
    OnboardingImportState m_import;
    // Declared last, so it is destroyed first, while m_import and the other state still exist.
    // Keep it below the fields that a watch callback may touch.
    Subscription m_importWatch;
};

}  // namespace sorvantik

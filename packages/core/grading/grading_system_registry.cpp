/*
 * Builds the built-in scales once, on first use, and answers every lookup, menu and fallback from
 * that one list. Menus filter it by country, after dropping participation-only scales for exams,
 * and then append the class's current scale if the filter removed it. The normalize functions keep
 * an id that the country offers and otherwise return a fixed one. The lists hold shared pointers,
 * so a scale taken from a menu is the same object that a lookup by id returns.
 */
#include "packages/core/grading/grading_system_registry.h"

#include "packages/core/app_error.h"
#include "packages/core/grading/kmk_points_grading_system.h"
#include "packages/core/grading/symbol_grading_system.h"

#include <algorithm>

namespace sorvantik {

namespace {

// 1+ = 0.7, 1 = 1.0, 1- = 1.3, ... up to the last grade, which has no tendencies.
QList<GradeOption> tendencyOptions(int lastGrade)
{
    // Values rise from the first entry to the last, which is best first only where 1 is the best
    // grade. The scale takes an explicit list in the order given, so a scale with a high best
    // grade would need the reverse. For lastGrade 6 the loop adds 5 * 3 options and the line after
    // it one more, 16 in all.
    QList<GradeOption> options;
    for (int grade = 1; grade < lastGrade; ++grade) {
        const QString g = QString::number(grade);
        // The tenths are computed as an integer and then divided as Decimal, so the value is
        // exact: grade 2 gives 17 / 10 = 1.7 here and 23 / 10 = 2.3 for the minus. A literal such
        // as 0.3 would not compile, because Decimal deletes its constructor from double.
        options.append({g + u'+', Decimal(grade * 10 - 3) / 10});
        options.append({g, Decimal(grade)});
        options.append({g + u'-', Decimal(grade * 10 + 3) / 10});
    }
    options.append({QString::number(lastGrade), Decimal(lastGrade)});
    return options;
}

QList<GradingSystemPtr> buildAll()
{
    const QSet<QString> de{QStringLiteral("DE")};
    const QSet<QString> at{QStringLiteral("AT")};
    const QSet<QString> ch{QStringLiteral("CH")};
    // At least one operand must be a Decimal; plain 1 / 2 is integer division and would give a
    // step of 0, which the scale treats as 1.
    const Decimal half = Decimal(1) / 2;
    const Decimal quarter = Decimal(1) / 4;
    // The order of this list is the order of the menus. An entry with std::nullopt for its
    // countries is offered everywhere. The ids must stay in step with the literals that the
    // normalize functions return.
    return {
        std::make_shared<NumericGradingSystem>(
            GradingSystemInfo{QStringLiteral("noten_1_6"), QStringLiteral("Noten (1–6, 1 = beste)"),
                              QStringLiteral("Deutschland – 1 = beste, 6 = schlechteste."), de},
            NumericScale{.minValue = 1, .maxValue = 6, .bestValue = 1, .worstValue = 6}),
        std::make_shared<NumericGradingSystem>(
            GradingSystemInfo{QStringLiteral("noten_tendenz"), QStringLiteral("Noten mit Tendenz (+/–)"),
                              QStringLiteral("Deutschland – 1–6 mit +/– (z.\u00A0B. 2+ = 1,7)."), de},
            NumericScale{
                .minValue = 1, .maxValue = 6, .bestValue = 1, .worstValue = 6, .explicitOptions = tendencyOptions(6)}),
        std::make_shared<NumericGradingSystem>(
            GradingSystemInfo{QStringLiteral("noten_at_1_5"), QStringLiteral("Noten (1–5, 1 = beste)"),
                              QStringLiteral("Österreich – 1 (Sehr gut) … 5 (Nicht genügend), nur ganze Noten."), at},
            NumericScale{.minValue = 1, .maxValue = 5, .bestValue = 1, .worstValue = 5}),
        std::make_shared<NumericGradingSystem>(
            GradingSystemInfo{QStringLiteral("noten_at_1_5_tendenz"), QStringLiteral("Noten mit Tendenz (+/–)"),
                              QStringLiteral("Österreich – 1–5 mit +/– (informell, nicht für Schularbeit/Zeugnis)."),
                              at},
            NumericScale{
                .minValue = 1, .maxValue = 5, .bestValue = 1, .worstValue = 5, .explicitOptions = tendencyOptions(5)}),
        std::make_shared<NumericGradingSystem>(
            GradingSystemInfo{QStringLiteral("noten_ch_1_6"), QStringLiteral("Noten (1–6, 6 = beste)"),
                              QStringLiteral("Schweiz – 6 = beste, 1 = schlechteste; Halbnoten (4.5, 5.5) üblich."),
                              ch},
            NumericScale{.minValue = 1, .maxValue = 6, .step = half, .bestValue = 6, .worstValue = 1}),
        std::make_shared<NumericGradingSystem>(
            GradingSystemInfo{
                QStringLiteral("noten_ch_1_6_viertel"), QStringLiteral("Noten (1–6, Viertelschritte, 6 = beste)"),
                QStringLiteral("Schweiz – 6 = beste; Viertelnoten (4.25, 4.75) für einzelne Prüfungen."), ch},
            NumericScale{.minValue = 1, .maxValue = 6, .step = quarter, .bestValue = 6, .worstValue = 1}),
        std::make_shared<KmkPointsGradingSystem>(
            GradingSystemInfo{QStringLiteral("punkte_0_15"), QStringLiteral("Punkte (0–15)"),
                              QStringLiteral("Oberstufe – 15 Punkte = beste, 0 = schlechteste."), std::nullopt},
            NumericScale{.minValue = 0,
                         .maxValue = 15,
                         .unit = QStringLiteral("P."),
                         .bestValue = 15,
                         .worstValue = 0,
                         .showsDecimals = false}),
        std::make_shared<NumericGradingSystem>(
            GradingSystemInfo{QStringLiteral("percent"), QStringLiteral("Prozente (0–100 %)"),
                              QStringLiteral("Prozent – 100 % = beste, 0 % = schlechteste."), std::nullopt},
            NumericScale{.minValue = 0,
                         .maxValue = 100,
                         .unit = QStringLiteral("%"),
                         .bestValue = 100,
                         .worstValue = 0,
                         .continuous = true,
                         .defaultValue = Decimal(80),
                         .showsDecimals = false}),
        std::make_shared<SymbolGradingSystem>(
            GradingSystemInfo{QStringLiteral("fuenf_stufen"), QStringLiteral("++, +, o, -, --"),
                              QStringLiteral("Symbol-Bewertung (5 Stufen) für Mitarbeit; ++ = beste."), std::nullopt,
                              true},
            QStringList{QStringLiteral("++"), QStringLiteral("+"), QStringLiteral("o"), QStringLiteral("-"),
                        QStringLiteral("--")}),
        std::make_shared<SymbolGradingSystem>(
            GradingSystemInfo{QStringLiteral("drei_stufen"), QStringLiteral("+, o, -"),
                              QStringLiteral("Symbol-Bewertung (3 Stufen) für Mitarbeit; + = beste."), std::nullopt,
                              true},
            QStringList{QStringLiteral("+"), QStringLiteral("o"), QStringLiteral("-")}),
    };
}

QList<GradingSystemPtr> availableIn(const QList<GradingSystemPtr>& systems, const QString& country)
{
    // Copies pointers, not scales, and keeps the order of the input.
    QList<GradingSystemPtr> result;
    std::copy_if(systems.begin(), systems.end(), std::back_inserter(result),
                 [&](const GradingSystemPtr& system) { return system->availableIn(country); });
    return result;
}

QList<GradingSystemPtr> withCurrent(QList<GradingSystemPtr> systems, const QString& currentId)
{
    // Checking first prevents a duplicate entry when the country already offers the current scale.
    const bool listed = std::any_of(systems.begin(), systems.end(),
                                    [&](const GradingSystemPtr& system) { return system->id() == currentId; });
    if (!listed) {
        // The search covers all scales, not just the filtered ones. With country "CH" and current
        // id "noten_1_6", the German scale is therefore found and added at the end; a null or
        // unknown id leaves the menu as it was.
        if (GradingSystemPtr current = GradingSystemRegistry::tryFromId(currentId)) {
            systems.append(std::move(current));
        }
    }
    return systems;
}

bool offeredIn(const QString& country, const QString& id)
{
    const GradingSystemPtr system = GradingSystemRegistry::tryFromId(id);
    // The null test has to come first, since an unknown id gives no scale to ask.
    return system && system->availableIn(country);
}

}  // namespace

const QList<GradingSystemPtr>& GradingSystemRegistry::allSystems()
{
    // A function-local static is initialised once, even with several threads calling, and the
    // returned reference stays valid until static objects are destroyed at exit.
    static const QList<GradingSystemPtr> systems = buildAll();
    return systems;
}

const QList<GradingSystemPtr>& GradingSystemRegistry::examSystems()
{
    // Runs once and reads allSystems, which builds the full list first if needed. The two symbol
    // scales drop out, leaving eight.
    static const QList<GradingSystemPtr> systems = [] {
        QList<GradingSystemPtr> result;
        for (const GradingSystemPtr& system : allSystems()) {
            if (!system->participationOnly()) {
                result.append(system);
            }
        }
        return result;
    }();
    return systems;
}

GradingSystemPtr GradingSystemRegistry::tryFromId(const QString& id)
{
    // A null id ends the search early; other ids are compared exactly, including case.
    if (id.isNull()) {
        return nullptr;
    }
    for (const GradingSystemPtr& system : allSystems()) {
        if (system->id() == id) {
            return system;
        }
    }
    return nullptr;
}

GradingSystemPtr GradingSystemRegistry::fromId(const QString& id)
{
    if (GradingSystemPtr system = tryFromId(id)) {
        return system;
    }
    // A null id also ends here, with nothing after the colon in the message.
    throw FormatException(QStringLiteral("Unbekanntes GradingSystem: ") + id);
}

QList<GradingSystemPtr> GradingSystemRegistry::allSystemsFor(const QString& country)
{
    // Participation-only scales are included: "DE" gets six, namely two German scales, points,
    // percent and both symbol scales.
    return availableIn(allSystems(), country);
}

QList<GradingSystemPtr> GradingSystemRegistry::examSystemsFor(const QString& country)
{
    // For "DE" this gives four, the same list without the symbol scales.
    return availableIn(examSystems(), country);
}

QList<GradingSystemPtr> GradingSystemRegistry::participationOptionsFor(const QString& country, const QString& currentId)
{
    // Starts from all scales, so participation can also be graded with numbers, points or percent.
    return withCurrent(allSystemsFor(country), currentId);
}

QList<GradingSystemPtr> GradingSystemRegistry::examOptionsFor(const QString& country, const QString& currentId)
{
    // A current symbol scale is appended here too, because the lookup behind it is not limited to
    // exam scales.
    return withCurrent(examSystemsFor(country), currentId);
}

QString GradingSystemRegistry::normalizeExamSystem(const QString& country, const QString& id)
{
    // Only known and offered is checked: a symbol scale id passes unchanged.
    if (offeredIn(country, id)) {
        return id;
    }
    // Reached when the id is null, unknown or not offered: "noten_1_6" with "AT" becomes
    // "noten_at_1_5".
    if (country == u"AT") {
        return QStringLiteral("noten_at_1_5");
    }
    if (country == u"CH") {
        return QStringLiteral("noten_ch_1_6");
    }
    // Applies to "DE" and to every country not handled above.
    return QStringLiteral("noten_1_6");
}

QString GradingSystemRegistry::normalizeParticipationSystem(const QString& country, const QString& id)
{
    // The fallback has no country list, so it is available whatever the country is.
    return offeredIn(country, id) ? id : QStringLiteral("fuenf_stufen");
}

}  // namespace sorvantik

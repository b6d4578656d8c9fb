#pragma once

#include "packages/core/grading/grading_system.h"

#include <QList>
#include <QString>

namespace sorvantik {

// The ten built-in scales; nothing else defines one. Every list and menu keeps registry order.
class GradingSystemRegistry
{
public:
    GradingSystemRegistry() = delete;

    static const QList<GradingSystemPtr>& allSystems();
    // allSystems without the participation-only scales.
    static const QList<GradingSystemPtr>& examSystems();

    // The scale with exactly this id; none for a null or unknown id.
    static GradingSystemPtr tryFromId(const QString& id);
    // As tryFromId; an unknown id throws FormatException "Unbekanntes GradingSystem: " + id.
    static GradingSystemPtr fromId(const QString& id);

    static QList<GradingSystemPtr> allSystemsFor(const QString& country);
    static QList<GradingSystemPtr> examSystemsFor(const QString& country);
    // The country's menus; a known scale that the country does not offer but the class still
    // uses is appended last, so it stays selectable.
    static QList<GradingSystemPtr> participationOptionsFor(const QString& country, const QString& currentId);
    static QList<GradingSystemPtr> examOptionsFor(const QString& country, const QString& currentId);

    // The id when the country offers that scale, else the country's standard scale.
    static QString normalizeExamSystem(const QString& country, const QString& id);
    static QString normalizeParticipationSystem(const QString& country, const QString& id);
};

}  // namespace sorvantik

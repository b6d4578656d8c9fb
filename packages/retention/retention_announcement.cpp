/*
 * Turns an announcement into its stored JSON text and back, with parsing and the day check left to
 * the retention_json helpers. The key names are spelled in both directions and must stay equal, or
 * announcements already stored would read as none.
 */
#include "packages/retention/retention_announcement.h"

#include "packages/retention/retention_json.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

std::optional<RetentionAnnouncement> RetentionAnnouncement::fromJson(const std::optional<QString>& text)
{
    const std::optional<nlohmann::ordered_json> object = retentionJsonObject(text);
    if (!object) {
        return std::nullopt;
    }
    const std::optional<CalendarDay> dueAt = retentionJsonDay(*object, "due_at");
    const auto announcedFor = object->find("announced_for");
    const auto mode = object->find("mode");
    // The end checks stand before is_string() because an end iterator must not be dereferenced.
    if (!dueAt || announcedFor == object->end() || !announcedFor->is_string() || mode == object->end()
        || !mode->is_string()) {
        return std::nullopt;
    }
    return RetentionAnnouncement{*dueAt, QString::fromStdString(announcedFor->get<std::string>()),
                                 QString::fromStdString(mode->get<std::string>())};
}

QString RetentionAnnouncement::toJson() const
{
    // ordered_json keeps the order of insertion, so the order of these assignments is the order of
    // the keys in the text.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["due_at"] = dueAt.toIso().toStdString();
    object["announced_for"] = announcedFor.toStdString();
    object["mode"] = mode.toStdString();
    return QString::fromStdString(object.dump());
}

QString RetentionAnnouncement::toString() const
{
    return QStringLiteral("RetentionAnnouncement(") + announcedFor + QStringLiteral(" unter ") + mode
           + QStringLiteral(" → ") + dueAt.toIso() + u')';
}

}  // namespace sorvantik

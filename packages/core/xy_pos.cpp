#include "packages/core/xy_pos.h"

#include "packages/core/app_error.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

// The shortest text that reads back as the same real, with ".0" on whole numbers.
QString realText(double value)
{
    return QString::fromStdString(nlohmann::ordered_json(value).dump());
}

}  // namespace

XyPos XyPos::fromWire(const QString& text)
{
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(text.toStdString());
    } catch (const nlohmann::json::exception&) {  // also a number too large for a real
        throw FormatException(QStringLiteral("XyPos: kein JSON"), text);
    }
    if (!json.is_object() || !json.contains("x") || !json.contains("y") || !json["x"].is_number()
        || !json["y"].is_number()) {
        throw FormatException(QStringLiteral("XyPos: unlesbares Inneres"), text);
    }
    return XyPos(json["x"].get<double>(), json["y"].get<double>());
}

QString XyPos::toWire() const
{
    nlohmann::ordered_json json;
    json["x"] = m_x;
    json["y"] = m_y;
    return QString::fromStdString(json.dump());
}

QString XyPos::toString() const
{
    return QStringLiteral("XyPos(") + realText(m_x) + QStringLiteral(", ") + realText(m_y) + u')';
}

}  // namespace sorvantik

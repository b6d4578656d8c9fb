#pragma once

#include <QByteArrayView>

#include <nlohmann/json.hpp>

#include <optional>

namespace sorvantik::server {

// Nesting levels a JSON text from the wire may have. Everything that walks a parsed value
// (copies, comparisons, dumps) recurses at most this deep.
inline constexpr int kMaxJsonDepth = 64;

// JSON from a request: the nesting is counted in one flat pass before anything is built, so a
// deeper text costs no more than reading it. Nothing for invalid or too deep JSON.
std::optional<nlohmann::ordered_json> parseWireJson(QByteArrayView bytes);

// Whether the text nests deeper than kMaxJsonDepth (strings are skipped, escapes included).
bool nestsTooDeep(QByteArrayView bytes);

// The value when it is a JSON integer within [min, max]; never cut to fit.
std::optional<qint64> integerIn(const nlohmann::ordered_json& value, qint64 min, qint64 max);

}  // namespace sorvantik::server

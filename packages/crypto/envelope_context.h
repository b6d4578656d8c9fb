#pragma once

#include <QByteArray>

namespace sorvantik {

// What a sealed small secret is for; bound into its associated data.
enum class EnvelopeContext { dekWrapV1, pinWrapV1 };

QByteArray aadLabel(EnvelopeContext context);
// Whether the envelope's header carries the key id (none of today's purposes does).
bool withKeyId(EnvelopeContext context);

}  // namespace sorvantik

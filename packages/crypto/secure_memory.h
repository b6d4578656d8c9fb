#pragma once

#include <QByteArray>

#include <memory>

namespace sorvantik {

// Overwrites key material with zeroes in a way the compiler cannot drop; the array keeps its
// size. A buffer that is implicitly shared with other arrays is left to them: this array gets a
// zeroed buffer of its own, and the last owner wipes the shared one.
void secureWipe(QByteArray& bytes);

// Key bytes handed on (to a background worker, say): copies share one buffer, which is wiped
// when the last copy ends, on every path.
class SecretBytes
{
public:
    // Takes a buffer of its own; the argument is wiped.
    explicit SecretBytes(QByteArray bytes);

    const QByteArray& bytes() const { return *m_bytes; }

private:
    std::shared_ptr<QByteArray> m_bytes;
};

}  // namespace sorvantik

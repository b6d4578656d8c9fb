#pragma once

#include "app/core/session/session_controller.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace sorvantik {

class Container;

// The first key set-up of an account that has none: keeps the password's KEK, a new data key and
// twelve new recovery words in memory between the sign-in and the teacher's confirmation, uploads
// the data key wrapped under both, and opens the session. Nothing of it leaves memory but the
// wrapped keys; `clear` wipes it. One per process, in the root container.
class CryptoBootstrapService final : public std::enable_shared_from_this<CryptoBootstrapService>
{
public:
    explicit CryptoBootstrapService(Container& root);
    ~CryptoBootstrapService();

    CryptoBootstrapService(const CryptoBootstrapService&) = delete;
    CryptoBootstrapService& operator=(const CryptoBootstrapService&) = delete;

    // Keeps the KEK and makes a new data key and new words; replaces an earlier set-up.
    void begin(QByteArray kek);

    // None while no set-up runs.
    const std::optional<QByteArray>& kek() const noexcept { return m_kek; }
    const std::optional<QByteArray>& dek() const noexcept { return m_dek; }
    // The twelve words, joined by single spaces.
    const std::optional<QString>& words() const noexcept { return m_words; }
    // The wrapped keys of this set-up reached the server: a retry only finishes.
    bool uploaded() const noexcept { return m_uploaded; }

    // StateError without a running set-up; CryptoBootstrapConflictException when the account
    // already has its keys.
    QCoro::Task<void> confirmAndUpload();
    // Opens the session with the new data key, synchronises, stores the encryption check value,
    // and clears.
    QCoro::Task<void> finalize();
    // Wipes the KEK, the data key and the words.
    void clear();

    // Stores the encryption check value made with the session's key through its account API.
    static QCoro::Task<void> writeEncryptionCanary(SessionContainer container);

private:
    Container& m_root;
    std::optional<QByteArray> m_kek;
    std::optional<QByteArray> m_dek;
    std::optional<QString> m_words;
    bool m_uploaded = false;
};

}  // namespace sorvantik

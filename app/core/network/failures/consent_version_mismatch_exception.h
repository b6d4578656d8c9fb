#pragma once

#include "packages/access/legal_doc_id.h"
#include "packages/core/app_error.h"

#include <QString>

#include <variant>

namespace sorvantik {

// The server rolls out a newer version of this document than the app knows.
struct ConsentClientAhead
{
    LegalDocId document = LegalDocId::terms;
    friend bool operator==(const ConsentClientAhead&, const ConsentClientAhead&) = default;
};
// The app carries legal texts the server no longer accepts.
struct ConsentClientOutdated
{
    friend bool operator==(const ConsentClientOutdated&, const ConsentClientOutdated&) = default;
};
// The server did not say which side is behind.
struct ConsentDirectionUnknown
{
    friend bool operator==(const ConsentDirectionUnknown&, const ConsentDirectionUnknown&) = default;
};

using ConsentMismatch = std::variant<ConsentClientAhead, ConsentClientOutdated, ConsentDirectionUnknown>;

// The server's 409 answer to a consent whose document versions do not match its own.
class ConsentVersionMismatchException : public AppError
{
public:
    explicit ConsentVersionMismatchException(ConsentMismatch mismatch);

    const ConsentMismatch& mismatch() const noexcept { return m_mismatch; }

    // The sentence for the teacher: update the app, or wait for the rollout of the document.
    static QString sentenceFor(const ConsentMismatch& mismatch);

private:
    ConsentMismatch m_mismatch;
};

}  // namespace sorvantik

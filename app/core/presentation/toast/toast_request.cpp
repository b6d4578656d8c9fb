/*
 * Works out how long a toast stays, from its word count, kind and action.
 */
#include "app/core/presentation/toast/toast_request.h"

#include <QChar>
#include <QList>

#include <algorithm>

namespace sorvantik {

namespace {

int countWords(const QString& message)
{
    int words = 0;
    bool inPiece = false;
    bool pieceCounts = false;
    // Whole code points, so letters outside the 16-bit range are classified correctly.
    for (const char32_t codePoint : message.toUcs4()) {
        if (QChar::isSpace(codePoint)) {
            words += inPiece && pieceCounts ? 1 : 0;
            inPiece = false;
            pieceCounts = false;
            continue;
        }
        inPiece = true;
        // One letter or digit makes the piece a word; "!?" alone adds nothing.
        pieceCounts = pieceCounts || QChar::isLetterOrNumber(codePoint);
    }
    // The last piece has no white space after it to close it.
    return words + (inPiece && pieceCounts ? 1 : 0);
}

}  // namespace

std::optional<int> toastHold(ToastKind kind, const QString& message, bool hasAction, bool accessibleNavigation)
{
    // No time limit applies here.
    if (hasAction && accessibleNavigation) {
        return std::nullopt;
    }
    const int raw = countWords(message) * 300 + 1500 + (hasAction ? 3000 : 0);
    if (hasAction) {
        return std::clamp(raw, 7000, 11000);
    }
    if (kind == ToastKind::error) {
        return std::clamp(raw, 4000, 7000);
    }
    return std::clamp(raw, 2000, 7000);
}

}  // namespace sorvantik

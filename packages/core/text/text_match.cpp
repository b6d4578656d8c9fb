#include "packages/core/text/text_match.h"

namespace sorvantik {

namespace {

bool isWhiteSpace(QChar c)
{
    // The byte order mark counts as white space in the pattern these keys were defined with.
    return c.isSpace() || c == QChar(0xFEFF);
}

}  // namespace

QString textMatchKey(const QString& text)
{
    const QString normalized = text.normalized(QString::NormalizationForm_C);
    QString collapsed;
    collapsed.reserve(normalized.size());
    bool inSpace = false;
    for (const QChar c : normalized) {
        if (isWhiteSpace(c)) {
            inSpace = true;
            continue;
        }
        if (inSpace && !collapsed.isEmpty()) {
            collapsed.append(u' ');
        }
        inSpace = false;
        collapsed.append(c);
    }
    return collapsed.toLower();
}

}  // namespace sorvantik

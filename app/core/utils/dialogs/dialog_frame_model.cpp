#include "app/core/utils/dialogs/dialog_frame_model.h"

#include "app/core/utils/responsive.h"

#include <QQmlEngine>

#include <algorithm>

namespace sorvantik {

namespace {

// Room the centred dialog keeps to the window's edges on either side.
constexpr double dialogMargin = 24;
// Padding of the dialog around its content on either side.
constexpr double dialogPadding = 24;
// Letting go after this much of the sheet's height was dragged down closes it.
constexpr double sheetDismissShare = 0.25;

}  // namespace

DialogFrameModel::DialogFrameModel(DialogDescription description, double windowWidth, QObject* parent)
    : QObject(parent)
    , m_description(std::move(description))
    , m_compact(windowSizeClassOf(windowWidth) == WindowSizeClass::compact)
    , m_scope(new DialogScope(this))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(m_scope, QQmlEngine::CppOwnership);
    m_owned.reserve(m_description.options.disposeOnClose.size());
    for (QObject* object : std::exchange(m_description.options.disposeOnClose, {})) {
        if (object != nullptr) {
            QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
            m_owned.emplace_back(object);
        }
    }
}

DialogFrameModel::~DialogFrameModel()
{
    // In list order; the busy scope follows as this object's child.
    for (QPointer<QObject>& object : m_owned) {
        delete object.data();
    }
}

QVariantMap DialogFrameModel::contentProperties() const
{
    return {{QStringLiteral("dialog"), QVariant::fromValue(const_cast<DialogFrameModel*>(this))},
            {QStringLiteral("model"), QVariant::fromValue(m_description.model)}};
}

QVariantMap DialogFrameModel::actionsProperties() const
{
    QVariantMap properties = contentProperties();
    // A sheet centres its actions and puts a destructive action on a line of its own.
    properties.insert(QStringLiteral("centred"), m_compact);
    properties.insert(QStringLiteral("destructiveOwnRow"), m_compact);
    return properties;
}

double DialogFrameModel::contentWidth(double implicitWidth, double windowWidth) const
{
    if (m_compact) {
        return std::max(0.0, windowWidth - 2 * dialogPadding);
    }
    const double room = std::max(0.0, windowWidth - 2 * (dialogMargin + dialogPadding));
    const double wanted = m_description.options.forceFixedWidth
                              ? m_description.options.desktopMaxWidth
                              : std::min(std::max(implicitWidth, 0.0), m_description.options.desktopMaxWidth);
    return std::min(wanted, room);
}

bool DialogFrameModel::dragDismisses(double distance, double sheetHeight) const
{
    return m_compact && barrierDismissible() && distance > sheetHeight * sheetDismissShare;
}

void DialogFrameModel::close(const QVariant& value)
{
    if (m_finished || m_result) {
        return;
    }
    m_result = value;
    Q_EMIT closeRequested();
}

void DialogFrameModel::closed()
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    Q_EMIT finished();
}

void DialogFrameModel::abandon()
{
    m_result.reset();
    closed();
}

}  // namespace sorvantik

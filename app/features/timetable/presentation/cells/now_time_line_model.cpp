/*
 * Places the line of the current time on a day axis. The clock subscription and the three axis
 * setters all end in update(), which recomputes the position and signals only when it differs from
 * the last one.
 */
#include "app/features/timetable/presentation/cells/now_time_line_model.h"

#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"

namespace sorvantik {

NowTimeLineModel::NowTimeLineModel(QObject* parent)
    : ViewModel(parent)
{
    watch(currentTimeProvider, [this](const QDateTime& now) {
        m_now = now.time();
        update();
    });
}

std::optional<qreal> NowTimeLineModel::lineYFor(const QTime& now, int firstMinute, qreal scale, qreal drawnHeight)
{
    // m_now starts as a null QTime, so there is no line until the clock has delivered a time.
    if (!now.isValid()) {
        return std::nullopt;
    }
    // Seconds are dropped. With firstMinute 480 and scale 1.5, 08:30 gives (510 - 480) * 1.5 = 45;
    // both edges of the axis still count as inside.
    const qreal y = (now.hour() * 60 + now.minute() - firstMinute) * scale;
    if (y < 0 || y > drawnHeight) {
        return std::nullopt;
    }
    return y;
}

void NowTimeLineModel::setFirstMinute(int minute)
{
    if (minute != m_firstMinute) {
        m_firstMinute = minute;
        Q_EMIT inputChanged();
        update();
    }
}

void NowTimeLineModel::setPixelsPerMinute(qreal scale)
{
    if (scale != m_scale) {
        m_scale = scale;
        Q_EMIT inputChanged();
        update();
    }
}

void NowTimeLineModel::setDrawnHeight(qreal height)
{
    if (height != m_height) {
        m_height = height;
        Q_EMIT inputChanged();
        update();
    }
}

void NowTimeLineModel::update()
{
    const std::optional<qreal> lineY = lineYFor(m_now, m_firstMinute, m_scale, m_height);
    if (lineY != m_lineY) {
        m_lineY = lineY;
        Q_EMIT placeChanged();
    }
}

}  // namespace sorvantik

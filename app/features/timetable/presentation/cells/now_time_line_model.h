#pragma once

#include "app/core/providers/view_model.h"

#include <QDateTime>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// Where the line of the current time lies on a day's time axis: from the app clock's minute and
// the axis alone, so it moves only when the minute or the axis changes.
class NowTimeLineModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int firstMinute READ firstMinute WRITE setFirstMinute NOTIFY inputChanged)
    Q_PROPERTY(qreal pixelsPerMinute READ pixelsPerMinute WRITE setPixelsPerMinute NOTIFY inputChanged)
    Q_PROPERTY(qreal drawnHeight READ drawnHeight WRITE setDrawnHeight NOTIFY inputChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY placeChanged)
    // The height of the current time on the axis; the line's centre.
    Q_PROPERTY(qreal lineY READ lineY NOTIFY placeChanged)

public:
    explicit NowTimeLineModel(QObject* parent = nullptr);

    int firstMinute() const { return m_firstMinute; }
    void setFirstMinute(int minute);
    qreal pixelsPerMinute() const { return m_scale; }
    void setPixelsPerMinute(qreal scale);
    qreal drawnHeight() const { return m_height; }
    void setDrawnHeight(qreal height);
    bool shown() const { return m_lineY.has_value(); }
    qreal lineY() const { return m_lineY.value_or(0); }

    // None when the time lies above or below the drawn axis.
    static std::optional<qreal> lineYFor(const QTime& now, int firstMinute, qreal scale, qreal drawnHeight);

Q_SIGNALS:
    void inputChanged();
    void placeChanged();

private:
    void update();

    int m_firstMinute = 0;
    qreal m_scale = 1;
    qreal m_height = 0;
    QTime m_now;
    std::optional<qreal> m_lineY;
};

}  // namespace sorvantik

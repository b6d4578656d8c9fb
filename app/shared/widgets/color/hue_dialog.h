#pragma once

#include "app/core/utils/action_labels.h"
#include "app/shared/widgets/color/color_choice.h"

#include <QCoroTask>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// What the hue dialog shows above its slider: a QML file of the caller whose root declares
// `property real hue`, `property color hueColor` (the caller's colour for that hue) and
// `property var model` (handed `model`). It follows the slider.
struct HuePreview
{
    QUrl source;
    QObject* model = nullptr;
};

// The hue dialog's state while it is open: the current hue, starting at the initial one.
class HueDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showHueDialog öffnet den Dialog.")
    Q_PROPERTY(qreal hue READ hue WRITE setHue NOTIFY hueChanged)
    Q_PROPERTY(QColor hueColor READ hueColor NOTIFY hueChanged)
    Q_PROPERTY(QUrl previewSource READ previewSource CONSTANT)
    Q_PROPERTY(QObject* previewModel READ previewModel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString applyLabel READ applyLabel CONSTANT)

public:
    HueDialogModel(HueToColor hueToColor, HuePreview preview, double initialHue, QObject* parent = nullptr);

    qreal hue() const { return m_hue; }
    void setHue(qreal hue);
    QColor hueColor() const { return colorFor(m_hue); }
    QUrl previewSource() const { return m_preview.source; }
    QObject* previewModel() const { return m_previewModel; }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString applyLabel() const { return QStringLiteral("Übernehmen"); }

    // The caller's colour for a hue; the slider paints its track with it.
    Q_INVOKABLE QColor colorFor(qreal hue) const;

Q_SIGNALS:
    void hueChanged();

private:
    HueToColor m_hueToColor;
    HuePreview m_preview;
    QPointer<QObject> m_previewModel;
    qreal m_hue = 0;
};

// Lets the teacher pick a hue from 0 to 360 while the preview follows the slider; yields the hue
// on "Übernehmen", nothing on "Abbrechen" or when the dialog is dismissed.
QCoro::Task<std::optional<double>> showHueDialog(QObject* context, HueToColor hueToColor, HuePreview preview,
                                                 QString title, double initialHue);

}  // namespace sorvantik

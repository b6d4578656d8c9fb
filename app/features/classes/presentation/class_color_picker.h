#pragma once

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// The twelve class hues in their order, with their names.
struct ClassHue
{
    int hue;
    const char16_t* name;
};
const QList<ClassHue>& classHues();

// The class colour picker's decisions: the swatches (none first, then the twelve hues, taken
// ones marked), the preview's title, and the custom hue from the hue dialog, reported rounded
// into 0 to 359 through `customChosen`.
class ClassColorPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList takenHues READ takenHues WRITE setTakenHues NOTIFY takenHuesChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // {"value", "label", "taken", "icon"}; the value of the first is undefined (no colour).
    Q_PROPERTY(QVariantList choices READ choices NOTIFY takenHuesChanged)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY nameChanged)
    Q_PROPERTY(QString customLabel READ customLabel CONSTANT)

public:
    explicit ClassColorPickerModel(QObject* parent = nullptr);

    QVariantList takenHues() const { return m_taken; }
    void setTakenHues(const QVariantList& hues);
    QString name() const { return m_name; }
    void setName(const QString& name);
    QVariantList choices() const;
    // "Klasse" while the name is empty or blank.
    QString previewTitle() const;
    QString customLabel() const { return QStringLiteral("Eigene Klassenfarbe wählen"); }

    // Opens "Eigene Klassenfarbe" at `selected` (or at the hue of `primary` when none is selected).
    Q_INVOKABLE void chooseCustom(const QJSValue& hueToColor, const QVariant& selected, const QColor& primary);

Q_SIGNALS:
    // The taken hues and the swatches that mark them: a typed name leaves the swatches alone.
    void takenHuesChanged();
    void nameChanged();
    void customChosen(int hue);

private:
    QVariantList m_taken;
    QString m_name;
};

}  // namespace sorvantik

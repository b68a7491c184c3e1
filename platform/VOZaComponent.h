#pragma once
// Common base of the device and fiscal components: an owner that frees it, a Name and a Tag.
#include <QObject>
#include <QString>

// Design-time "about" marker; it does nothing at run time.
struct TVOZaAboutInfo {};

class TVOZaComponent : public QObject {
    Q_OBJECT
public:
    // The owner frees the component when it goes (unless the component was freed earlier).
    explicit TVOZaComponent(QObject* AOwner = nullptr);
    ~TVOZaComponent() override;

    QObject* Owner() const { return parent(); }

    QString Name() const { return objectName(); }
    void SetName(const QString& AName) { setObjectName(AName); }

    int Tag = 0;
    TVOZaAboutInfo AboutVOZa;
};

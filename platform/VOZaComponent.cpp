/*
 * Constructs the component base, handing its owner to QObject as parent.
 */
#include "VOZaComponent.h"

TVOZaComponent::TVOZaComponent(QObject* AOwner) : QObject(AOwner) {}

TVOZaComponent::~TVOZaComponent() = default;

#pragma once
// The delivery desk belongs to the closing screens, which the selling screens do not build on: they
// open it through this interface, and the program installs the desk.
#include <QString>

class QWidget;

class IControleDelivery {
public:
    virtual ~IControleDelivery() = default;
    // Creates the desk with the owner, in mode "D" (delivery) or "E" (orders for a later date), shows it
    // modally and frees it. The desk may cancel its own creation (message, silent abort).
    virtual void Abrir(QWidget* owner, const QString& cTipoAtendimento) = 0;
};

// The desk until the closing screens come: its entry checks (the delivery right, an open cash
// register), then the notice that the module is not available.
class TControleDeliveryProvisorio : public IControleDelivery {
public:
    void Abrir(QWidget* owner, const QString& cTipoAtendimento) override;
};

// The installed desk; null until the program installs one (opening it then does nothing).
IControleDelivery* ControleDelivery();
// Installs the desk; the caller keeps it alive. Returns the previous one.
IControleDelivery* DefinirControleDelivery(IControleDelivery* desk);

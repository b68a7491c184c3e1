#pragma once
// The serial settings of a printer port. The dialog edits a device of its own, so nothing reaches the
// real printer until the caller copies the result back (as a ParamsString text).
#include <Modal.h>

class QCheckBox;
class QComboBox;
class QPushButton;
class TVOZaDevice;

class TfrConfiguraSerial : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrConfiguraSerial(QWidget* parent = nullptr);

    TVOZaDevice* Device;  // owned by the dialog

    QComboBox* cmbPortaSerial;
    QComboBox* cmbBaudRate;
    QComboBox* cmbDataBits;
    QComboBox* cmbParity;
    QComboBox* cmbStopBits;
    QComboBox* cmbHandShaking;
    QCheckBox* chHardFlow;
    QCheckBox* chSoftFlow;
    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // Cancelar

    // Selects in each list the entry that matches the device.
    void FormShow() override;

    // The user's changes, each applied to the device at once.
    void cmbPortaSerialChange();
    void cmbBaudRateChange();
    void cmbDataBitsChange();
    void cmbParityChange();
    void cmbStopBitsChange();
    void cmbHandShakingChange();
    void chHardFlowClick();
    void chSoftFlowClick();

private:
    // The handshake list and the two flow boxes show the device's coupled state.
    void atualizarFluxo();
};

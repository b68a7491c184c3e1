/*
 * Lets the user edit the serial settings held by a device object that belongs to the dialog. The
 * constructor builds and wires the controls, FormShow copies the device's values into them, and
 * from then on a user's change goes through its handler straight to the device. Handlers that
 * expect a setter to refuse a value read the device back into the control and pass the exception
 * on. The handshake list and the two flow boxes are views of one state in the device, so a change
 * to one of them refreshes all three through atualizarFluxo.
 */
#include "frConfiguraSerial.h"

#include <VOZaDevice.h>

#include <Abortar.h>
#include <Mensagens.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QComboBox* novaLista(QWidget* dono, const char* nome, const QStringList& itens, bool editavel)
{
    // The dialog is the Qt parent and deletes the list with itself. The object name is what
    // findChild or a style sheet can find the list by.
    auto* c = new QComboBox(dono);
    c->setObjectName(QString::fromLatin1(nome));
    c->setEditable(editavel);
    c->addItems(itens);
    return c;
}

// Selects the entry whose text is the number; an editable list shows the number even when it is not
// one of its entries.
void selecionarNumero(QComboBox* c, int valor)
{
    const QString texto = QString::number(valor);
    // findText gives -1 for a number that has no entry, and setCurrentIndex(-1) leaves nothing
    // selected and empties the edit field. The text is therefore set last: 12345 in the baud list
    // shows "12345" with no entry selected.
    c->setCurrentIndex(c->findText(texto));
    if (c->isEditable())
        c->setEditText(texto);
}

}  // namespace

TfrConfiguraSerial::TfrConfiguraSerial(QWidget* parent) : plat::TDialogo(parent), Device(new TVOZaDevice(this))
{
    setObjectName(QStringLiteral("frConfiguraSerial"));
    setWindowTitle(QStringLiteral("Porta Serial"));
    setWindowFlag(Qt::Tool);
    setMinimumSize(180, 350);

    QStringList portas;
    for (int i = 1; i <= 9; ++i)
        portas << QStringLiteral("COM%1").arg(i);
    cmbPortaSerial = novaLista(this, "cmbPortaSerial", portas, true);
    cmbBaudRate = novaLista(this, "cmbBaudRate",
                            {QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                             QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("14400"),
                             QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("56000"),
                             QStringLiteral("57600"), QStringLiteral("115200")},
                            true);
    cmbDataBits = novaLista(this, "cmbDataBits", {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}, false);
    // Index 3 is the entry "8"; it stands until FormShow selects the device's own value.
    cmbDataBits->setCurrentIndex(3);
    // The position in this list is the value: FormShow and cmbParityChange cast between the index
    // and TVOZaSerialParity, so the entries must keep the order of the enum. The stop bits and
    // handshake lists below follow the same rule with their own enums.
    cmbParity = novaLista(this, "cmbParity",
                          {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"), QStringLiteral("Mark"),
                           QStringLiteral("Space")},
                          false);
    cmbStopBits = novaLista(this, "cmbStopBits", {QStringLiteral("1"), QStringLiteral("1,5"), QStringLiteral("2")}, false);
    cmbHandShaking = novaLista(this, "cmbHandShaking",
                               {QStringLiteral("Nenhum"), QStringLiteral("XON/XOFF"), QStringLiteral("RTS/CTS"),
                                QStringLiteral("DTR/DSR")},
                               false);
    chHardFlow = new QCheckBox(QStringLiteral("HardFlow"), this);
    chHardFlow->setObjectName(QStringLiteral("chHardFlow"));
    chSoftFlow = new QCheckBox(QStringLiteral("SoftFlow"), this);
    chSoftFlow->setObjectName(QStringLiteral("chSoftFlow"));
    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    // addRow makes the field the buddy of its label, so the letter after & moves the focus to that
    // field.
    form->addRow(QStringLiteral("&Porta Serial"), cmbPortaSerial);
    form->addRow(QStringLiteral("&Baud rate (Bits por Segundo)"), cmbBaudRate);
    form->addRow(QStringLiteral("&Data Bits (Bits de Dados)"), cmbDataBits);
    form->addRow(QStringLiteral("&Parity (Paridade)"), cmbParity);
    form->addRow(QStringLiteral("&Stop Bits (Bits de Parada)"), cmbStopBits);
    form->addRow(QStringLiteral("&Handshaking (Controle de Fluxo)"), cmbHandShaking);
    auto* fluxo = new QHBoxLayout;
    fluxo->addWidget(chHardFlow);
    fluxo->addWidget(chSoftFlow);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(fluxo);
    layout->addLayout(botoes);

    // Only what the user does is applied: the caller and FormShow fill the lists without it.
    const auto comando = [](auto acao) { return [acao] { plat::ExecutarComando(acao); }; };
    // Typing raises textEdited at each keystroke and picking an entry raises activated, so both
    // are connected.
    connect(cmbPortaSerial->lineEdit(), &QLineEdit::textEdited, this, comando([this] { cmbPortaSerialChange(); }));
    connect(cmbPortaSerial, &QComboBox::activated, this, comando([this] { cmbPortaSerialChange(); }));
    // The rate waits for the end of editing: taken at each keystroke, the "1" of "19200" would
    // already be sent as a rate, and an emptied field would bring up the error message.
    connect(cmbBaudRate->lineEdit(), &QLineEdit::editingFinished, this, comando([this] { cmbBaudRateChange(); }));
    connect(cmbBaudRate, &QComboBox::activated, this, comando([this] { cmbBaudRateChange(); }));
    connect(cmbDataBits, &QComboBox::activated, this, comando([this] { cmbDataBitsChange(); }));
    connect(cmbParity, &QComboBox::activated, this, comando([this] { cmbParityChange(); }));
    connect(cmbStopBits, &QComboBox::activated, this, comando([this] { cmbStopBitsChange(); }));
    connect(cmbHandShaking, &QComboBox::activated, this, comando([this] { cmbHandShakingChange(); }));
    connect(chHardFlow, &QCheckBox::clicked, this, comando([this] { chHardFlowClick(); }));
    connect(chSoftFlow, &QCheckBox::clicked, this, comando([this] { chSoftFlowClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Cancelar(); });
}

// Filling the controls here does not write back to the device, because setCurrentIndex,
// setEditText and setChecked raise neither activated, textEdited nor clicked, the signals that
// lead to the handlers.
void TfrConfiguraSerial::FormShow()
{
    // The port list keeps the text the caller gave it.
    selecionarNumero(cmbBaudRate, Device->Baud());
    selecionarNumero(cmbDataBits, Device->Data());
    cmbParity->setCurrentIndex(int(Device->Parity()));
    cmbStopBits->setCurrentIndex(int(Device->Stop()));
    atualizarFluxo();
}

void TfrConfiguraSerial::cmbPortaSerialChange()
{
    // currentText of an editable list is the text in its field, so a port outside COM1 to COM9 is
    // passed on as typed, and so is a half-typed name.
    Device->SetPorta(cmbPortaSerial->currentText());
}

void TfrConfiguraSerial::cmbBaudRateChange()
{
    bool ok = false;
    // The rate is free text: " 9600 " is trimmed and accepted, while an empty field, "9600x" or a
    // number too large for int fails and puts the device's rate back.
    const int baud = cmbBaudRate->currentText().trimmed().toInt(&ok);
    if (!ok) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Baud rate inválido"), plat::Icone::Erro);
        selecionarNumero(cmbBaudRate, Device->Baud());
        return;
    }
    try {
        Device->SetBaud(baud);
    } catch (...) {
        // The device keeps its value; the list shows it again before the error is reported.
        selecionarNumero(cmbBaudRate, Device->Baud());
        throw;
    }
}

void TfrConfiguraSerial::cmbDataBitsChange()
{
    try {
        Device->SetData(cmbDataBits->currentText().toInt());
    } catch (...) {
        // Shows the value the device still holds, so the list does not go on displaying the
        // refused one.
        selecionarNumero(cmbDataBits, Device->Data());
        throw;
    }
}

void TfrConfiguraSerial::cmbParityChange()
{
    // With nothing selected the index is -1; qMax turns it into 0, the first entry, before the
    // cast.
    Device->SetParity(TVOZaSerialParity(qMax(0, cmbParity->currentIndex())));
}

void TfrConfiguraSerial::cmbStopBitsChange()
{
    Device->SetStop(TVOZaSerialStop(qMax(0, cmbStopBits->currentIndex())));
}

void TfrConfiguraSerial::cmbHandShakingChange()
{
    try {
        Device->SetHandShake(TVOZaHandShake(qMax(0, cmbHandShaking->currentIndex())));
    } catch (...) {
        // The refresh is needed on failure too, since the control already shows the choice that
        // the device refused.
        atualizarFluxo();
        throw;
    }
    atualizarFluxo();
}

void TfrConfiguraSerial::chHardFlowClick()
{
    try {
        // isChecked is already the new state here, because clicked is raised after the box has
        // toggled.
        Device->SetHardFlow(chHardFlow->isChecked());
    } catch (...) {
        atualizarFluxo();
        throw;
    }
    atualizarFluxo();
}

void TfrConfiguraSerial::chSoftFlowClick()
{
    try {
        Device->SetSoftFlow(chSoftFlow->isChecked());
    } catch (...) {
        atualizarFluxo();
        throw;
    }
    atualizarFluxo();
}

void TfrConfiguraSerial::atualizarFluxo()
{
    // The blockers also hold back currentIndexChanged and toggled, so nothing reacts to a state in
    // which only some of the three controls have been updated.
    const QSignalBlocker b1(cmbHandShaking), b2(chHardFlow), b3(chSoftFlow);
    cmbHandShaking->setCurrentIndex(int(Device->HandShake()));
    chHardFlow->setChecked(Device->HardFlow());
    chSoftFlow->setChecked(Device->SoftFlow());
}

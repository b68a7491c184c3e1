#pragma once
// Where the CF-e receipts print: the main window's shared POS printer (its set-up for a role), reached
// through the interface the program installs, since the fiscal route links no window; and the choice
// and set-up of the receipt the SAT component prints through, by the till's print mode, read from the
// terminal's settings at each call.
#include <QString>

class TVOZaPosPrinter;
class TVOZaSAT;
class TVOZaSATExtratoESCPOS;
class TVOZaSATExtratoFortes;

class IImpressoraPOSPrograma {
public:
    virtual ~IImpressoraPOSPrograma() = default;
    // The main window's POS printer (TfrmMenu.VOZaPosPrinter1); null when there is none.
    virtual TVOZaPosPrinter* VOZaPosPrinter1() = 0;
    // TfrmMenu.ConfiguraImpressoraPOS: loads the role's printer file and activates the printer; false
    // after its own message.
    virtual bool ConfiguraImpressoraPOS(const QString& impressora) = 0;
};

// The installed one (not owned); null when the program installed none, which reads as a printer that
// cannot be started.
IImpressoraPOSPrograma* ImpressoraPOSPrograma();
// Returns the previous one.
IImpressoraPOSPrograma* DefinirImpressoraPOSPrograma(IImpressoraPOSPrograma* impressora);

// The till's print mode, CXMODOIMPCAIXA: 0 "Modo gráfico", 1 "ESC/POS (Serial)", 2 "Monitor de
// Produção" (default 0).
int ModoImpressaoCaixa();
// The till's printer queue, CAMIMPCAIXA (default empty: the engine's current printer).
QString ImpressoraCaixa();

// The QR code's line of the CF-e receipts.
QString MsgAppQRCodeCFe();

// The report receipt as the issue prints it: roll of 280, margins 2 / 20 / 0 / 2, no preview, no
// printer dialog, QR code, the application line, the software house's site and system lines.
void ConfigurarExtratoFortesCFe(TVOZaSATExtratoFortes& extrato);
// Links the SAT component to the receipt of the till's print mode: 1 the POS receipt on the main
// window's printer set up for "CAIXA" (`falhaImpressora` raised when it cannot be started); 0 and 2
// the report receipt, set up as above on the till's printer queue.
void PrepararImpressaoCFe(TVOZaSAT& sat, TVOZaSATExtratoFortes& extrato, TVOZaSATExtratoESCPOS& extratoPOS,
                          const QString& falhaImpressora);
// The POS receipt on the main window's printer, whose device parameters are emptied first.
void LigarExtratoPOS(TVOZaSATExtratoESCPOS& extratoPOS);

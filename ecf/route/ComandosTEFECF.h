#pragma once
// What the TEF component asks of the fiscal printer while it pays a card or runs an administrative
// transaction, answered on a given printer: the printer commands (subtotal, closing, linked receipts,
// management reports, the vouchers), the printer's state and subtotal, and the payment manager's
// messages. The sale route (GerarECF) and the fiscal menu of the sales screens answer through these
// same steps; what each does its own way (how a fiscal receipt is cancelled, the subtotal's footer,
// which of the manager's messages it shows) it passes in.
//
// Also the terminal's settings that both read for their printer and their TEF component.
#include <VOZaECF.h>
#include <VOZaTEFD.h>

#include <Decimal.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace ecftef {

// The payment manager of the terminal: cbTEFGP when the terminal has it; else the manager the
// settings form stores (TEF_TIPO, read at start-up into Projeto.dTEF_TIPO) when one is chosen; else
// TEF_DIAL. A number that names no manager is no choice.
TVOZaTEFDTipo GerenciadorConfigurado(const QString& arquivo);

// The printer's settings of the terminal: port, model, retrying, messages, time-outs, rounding, the
// buffer and the code page. The serial line (below) and the mouse-and-keyboard lock are left to the
// caller. Activates nothing.
void ConfigurarECF(TVOZaECF& ecf, const QString& arquivo);

// The serial line of the terminal's printer: speed, data bits, parity, stop bits and handshake. A
// key the terminal does not have gives the usual line (9600 baud, 8 bits, no parity, one stop bit,
// no handshake) on the route, and leaves the driver's value on the fiscal menu.
enum class LinhaAusente { LinhaComum, DoDriver };
void ConfigurarLinhaECF(TVOZaECF& ecf, const QString& arquivo, LinhaAusente ausente);

// The TEF component's settings of the terminal: several cards a receipt, the manager started when
// it does not answer, cheques in management reports, the payments registered by the host; the two
// waits and the largest cash-back.
void ConfigurarTEF(TVOZaTEFD& tef, const QString& arquivo);

// A printer command of a handler: 1 when it went through, 0 when it raised. The error stays here:
// the TEF component, told 0, asks whether to try again.
int Comandar(const std::function<void()>& comando);

// OnComandaECF. cancelarCupom cancels the open fiscal receipt the host's way (a non-fiscal one is
// always cancelled here).
int ComandaECF(TVOZaECF& ecf, TVOZaTEFDOperacaoECF Operacao, const std::function<void()>& cancelarCupom);
// OnComandaECFSubtotaliza, with the host's footer message.
int ComandaECFSubtotaliza(TVOZaECF& ecf, const plat::Decimal& DescAcre, const QString& rodape);
int ComandaECFAbreVinculado(TVOZaECF& ecf, const QString& COO, const QString& IndiceECF, const plat::Decimal& Valor);
// The whole copy as one text: the printer component fits it to its columns and buffer.
int ComandaECFImprimeVia(TVOZaECF& ecf, TVOZaTEFDTipoRelatorio TipoRelatorio, const QStringList& ImagemComprovante);
// OnInfoECF: the printer activated when it is not; the state as one letter, the subtotal left to
// pay, and "0" as the total to pay. An activation that fails raises, but while a CliSiTef or
// VeSPague manager is still starting its question of the state is answered "R" (busy).
void InfoECF(TVOZaECF& ecf, TVOZaTEFD& tef, TVOZaTEFDInfoECF Operacao, QString& RetornoECF);

// Which of the manager's messages a host shows: the route only its notices and questions; the menu
// also the operator's and the customer's lines and the tear-off of a copy.
enum class MensagensTEF { SoAvisosEPerguntas, Todas };
// OnExibeMsg. The question of another payment form is always answered No without a box: neither
// host takes another form halfway through.
void ExibeMsg(TVOZaTEFDOperacaoMensagem Operacao, const QString& Mensagem, int& AModalResult, MensagensTEF quais);

}  // namespace ecftef

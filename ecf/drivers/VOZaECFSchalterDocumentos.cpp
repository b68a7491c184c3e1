// The Schalter documents besides the fiscal receipt: non-fiscal and linked receipts, managerial
// reports, the X reading and the Z reduction with the clean-up of pending linked receipts, the
// fiscal-memory readings printed or as text, the drawer and the clock.
#include "VOZaECFSchalter.h"

#include <Relogio.h>
#include <TextoAnsi.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>

namespace schalter {

plat::Decimal Dinheiro(const QByteArray& campo);
QByteArray Campo(const QByteArray& r, int p, int n);
QByteArray Texto(const QString& t, int largura);
QByteArray Dois(int n);

constexpr char EOT = 4;

// Gives six digits with no separators: 5 March 2024 becomes "050324". The memory readings and the
// clock command join this text to other fields by position, so the date must be valid; an invalid
// one gives an empty text and shortens the field.
QByteArray DataCurta(const QDateTime& d)
{
    return d.date().toString(QStringLiteral("ddMMyy")).toLatin1();
}

QByteArray Quatro(int n)
{
    // Zeros are added on the left and nothing is cut: 37 becomes "0037", while 12345 would stay
    // five digits long and push the next field along. Callers keep to 0 to 9999.
    return QByteArray::number(n).rightJustified(4, '0');
}

}  // namespace schalter

// --- non-fiscal receipt ----------------------------------------------------------------------------

void TVOZaECFSchalter::AbreNaoFiscal(const QString& CPF_CNPJ, const QString&, const QString&)
{
    fpUltimaMsgPoucoPapel = QDateTime();
    fsAguardaImpressao = true;
    EnviaComando(QByteArray("\x01\x92"), 10);
    // The flag is raised again before the second command: each command that prints asks for its
    // own wait.
    fsAguardaImpressao = true;
    EnviaComando(QByteArray("\xDD\x20"), 5);
    const QString documento = CPF_CNPJ.trimmed();
    if (!documento.isEmpty()) {
        fsTotalPago = plat::Decimal();
        fsEmPagamento = false;
        fsAguardaImpressao = true;
        // The customer's number travels in a field of 18 plus 11 columns. A text longer than 11
        // characters fills the first part and leaves the second blank; a shorter one does the
        // reverse, so the command keeps one length in both cases.
        const QByteArray campo = documento.size() > 11
                                     ? schalter::Texto(documento, 18) + QByteArray(11, ' ')
                                     : QByteArray(18, ' ') + schalter::Texto(documento, 11);
        EnviaComando(QByteArray("\x05\x20\x20") + campo, 5);
    }
    // The text kept from an earlier X reading no longer matches the printer once a receipt has
    // been opened, so it is dropped.
    fsDadosLeituraX.clear();
}

void TVOZaECFSchalter::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    fsAguardaImpressao = true;
    // The note is padded or cut to exactly 78 characters, because the value and the receipt's code
    // that follow are found by their position.
    EnviaComando("\xD6" + Obs.leftJustified(78, ' ', true) + Digitos(Valor, 2, 9) + plat::TextoParaAnsi(CodCNF), 5);
    fsDadosLeituraX.clear();
}

void TVOZaECFSchalter::SubtotalizaNaoFiscal(const plat::Decimal&, const QByteArray&)
{
    // The printer totals a non-fiscal receipt by itself.
}

// --- linked receipt --------------------------------------------------------------------------------

void TVOZaECFSchalter::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto,
                                          const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor)
{
    // All the checks come before the first command, so a wrong payment form or receipt type raises
    // an error with nothing printed or opened.
    TVOZaECFFormaPagamento* fpg = AchaFPGIndice(CodFormaPagto);
    if (!fpg)
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: ") + CodFormaPagto + QStringLiteral(" não foi cadastrada."));
    TVOZaECFComprovanteNaoFiscal* cnf = nullptr;
    if (!CodComprovanteNaoFiscal.trimmed().isEmpty()) {
        cnf = AchaCNFIndice(CodComprovanteNaoFiscal);
        if (!cnf)
            throw EVOZaECFErro(QStringLiteral("Comprovante NÃO Fiscal: ") + CodComprovanteNaoFiscal +
                               QStringLiteral(" não cadastrado."));
    } else {
        // With no receipt type named by the caller, the one tied to the payment form is used. The
        // permission test below covers both ways of finding it.
        cnf = AchaCNFFormaPagamento(fpg->Indice);
        if (!cnf)
            throw EVOZaECFErro(QStringLiteral("Não existe nenhum Comprovante NÃO Fiscal  associado a Forma de Pagamento: ") +
                               fpg->Indice);
    }
    if (!cnf->PermiteVinculado)
        throw EVOZaECFErro(QStringLiteral("O Comprovante não Fiscal: ") + cnf->Descricao +
                           QStringLiteral(" não permite Cupom NÃO Fiscal Vinculado"));

    // Six characters exactly: "123" becomes "000123", and of a longer number only the first six
    // characters are kept.
    const QByteArray coo = COO.trimmed().toLatin1().left(6).rightJustified(6, '0');
    fsAguardaImpressao = true;
    EnviaComando(QByteArray("\x01\x92"), 10);
    fsAguardaImpressao = true;
    EnviaComando("\xDE" + coo + plat::TextoParaAnsi(cnf->Indice) + Digitos(Valor, 2, 9), 10);
    fsDadosLeituraX.clear();
}

void TVOZaECFSchalter::LinhaCupomVinculado(const QByteArray& Linha)
{
    LinhaRelatorioGerencial(Linha, 0);
}

// --- managerial report -----------------------------------------------------------------------------

void TVOZaECFSchalter::AbreRelatorioGerencial(int)
{
    fsAguardaImpressao = true;
    EnviaComando("\x10" + OperadorCampo(), 35);
    fsDadosLeituraX.clear();
}

void TVOZaECFSchalter::LinhaRelatorioGerencial(const QByteArray& Linha, int)
{
    ImprimeTextoEmLinhas(Linha, "n");
}

// --- X and Z -----------------------------------------------------------------------------------------

void TVOZaECFSchalter::LeituraX()
{
    fsAguardaImpressao = true;
    EnviaComando("\x14" + OperadorCampo(), 35);
    PulaLinhas(0);
}

void TVOZaECFSchalter::LeituraXSerial(QStringList& Linhas)
{
    Linhas.clear();
    Linhas = plat::AnsiParaTexto(LeDadosLeituraX()).split(QLatin1Char('\n'));
}

void TVOZaECFSchalter::ReducaoZ(const QDateTime&)
{
    fsAguardaImpressao = true;
    EnviaComando("\x13" + OperadorCampo(), 45);
    PulaLinhas(0);
    fsDadosLeituraX.clear();
    // The clean-up follows the reduction. An error raised in it reaches the caller when the
    // reduction has already been sent, so it does not mean that the Z failed.
    CancelaVinculadosPendentes();
}

void TVOZaECFSchalter::CancelaVinculadosPendentes()
{
    if (!FirmwareNovo())
        return;
    const QStringList linha{QStringLiteral("** CANCELANDO VINCULO PENDENTE **")};
    // Thirty entries, 0 to 29, are asked for one at a time. An entry not marked "S" has nothing
    // pending and is passed over; an exception ends the whole round, with the later entries left
    // as they were.
    for (int n = 0; n <= 29; ++n) {
        // Set before each query, inside the loop, since the linked receipt and the cancellation
        // send commands of their own in between.
        fsBytesResp = 67;
        const QByteArray r = EnviaComando("\xE7" + schalter::Dois(n));
        if (schalter::Campo(r, 4, 1) != "S")
            continue;
        const QString forma = QString::fromLatin1(schalter::Campo(r, 5, 2));
        const QString coo = QString::fromLatin1(schalter::Campo(r, 50, 6));
        plat::Decimal valor = schalter::Dinheiro(schalter::Campo(r, 8, 20));
        // The reply carries two amounts; the second is used only when the first is zero.
        if (valor.sinal() == 0)
            valor = schalter::Dinheiro(schalter::Campo(r, 29, 20));
        // A pending link is used up by issuing its linked receipt, with one line of text, and
        // cancelling that receipt at once. The cancellation must come directly after it, so that
        // it falls on this receipt and no other.
        CupomVinculado(coo, forma, QString(), valor, linha, 1);
        CancelaCupom(0);
    }
    fsDadosLeituraX.clear();
}

void TVOZaECFSchalter::CorrigeEstadoErro(bool Reducao)
{
    try {
        CancelaVinculadosPendentes();
    } catch (const std::exception&) {
        // The usual recovery runs all the same.
    }
    TVOZaECFClass::CorrigeEstadoErro(Reducao);
}

// --- fiscal-memory readings --------------------------------------------------------------------------

void TVOZaECFSchalter::LeituraMF(char tipo, const QByteArray& faixa, int lTimeOut)
{
    fsAguardaImpressao = true;
    // The byte array comes first so that "+" joins bytes; two plain chars would be added as
    // numbers. The range is always 20 digits: two dates and eight zeros, or twelve zeros and two
    // reduction numbers.
    EnviaComando(QByteArray(1, '\x15') + tipo + faixa, lTimeOut);
}

QStringList TVOZaECFSchalter::LeituraMFSerial(char tipo, const QByteArray& faixa, int lTimeOut)
{
    // The text has no length known beforehand, unlike the fixed 67 bytes of the pending-link
    // query.
    fsBytesResp = -1;
    QByteArray r = EnviaComando(QByteArray(1, '\x15') + tipo + faixa, lTimeOut);
    // The text ends at its EOT; lines end at LF, a CR before one is part of the break.
    const qsizetype fim = r.indexOf(schalter::EOT);
    if (fim >= 0)
        r.truncate(fim);
    // Breaks are made uniform before the last one is removed: "A\r\nB\r\n" becomes "A\nB\n", then
    // "A\nB", which gives two lines. Only one final break goes, so a blank last line survives.
    r.replace("\r\n", "\n");
    if (r.endsWith('\n'))
        r.chop(1);
    // Splitting an empty text would give a list with one blank line; an empty reading must give no
    // lines.
    if (r.isEmpty())
        return {};
    return plat::AnsiParaTexto(r).split(QLatin1Char('\n'));
}

void TVOZaECFSchalter::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool)
{
    // The time-out grows with the range: 1 to 31 January is 30 days, so 70.
    LeituraMF('\x01', schalter::DataCurta(DataInicial) + schalter::DataCurta(DataFinal) + QByteArray(8, '0'),
              int(DataInicial.date().daysTo(DataFinal.date())) + 40);
}

void TVOZaECFSchalter::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool)
{
    // The dates' twelve places are filled with zeros and the reductions take the last eight.
    // Reductions 10 to 25 give a time-out of 55.
    LeituraMF('\x02', QByteArray(12, '0') + schalter::Quatro(ReducaoInicial) + schalter::Quatro(ReducaoFinal),
              ReducaoFinal - ReducaoInicial + 40);
}

void TVOZaECFSchalter::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                                  QStringList& Linhas, bool)
{
    // Cleared before the reading, so that if it throws the caller is not left with the lines of an
    // earlier one.
    Linhas.clear();
    // Same range as the printed reading, but type 3 brings the text back, with 20 more on the
    // time-out.
    Linhas = LeituraMFSerial('\x03', schalter::DataCurta(DataInicial) + schalter::DataCurta(DataFinal) + QByteArray(8, '0'),
                             int(DataInicial.date().daysTo(DataFinal.date())) + 60);
}

void TVOZaECFSchalter::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas, bool)
{
    Linhas.clear();
    Linhas = LeituraMFSerial('\x04', QByteArray(12, '0') + schalter::Quatro(ReducaoInicial) + schalter::Quatro(ReducaoFinal),
                             ReducaoFinal - ReducaoInicial + 60);
}

// --- small operations --------------------------------------------------------------------------------

void TVOZaECFSchalter::AbreGaveta()
{
    fsAguardaImpressao = true;
    EnviaComando(QByteArray("\xFA\x20\x20"));
    plat::Esperar(100);
}

void TVOZaECFSchalter::MudaHorarioVerao()
{
    // The flag makes no difference: both directions of the change send the computer's present
    // time.
    MudaHorarioVerao(true);
}

void TVOZaECFSchalter::MudaHorarioVerao(bool)
{
    // The printer's clock follows the computer's, already moved; read as hh:mm:ss whatever the locale.
    const QDateTime agora = plat::Agora();
    // Seconds go first: 14:05:09 on 16 February 2025 is sent as "090514 160225". Time and date
    // come from a single reading of the clock, so midnight cannot fall between them.
    const QByteArray hora = agora.time().toString(QStringLiteral("ssmmHH")).toLatin1();
    EnviaComando("\x16" + hora + ' ' + schalter::DataCurta(agora));
}

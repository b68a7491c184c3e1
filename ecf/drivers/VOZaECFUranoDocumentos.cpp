// The Urano documents besides the sale: the non-fiscal receipt through the component, the X reading
// and the Z reduction, the drawer, the managerial report and the linked receipt in blocks of ten
// lines, paper feed, and the fiscal-memory readings printed or returned as text.
#include "VOZaECFUrano.h"

#include <TextoAnsi.h>
#include <VOZaECFDono.h>
#include <VOZaECFTabelas.h>

#include <QScopeGuard>

namespace urano_cupom {

QByteArray Zeros(const plat::Decimal& v, int largura);

}  // namespace urano_cupom

namespace urano_documentos {

// The printer prints ten lines of a report per command, in a field of 480 characters.
constexpr int LinhasPorBloco = 10;
constexpr int TamanhoBloco = 480;
// What a printed report or reading may take, in seconds.
constexpr int TempoImpressao = 35;
constexpr int TempoGaveta = 5;
// A printed fiscal-memory reading: seconds per reduction or per day.
constexpr int TempoPorPeriodo = 30;

// A text in lines for the printer: CR LF, LF and CR end a line (a break at the very end adds no
// line), and a line longer than `colunas` is broken at its last blank within them, or cut there
// when a word fills the whole width. Blank lines and leading blanks stay: they are the text's own
// spacing (a card voucher centres its lines, a paper feed is blank lines).
QList<QByteArray> QuebraTexto(QByteArray texto, int colunas)
{
    QList<QByteArray> linhas;
    if (texto.isEmpty())
        return linhas;
    texto.replace("\r\n", "\n");
    texto.replace('\r', '\n');
    if (texto.endsWith('\n'))
        texto.chop(1);
    for (QByteArray linha : texto.split('\n')) {
        while (colunas > 0 && linha.size() > colunas) {
            const qsizetype branco = linha.lastIndexOf(' ', colunas);
            if (branco > 0) {
                linhas << linha.left(branco);
                linha = linha.mid(branco + 1);
            } else {
                linhas << linha.left(colunas);
                linha = linha.mid(colunas);
            }
        }
        linhas << linha;
    }
    return linhas;
}

QByteArray DataCurta(const QDateTime& d)
{
    return d.date().toString(QStringLiteral("ddMMyy")).toLatin1();
}

QByteArray Reducao(int n)
{
    return QByteArray::number(n).rightJustified(4, '0');
}

}  // namespace urano_documentos

// --- non-fiscal receipt ----------------------------------------------------------------------------

void TVOZaECFUrano::NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                                      const QByteArray& Obs, int IndiceBMP)
{
    // Through the component, so its events and its journal copy see every step. A refused item
    // opened nothing; a cancel then would take the printer's last receipt instead.
    fpDono->RegistraItemNaoFiscal(CodCNF, Valor, QByteArray());
    try {
        fpDono->EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, QByteArray(), false);
        fpDono->FechaNaoFiscal(Obs, IndiceBMP);
    } catch (...) {
        // The receipt half made is not left open; the first error is the one that tells.
        try {
            fpDono->CancelaNaoFiscal();
        } catch (...) {
        }
        throw;
    }
}

void TVOZaECFUrano::AbreNaoFiscal(const QString&, const QString&, const QString&)
{
}

void TVOZaECFUrano::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray&)
{
    EnviaComando("41" + CodCNF.toLatin1() + QByteArray(20, ' ') + urano_cupom::Zeros(Valor * plat::Decimal(100), 9) +
                 "XXXXX");
}

// --- drawer, X and Z ---------------------------------------------------------------------------------

void TVOZaECFUrano::AbreGaveta()
{
    EnviaComando("19XXXXX", urano_documentos::TempoGaveta);
}

void TVOZaECFUrano::LeituraX()
{
    EnviaComando("110XXXXX", urano_documentos::TempoImpressao);
}

void TVOZaECFUrano::ReducaoZ(const QDateTime&)
{
    // The printer closes the day by its own clock.
    EnviaComando("111XXXXX", urano_documentos::TempoImpressao);
}

// --- managerial report and linked receipt -------------------------------------------------------------

void TVOZaECFUrano::AbreRelatorioGerencial(int)
{
}

void TVOZaECFUrano::LinhaRelatorioGerencial(const QByteArray& Linha, int)
{
    const QList<QByteArray> linhas = urano_documentos::QuebraTexto(Linha, fpColunas);
    for (qsizetype i = 0; i < linhas.size(); i += urano_documentos::LinhasPorBloco) {
        QByteArray bloco;
        for (const QByteArray& l : linhas.mid(i, urano_documentos::LinhasPorBloco))
            bloco += l.leftJustified(fpColunas, ' ', true);
        bloco = bloco.leftJustified(urano_documentos::TamanhoBloco, '\0', true);
        EnviaComando("06" + bloco + "XXXXX", urano_documentos::TempoImpressao);
    }
}

void TVOZaECFUrano::AbreCupomVinculado(const QString&, const QString& CodFormaPagto, const QString&,
                                       const plat::Decimal&)
{
    if (!AchaFPGIndice(CodFormaPagto))
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: ") + CodFormaPagto +
                           QStringLiteral(" não foi cadastrada."));
    // The printer links the receipt to the last payment of the last receipt.
    EnviaComando("4400000001XXXXX");
}

void TVOZaECFUrano::LinhaCupomVinculado(const QByteArray& Linha)
{
    LinhaRelatorioGerencial(Linha, 0);
}

void TVOZaECFUrano::PulaLinhas(int NumLinhas)
{
    const int n = NumLinhas == 0 ? fsLinhasEntreCupons : NumLinhas;
    // No feed backwards: a negative count would put a sign into the digits.
    if (n < 0)
        return;
    EnviaComando("200" + QByteArray::number(n).rightJustified(2, '0') + "XXXXX");
}

// --- fiscal-memory readings ----------------------------------------------------------------------------

void TVOZaECFUrano::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool)
{
    const qint64 dias = DataInicial.date().daysTo(DataFinal.date());
    EnviaComando("160" + urano_documentos::DataCurta(DataInicial) + urano_documentos::DataCurta(DataFinal) +
                     QByteArray(8, ' ') + "XXXXX",
                 int(dias * urano_documentos::TempoPorPeriodo));
}

void TVOZaECFUrano::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool)
{
    EnviaComando("161" + QByteArray(12, ' ') + urano_documentos::Reducao(ReducaoInicial) +
                     urano_documentos::Reducao(ReducaoFinal) + "XXXXX",
                 (ReducaoFinal - ReducaoInicial + 1) * urano_documentos::TempoPorPeriodo);
}

void TVOZaECFUrano::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                               QStringList& Linhas, bool)
{
    const qint64 dias = DataInicial.date().daysTo(DataFinal.date());
    const int tempo = TimeOut() + int(dias / 5);
    Linhas.clear();
    // Also when the command is refused before it goes out, so the next one does not wait for a text.
    const auto fim = qScopeGuard([this] { fsBytesResp = 0; });
    fsBytesResp = -1;
    const QByteArray r = EnviaComando("16" + urano_documentos::DataCurta(DataInicial) +
                                          urano_documentos::DataCurta(DataFinal) + "00000000" + "XXXXX",
                                      tempo);
    for (const QByteArray& l : urano_documentos::QuebraTexto(r, 0))
        Linhas << plat::AnsiParaTexto(l);
}

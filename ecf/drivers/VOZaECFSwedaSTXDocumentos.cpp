// The Sweda STX documents other than the sale: non-fiscal receipts, management reports and linked
// receipts with their text, the formatting and bar-code tags inside that text, the X reading and
// the Z reduction, the drawer, cheques and the cheque reader, summer time and the paper cut.
#include "VOZaECFSwedaSTX.h"

#include "VOZaECFSwedaSTXTexto.h"

#include <Relogio.h>
#include <TextoAnsi.h>
#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>
#include <VOZaPosPrinterTipos.h>

#include <QScopeGuard>

using namespace swedastx;

namespace swedastx {

// A name from the printer's tables for a command field: "|" would end the field.
QByteArray NomeDeTabela(const QByteArray& Nome)
{
    QByteArray n = Nome.trimmed();
    n.replace('|', '/');
    return n;
}

// Report text outside the embedded commands: "|" would end the command's field, so the line would
// be printed cut.
QByteArray TextoDeRelatorio(QByteArray Texto)
{
    Texto.replace('|', '/');
    return Texto;
}

}  // namespace swedastx

// --- non-fiscal receipts ---------------------------------------------------------------------------------

void TVOZaECFSwedaSTX::AbreNaoFiscal(const QString&, const QString&, const QString&)
{
    EnviaComando("20");
}

void TVOZaECFSwedaSTX::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray&)
{
    bool ok = false;
    const int indice = CodCNF.trimmed().toInt(&ok);
    if (!ok)
        throw EVOZaECFErro(QStringLiteral("'%1' não é um número inteiro válido").arg(CodCNF));
    const TVOZaECFComprovanteNaoFiscal* cnf = AchaCNFIndice(DoisDigitos(indice));
    if (!cnf)
        throw EVOZaECFErro(QStringLiteral("Indice não encontrado!"));
    EnviaComando("21|" + NomeDeTabela(CodificarPaginaDeCodigoECF(cnf->Descricao)) + '|' + FormataValor(2, Valor));
}

void TVOZaECFSwedaSTX::SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    SubtotalizaCupom(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFSwedaSTX::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                                const QByteArray& Observacao, bool ImprimeVinculado)
{
    EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
}

void TVOZaECFSwedaSTX::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    FechaCupom(Observacao, IndiceBMP);
}

void TVOZaECFSwedaSTX::CancelaNaoFiscal()
{
    CancelaCupom(0);
}

void TVOZaECFSwedaSTX::NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor,
                                         const QString& CodFormaPagto, const QByteArray& Obs, int IndiceBMP)
{
    // The printer closes the voucher without its subtotal and payment when these are refused.
    NaoFiscalCompletoPeloDono(CodCNF, Valor, CodFormaPagto, true, [&] { fpDono->FechaNaoFiscal(Obs, IndiceBMP); });
}

// --- reports and linked receipts ---------------------------------------------------------------------------

void TVOZaECFSwedaSTX::AbreRelatorioGerencial(int Indice)
{
    // Report 01 is the printer's own reading: the program's reports start at 02.
    const QString indice = DoisDigitos(std::max(Indice, 2));
    const TVOZaECFRelatorioGerencial* rg = AchaRGIndice(indice);
    if (!rg)
        throw EVOZaECFErro(QStringLiteral("Relatório Gerencial: ") + indice + QStringLiteral(" não foi cadastrado."));
    fsAguardaImpressao = true;
    EnviaComando("43|" + NomeDeTabela(CodificarPaginaDeCodigoECF(rg->Descricao).left(15)));
}

void TVOZaECFSwedaSTX::LinhaRelatorioGerencial(const QByteArray& Linha, int)
{
    // The text is broken into lines; an embedded command stays whole and out of the breaking.
    QByteArray texto;
    for (qsizetype p = 0; p < Linha.size();) {
        const qsizetype stx = Linha.indexOf(STX, p);
        const qsizetype etx = stx < 0 ? -1 : Linha.indexOf(ETX, stx);
        const qsizetype fimTexto = etx < 0 ? Linha.size() : stx;
        if (fimTexto > p)
            texto += TextoDeRelatorio(
                QuebraLinhasECF(QString::fromLatin1(Linha.mid(p, fimTexto - p)), fpColunas, 0).toLatin1());
        if (etx < 0)
            break;
        texto += Linha.mid(stx, etx - stx + 1);
        p = etx + 1;
    }
    if (!fpTermica) {
        ImprimeTextoEmLinhas(texto, "25|");
        return;
    }
    const qsizetype colunas = std::max(fpColunas, 1);
    while (!texto.isEmpty()) {
        qsizetype n = 0;
        if (texto.startsWith(STX) && texto.indexOf(ETX) >= 0)
            n = texto.indexOf(ETX) + 1;
        else
            n = texto.indexOf(STX);
        if (n <= 0)
            n = texto.size();
        if (n > 1190) {
            const qsizetype lf = texto.left(1190).lastIndexOf('\n');
            n = lf >= 0 ? lf + 1 : colunas;
        }
        const QByteArray parte = texto.left(n);
        // About four lines a second: the printer answers when the part is printed.
        const int espera = int(parte.count('\n') / 4);
        if (espera > 3)
            fsAguardaImpressao = true;
        if (parte.startsWith(STX))
            EnviaComando(parte.mid(1, parte.size() - 2), espera);
        else
            EnviaComando("25|" + parte, espera);
        texto.remove(0, n);
        // A line of exactly the width breaks by itself: its line feed would add an empty one.
        if (parte.size() == colunas && !parte.endsWith('\n') && texto.startsWith('\n'))
            texto.remove(0, 1);
    }
}

void TVOZaECFSwedaSTX::AbreCupomVinculado(const QString&, const QString& CodFormaPagto, const QString&,
                                          const plat::Decimal& Valor)
{
    EnviaComando("50|" + NomeDeTabela(plat::TextoParaAnsi(CodFormaPagto)) + '|' + FormataValor(2, Valor));
}

void TVOZaECFSwedaSTX::LinhaCupomVinculado(const QByteArray& Linha)
{
    LinhaRelatorioGerencial(Linha, 0);
}

void TVOZaECFSwedaSTX::FechaRelatorio()
{
    if (GetEstado() == estRelatorio)
        FechaCupom(QByteArray(), 0);
}

// --- X and Z -------------------------------------------------------------------------------------------------

void TVOZaECFSwedaSTX::LeituraX()
{
    fsAguardaImpressao = true;
    EnviaComando("15");
}

void TVOZaECFSwedaSTX::ReducaoZ(const QDateTime& DataHora)
{
    ReducaoZ(DataHora, true);
}

void TVOZaECFSwedaSTX::ReducaoZ(const QDateTime& DataHora, bool CorrigeCupomAberto)
{
    QByteArray cmd = "16";
    QDateTime quando = DataHora;
    if (DataHora.isValid()) {
        // The printer takes a clock of its own only within five minutes of its own.
        const QDateTime relogio = GetDataHora();
        quando = std::clamp(DataHora, relogio.addSecs(-300), relogio.addSecs(300));
        cmd += '|' + quando.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + '|' +
               quando.toString(QStringLiteral("HH:mm:ss")).toLatin1();
    }
    fsAguardaImpressao = true;
    try {
        EnviaComando(cmd, 30);
    } catch (const std::exception& e) {
        // A receipt left open keeps the day from closing: it is cancelled and the Z asked once more.
        if (!CorrigeCupomAberto || !QString::fromUtf8(e.what()).contains(QLatin1String("0058")))
            throw;
        CancelaCupom(0);
        ReducaoZ(quando, false);
    }
}

void TVOZaECFSwedaSTX::CorrigeEstadoErro(bool Reducao)
{
    TVOZaECFClass::CorrigeEstadoErro(Reducao);
    if (GetEstado() != estDesconhecido)
        return;
    try {
        LeituraX();
    } catch (const EVOZaECFErro& e) {
        // Code 216: the printer's date is far ahead of its last document; it takes the computer's.
        if (!QString::fromUtf8(e.what()).contains(QLatin1String("216")))
            return;
        EnviaComando("23|" + plat::Agora().toString(QStringLiteral("dd/MM/yyyy|HH:mm:ss")).toLatin1());
        TVOZaECFClass::CorrigeEstadoErro(Reducao);
    }
}

// --- drawer, cheques, summer time, paper -------------------------------------------------------------------

void TVOZaECFSwedaSTX::AbreGaveta()
{
    EnviaComando("11");
    plat::Esperar(200);
}

void TVOZaECFSwedaSTX::ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                                     const QString& Cidade, const QDateTime& Data, const QString& Observacao)
{
    bool ok = false;
    int banco = Banco.trimmed().toInt(&ok);
    if (!ok)
        banco = 1;
    EnviaComando("14|" + QByteArray::number(banco).rightJustified(3, '0') + '|' +
                 FormataValor(2, Valor) + '|' + QByteArray("Real").leftJustified(20, ' ') + '|' +
                 QByteArray("Reais").leftJustified(20, ' ') + '|' + Campo(Favorecido, 80).leftJustified(80, ' ') +
                 '|' + Campo(Cidade, 30).leftJustified(30, ' ') + '|' +
                 Data.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + "|N|N|" + Campo(Observacao, 1000, true));
}

void TVOZaECFSwedaSTX::CancelaImpressaoCheque()
{
    EnviaComando("47");
}

QByteArray TVOZaECFSwedaSTX::LeituraCMC7()
{
    EnviaComando("24|1|0|1000");
    const int anterior = TimeOut();
    SetTimeOut(std::max(anterior, 10));
    const auto volta = qScopeGuard([this, anterior] { SetTimeOut(anterior); });
    GravaLog("         Aguardando Resposta CMC7");
    fsLimiteEspera = plat::Agora().addSecs(qint64(10) * TimeOut());
    LerResposta();
    fpRespostaComando = RemoveBlocosEstado(fsRespostasComando);
    const qsizetype p = fpRespostaComando.indexOf("!0110");
    if (p < 0)
        return {};
    // The magnetic line runs from 12 characters after the "!" to the one before the block's ETX.
    const qsizetype inicio = p + 12;
    const qsizetype etx = fpRespostaComando.indexOf(ETX, inicio);
    const qsizetype fim = etx < 0 ? fpRespostaComando.size() : etx - 1;
    return fim > inicio ? fpRespostaComando.mid(inicio, fim - inicio) : QByteArray();
}

void TVOZaECFSwedaSTX::MudaHorarioVerao()
{
    MudaHorarioVerao(!GetHorarioVerao());
}

void TVOZaECFSwedaSTX::MudaHorarioVerao(bool EHorarioVerao)
{
    EnviaComando(EHorarioVerao ? "35|S" : "35|N");
}

void TVOZaECFSwedaSTX::CortaPapel(bool CorteParcial)
{
    QByteArray cmd = "62";
    if (fsVerProtocolo > QLatin1String("D"))
        cmd += CorteParcial ? "|1" : "|2";
    EnviaComando(cmd);
}

// --- tags ----------------------------------------------------------------------------------------------------

QByteArray TVOZaECFSwedaSTX::TraduzirTag(const QByteArray& ATag)
{
    static const struct {
        const char* tag;
        char byte;
    } tabela[] = {
        {"<e>", char(0xAB)}, {"<n>", char(0xA7)},  {"<s>", char(0xA3)},  {"<c>", char(0x41)},
        {"</e>", char(0xAF)}, {"</n>", char(0xAF)}, {"</s>", char(0xAF)}, {"</c>", char(0xAF)},
    };
    const QByteArray tag = ATag.toLower();
    for (const auto& t : tabela)
        if (tag == t.tag)
            return QByteArray(1, '\x16') + t.byte;
    return {};
}

QByteArray TVOZaECFSwedaSTX::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo)
{
    static const struct {
        const char* tag;
        char tipo;
        int digitos;  // 0: the content as it is
        bool protocoloF;
    } tabela[] = {
        {"<ean8>", 'D', 7, false},   {"<ean13>", 'C', 12, false},  {"<upca>", 'A', 11, false},
        {"<inter>", 'F', 0, false},  {"<code39>", 'E', 0, false},  {"<codabar>", 'G', 0, false},
        {"<code93>", 'I', 0, true},  {"<code128>", 'J', 0, true},
    };
    const QByteArray tag = ATag.toLower();
    for (const auto& t : tabela) {
        if (tag != t.tag)
            continue;
        if (t.protocoloF && !(fsVerProtocolo > QLatin1String("E")))
            return {};
        return MontaCodBarras(t.tipo, t.digitos > 0 ? Conteudo.trimmed().rightJustified(t.digitos, '0')
                                                    : Conteudo.trimmed());
    }
    return Conteudo;
}

QByteArray TVOZaECFSwedaSTX::MontaCodBarras(char Tipo, const QByteArray& Conteudo)
{
    const TVOZaECFConfigBarras* barras = fpDono ? fpDono->ConfigBarras() : nullptr;
    const int alturaDada = barras ? barras->Altura : 0;
    const int larguraDada = barras ? barras->LarguraLinha : 0;
    const int altura = alturaDada == 0 ? 16 : std::clamp(alturaDada, 3, 32);
    const int largura = larguraDada == 0 ? 2 : std::clamp(larguraDada, 1, 5);
    const char mostrar = barras && barras->MostrarCodigo ? '2' : '0';
    return QByteArray(1, STX) + "10|" + Tipo + '|' + Conteudo + "|1|" + QByteArray::number(altura) + '|' +
           QByteArray::number(largura) + '|' + mostrar + "|A|0" + ETX;
}

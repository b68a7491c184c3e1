// The NCR driver's table programming and totals, non-fiscal receipts, reports and linked receipts,
// X and Z, drawer, summer time, feed, cheque, CMC-7, fiscal-memory readings and recovery.
#include "VOZaECFNCR.h"

#include <VOZaECFDono.h>
#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>

#include <Relogio.h>
#include <TextoAnsi.h>

namespace {

using plat::Decimal;

QByteArray TextoNCR(const QString& t)
{
    return plat::TextoParaAnsi(t);
}

// The printer gives its indexes in two characters ("05"), the programming takes them without the
// zero ("5"): a slot is taken when an entry's index is that number, whichever way it is written.
template <class Lista>
bool PosicaoOcupada(const Lista* lista, int n)
{
    if (!lista)
        return false;
    for (int i = 0; i < lista->Count(); ++i) {
        bool ok = false;
        if (lista->GetObject(i)->Indice.trimmed().toInt(&ok) == n && ok)
            return true;
    }
    return false;
}

}  // namespace

// --- the tables' totals and their programming --------------------------------------------------------

void TVOZaECFNCR::LerTotaisFormaPagamento()
{
    TVOZaECFFormasPagamento* lista = FormasPagamento();
    for (int i = 0; lista && i < lista->Count(); ++i) {
        TVOZaECFFormaPagamento* f = lista->GetObject(i);
        Comando(74, {TextoNCR(f->Indice)});
        f->Total = ncr::Centavos(fsNCRResposta->Campo(0));
    }
}

void TVOZaECFNCR::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    try {
        Comando(163);
        const int n = fsNCRResposta->Campo(0).trimmed().toInt();
        Comando(164);
        for (int i = 0; i < n; ++i) {
            Comando(165);
            const QByteArray indice = fsNCRResposta->Campo(0);
            Comando(162, {indice});
            TVOZaECFComprovanteNaoFiscal* c = fpComprovantesNaoFiscais->New();
            c->Indice = QString::fromLatin1(indice);
            c->Descricao = plat::AnsiParaTexto(fsNCRResposta->Campo(0));
        }
    } catch (...) {
        // Half a list would pass for the printer's: the next use loads it again.
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}

void TVOZaECFNCR::LerTotaisComprovanteNaoFiscal()
{
    TVOZaECFComprovantesNaoFiscais* lista = ComprovantesNaoFiscais();
    for (int i = 0; lista && i < lista->Count(); ++i) {
        TVOZaECFComprovanteNaoFiscal* c = lista->GetObject(i);
        Comando(76, {TextoNCR(c->Indice)});
        c->Contador = fsNCRResposta->Campo(0).trimmed().toInt();
        c->Total = ncr::Centavos(fsNCRResposta->Campo(1));
    }
}

void TVOZaECFNCR::ProgramaAliquota(const Decimal& Aliquota, QChar Tipo, const QString&)
{
    Comando(100, {Tipo.toUpper() == QLatin1Char('T') ? "1" : "0", ncr::Numero(Aliquota)});
    CarregaAliquotas();
}

void TVOZaECFNCR::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    bool ok = false;
    int n = Posicao.trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    if (n < 1 || n > 20) {
        // Slot 1 is the printer's cash and is never offered.
        const TVOZaECFFormasPagamento* lista = FormasPagamento();
        n = 2;
        while (n <= 20 && PosicaoOcupada(lista, n))
            ++n;
    }
    if (n > 20)
        throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    const QString descricao = Descricao.left(15);
    Comando(109, {QByteArray::number(n), PermiteVinculado ? "1" : "0", TextoNCR(descricao)});
    if (fpFormasPagamentos) {
        TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
        f->Indice = QString::number(n);
        f->Descricao = descricao;
        f->PermiteVinculado = PermiteVinculado;
    }
}

void TVOZaECFNCR::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString&, const QString&)
{
    const TVOZaECFComprovantesNaoFiscais* lista = ComprovantesNaoFiscais();
    int i = 1;
    while (i <= 20 && PosicaoOcupada(lista, i))
        ++i;
    if (i > 20)
        throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));
    Comando(104, {QByteArray::number(i), TextoNCR(Descricao)});
    CarregaComprovantesNaoFiscais();
}

// --- non-fiscal receipts -----------------------------------------------------------------------------

void TVOZaECFNCR::NaoFiscalCompleto(const QString& CodCNF, const Decimal& Valor, const QString& CodFormaPagto,
                                    const QByteArray& Obs, int)
{
    // The printer closes the receipt even when it refused the subtotal or the payment.
    NaoFiscalCompletoPeloDono(CodCNF, Valor, CodFormaPagto, true, [&] { fpDono->FechaNaoFiscal(Obs, 0); });
}

void TVOZaECFNCR::AbreNaoFiscal(const QString& CPF_CNPJ, const QString&, const QString&)
{
    if (!CPF_CNPJ.trimmed().isEmpty())
        fpConsumidor->AtribuiConsumidor(CPF_CNPJ, QString(), QString());
    Comando(21, {"07"});
}

void TVOZaECFNCR::RegistraItemNaoFiscal(const QString& CodCNF, const Decimal& Valor, const QByteArray&)
{
    Comando(201, {TextoNCR(CodCNF), QByteArray(), ncr::Numero(Valor)});
}

void TVOZaECFNCR::SubtotalizaNaoFiscal(const Decimal& DescontoAcrescimo, const QByteArray&)
{
    SubtotalizaCupom(DescontoAcrescimo, QByteArray());
}

void TVOZaECFNCR::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const Decimal& Valor,
                                           const QByteArray& Observacao, bool ImprimeVinculado)
{
    EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
}

void TVOZaECFNCR::FechaNaoFiscal(const QByteArray& Observacao, int)
{
    FechaCupom(Observacao, 0);
}

void TVOZaECFNCR::CancelaNaoFiscal()
{
    CancelaCupom(0);
}

// --- reports and linked receipts ---------------------------------------------------------------------

void TVOZaECFNCR::AbreRelatorioGerencial(int)
{
    Comando(28, {"1"});
}

void TVOZaECFNCR::LinhaRelatorioGerencial(const QByteArray& Linha, int)
{
    // The printer takes one line per command.
    for (const QByteArray& l : QuebraPalavras(Linha, Colunas()))
        Comando(204, {l});
}

void TVOZaECFNCR::AbreCupomVinculado(const QString&, const QString& CodFormaPagto, const QString&, const Decimal&)
{
    const QByteArray seq = AchaSeqPagamento(CodFormaPagto);
    if (seq.isEmpty())
        throw EVOZaECFErro(QStringLiteral("Não registrado nenhum pagamento para comprovante vinculado."));
    Comando(210, {seq, "1", "0"});
}

void TVOZaECFNCR::LinhaCupomVinculado(const QByteArray& Linha)
{
    LinhaRelatorioGerencial(Linha, 0);
}

void TVOZaECFNCR::FechaRelatorio()
{
    try {
        FechaCupom(QByteArray(), 0);
    } catch (const std::exception& e) {
        if (!NadaAberto(e))
            throw;
    }
}

// --- readings, drawer, summer time and feed ----------------------------------------------------------

void TVOZaECFNCR::LeituraX()
{
    // The state the last reading left: the X that opens the day is a command of its own.
    Comando(fpEstado == estRequerX ? 18 : 19, {}, TempoInicioMsg() + 2);
}

void TVOZaECFNCR::ReducaoZ(const QDateTime&)
{
    Comando(17, {"0", "0"}, TempoInicioMsg() + 2);
}

void TVOZaECFNCR::AbreGaveta()
{
    Comando(206);
}

void TVOZaECFNCR::MudaHorarioVerao()
{
    MudaHorarioVerao(!GetHorarioVerao());
}

void TVOZaECFNCR::MudaHorarioVerao(bool EHorarioVerao)
{
    Comando(11, {EHorarioVerao ? "1" : "0"});
    fsHorarioVerao = EHorarioVerao ? QStringLiteral("1") : QStringLiteral("0");
}

void TVOZaECFNCR::PulaLinhas(int NumLinhas)
{
    Comando(205, {QByteArray::number(NumLinhas == 0 ? LinhasEntreCupons() : NumLinhas)});
}

// --- cheque and CMC-7 --------------------------------------------------------------------------------

void TVOZaECFNCR::ImprimeCheque(const QString&, const Decimal& Valor, const QString& Favorecido, const QString& Cidade,
                                const QDateTime&, const QString& Observacao)
{
    // A cheque nobody printed must not pass for a printed one.
    if (!fsImprimeCheque)
        throw EVOZaECFErro(QStringLiteral("A impressora %1 não possui impressora de cheques").arg(ModeloStr()));
    Comando(232, {ncr::Numero(Valor), TextoNCR(Favorecido.left(40)), TextoNCR(Cidade.left(30)), TextoNCR(Observacao)});
}

QByteArray TVOZaECFNCR::LeituraCMC7()
{
    if (!fsLeituraCMC7)
        return {};
    Comando(216, {"0", QByteArray()});
    return fsNCRResposta->Campo(0);
}

// --- fiscal-memory readings and recovery -------------------------------------------------------------

void TVOZaECFNCR::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    const QString formato = QStringLiteral("ddMMyy");
    Comando(Simplificada ? 23 : 25,
            {DataInicial.date().toString(formato).toLatin1(), DataFinal.date().toString(formato).toLatin1()});
}

void TVOZaECFNCR::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    Comando(Simplificada ? 24 : 26, {QByteArray::number(ReducaoInicial), QByteArray::number(ReducaoFinal)});
}

void TVOZaECFNCR::CorrigeEstadoErro(bool Reducao)
{
    TVOZaECFClass::CorrigeEstadoErro(Reducao);
    try {
        if (GetEstado() != estLivre) {
            // The printer's own way out of a document it cannot close.
            Comando(20);
            plat::Esperar(500);
        }
    } catch (const std::exception&) {
    }
}

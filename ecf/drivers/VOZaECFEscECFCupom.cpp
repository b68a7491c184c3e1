// The documents of the ESC/ECF driver: receipts, non-fiscal receipts, reports, readings.
#include "VOZaECFEscECF.h"
#include "VOZaECFEscECFCupom.h"

#include <VOZaInformacoes.h>

#include <Abortar.h>

#include <algorithm>

namespace EscECFCupom {

namespace {

const char LF = '\n';
const char ESC = '\x1B';

// The printer's marks that stand for ESC CR and ESC LF while the text is wrapped.
const char MarcaCR = char(0xD5);
const char MarcaLF = char(0xD2);

QByteArray trocarDepoisDeEsc(QByteArray texto, char de, char para)
{
    for (qsizetype i = 1; i < texto.size(); ++i)
        if (texto[i - 1] == ESC && texto[i] == de)
            texto[i] = para;
    return texto;
}

QByteArray linhaBematech(QByteArray linha, int colunas)
{
    if (linha.size() > colunas)
        linha.truncate(colunas);
    return linha.leftJustified(colunas, ' ');
}

}  // namespace

QByteArray AjustarLinhasTexto(const QByteArray& texto, int colunas, int maxLinhas, bool bematech)
{
    colunas = std::max(colunas, 1);
    QByteArray resto = texto;
    resto.replace("\r\n", "\n");
    QByteArray resultado;
    int linhas = 0;
    while (!resto.isEmpty() && (maxLinhas == 0 || linhas < maxLinhas)) {
        // Positions counted from 1: the line is what lies before `p`.
        qsizetype p = resto.indexOf(LF) + 1;
        if (p == 0 || p > colunas + 1)
            p = std::min<qsizetype>(resto.size(), colunas) + 1;
        const bool tagCortada = (p >= 2 && resto[p - 2] == '<') || (p >= 3 && resto[p - 3] == '<' && resto[p - 2] == '/');
        if (tagCortada)
            p += 2;
        QByteArray linha = resto.left(p - 1);
        if (bematech)
            linha = linhaBematech(linha, colunas);
        resultado += linha + LF;
        ++linhas;
        const bool quebra = p <= resto.size() && resto[p - 1] == LF;
        resto = resto.mid(quebra ? p : p - 1);
    }
    if (resultado.isEmpty())
        resultado = (bematech ? QByteArray(colunas, ' ') : QByteArray()) + LF;
    if (resultado.endsWith(LF))
        resultado[resultado.size() - 1] = '\0';
    return resultado;
}

QByteArray ProtegerQuebrasEscapadas(QByteArray texto)
{
    return trocarDepoisDeEsc(trocarDepoisDeEsc(std::move(texto), '\r', MarcaCR), LF, MarcaLF);
}

QByteArray RestaurarQuebrasEscapadas(QByteArray texto)
{
    return trocarDepoisDeEsc(trocarDepoisDeEsc(std::move(texto), MarcaCR, '\r'), MarcaLF, LF);
}

std::vector<ParteRelatorio> DividirRelatorio(const QByteArray& texto, int colunas)
{
    colunas = std::max(colunas, 1);
    std::vector<ParteRelatorio> partes;
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype n = texto.size() - inicio;
        if (n > MaxBytesTexto) {
            const qsizetype ultimoLF = texto.lastIndexOf(LF, inicio + MaxBytesTexto - 1);
            if (ultimoLF >= inicio)
                n = ultimoLF - inicio + 1;
            else
                n = std::max(MaxBytesTexto / colunas * colunas, 1);
        }
        QByteArray parte = texto.mid(inicio, n);
        if (parte.size() == MaxBytesTexto && parte.endsWith(LF))
            parte.chop(1);
        inicio += n;
        // A part of exactly one full line is already broken by the printer: its LF is not a blank line.
        if (parte.size() == colunas && !parte.endsWith(LF) && inicio < texto.size() && texto[inicio] == LF)
            ++inicio;
        const int timeOut = int(parte.count(LF) / 4);
        partes.push_back({std::move(parte), timeOut});
    }
    return partes;
}

void RegistrarPagamento(TVOZaInformacoes& memoria, const QString& codFormaPagto, const plat::Decimal& valor,
                        int codMeioPagamento, const QString* campo1)
{
    const TVOZaInformacao* num = memoria.FindFieldByName(QStringLiteral("NumPagtos"));
    const int n = (num ? num->AsInteger() : 0) + 1;
    memoria.AddField(QStringLiteral("NumPagtos"), QString::number(n));
    memoria.AddField(QStringLiteral("Pagto%1").arg(n), codFormaPagto + u'|' + valor.paraTexto().replace(u'.', u',') +
                                                           u'|' + QString::number(codMeioPagamento));
    memoria.AddField(QStringLiteral("TotalAPagar"), campo1 ? *campo1 : QStringLiteral("000"));
    const TVOZaInformacao* pago = memoria.FindFieldByName(QStringLiteral("TotalPago"));
    const plat::Decimal total = (pago ? pago->AsFloat() : plat::Decimal(0)) + valor;
    memoria.AddField(QStringLiteral("TotalPago"),
                     (total * plat::Decimal(100)).arredondado(0, plat::Decimal::Arredondamento::MeioParaCima).paraTexto());
}

PagamentoVinculado BuscarPagamentoVinculado(const TVOZaInformacoes& memoria, const QString& codFormaPagto,
                                            const plat::Decimal& valor,
                                            const std::function<bool(const QString&)>& contaNaSequencia)
{
    PagamentoVinculado r;
    // A memory that cannot be read leaves the first payment: the printer still takes the receipt.
    try {
        const TVOZaInformacao* num = memoria.FindFieldByName(QStringLiteral("NumPagtos"));
        const int n = num ? num->AsInteger() : 0;
        if (n < 2)
            return r;
        while (r.indice <= n) {
            const TVOZaInformacao* pagto = memoria.FindFieldByName(QStringLiteral("Pagto%1").arg(r.indice));
            r.pagamento = pagto ? pagto->AsString() : QString();
            QString codigo = r.pagamento.section(u'|', 0, 0);
            if (codigo == codFormaPagto) {
                plat::Decimal valorPago(0);
                if (valor > plat::Decimal(0) && r.pagamento.count(u'|') >= 2) {
                    bool ok = false;
                    valorPago = plat::Decimal::deTexto(r.pagamento.section(u'|', 1, 1).replace(u',', u'.'), &ok);
                    if (!ok)
                        valorPago = plat::Decimal(0);
                }
                if (valor == valorPago) {
                    r.pagamento.prepend(u'*');
                    break;
                }
            }
            ++r.indice;
            if (codigo.startsWith(u'*'))
                codigo.remove(0, 1);
            if (contaNaSequencia(codigo))
                ++r.sequencia;
        }
    } catch (const plat::Erro&) {
    }
    return r;
}

}  // namespace EscECFCupom


void TVOZaECFEscECF::AbreCupom()
{
    TVOZaECFClass::AbreCupom();
}

void TVOZaECFEscECF::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF, const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade, const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo, int CodDepartamento)
{
    TVOZaECFClass::VendeItem(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, Unidade, TipoDescontoAcrescimo, DescontoAcrescimo, CodDepartamento);
}

void TVOZaECFEscECF::DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo, const QString& DescontoAcrescimo, const QString& TipoDescontoAcrescimo, int NumItem)
{
    TVOZaECFClass::DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, NumItem);
}

void TVOZaECFEscECF::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    TVOZaECFClass::SubtotalizaCupom(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFEscECF::CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto)
{
    TVOZaECFClass::CancelaDescontoAcrescimoSubTotal(TipoAcrescimoDesconto);
}

void TVOZaECFEscECF::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao, bool ImprimeVinculado, int CodMeioPagamento)
{
    TVOZaECFClass::EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, CodMeioPagamento);
}

void TVOZaECFEscECF::EstornaPagamento(const QString& CodFormaPagtoEstornar, const QString& CodFormaPagtoEfetivar, const plat::Decimal& Valor, const QByteArray& Observacao)
{
    TVOZaECFClass::EstornaPagamento(CodFormaPagtoEstornar, CodFormaPagtoEfetivar, Valor, Observacao);
}

void TVOZaECFEscECF::FechaCupom(const QByteArray& Observacao, int IndiceBMP)
{
    TVOZaECFClass::FechaCupom(Observacao, IndiceBMP);
}

void TVOZaECFEscECF::CancelaCupom(int NumCOOCancelar)
{
    TVOZaECFClass::CancelaCupom(NumCOOCancelar);
}

void TVOZaECFEscECF::CancelaItemVendido(int NumItem)
{
    TVOZaECFClass::CancelaItemVendido(NumItem);
}

void TVOZaECFEscECF::CancelaItemVendidoParcial(int NumItem, const plat::Decimal& Quantidade)
{
    TVOZaECFClass::CancelaItemVendidoParcial(NumItem, Quantidade);
}

void TVOZaECFEscECF::CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto)
{
    TVOZaECFClass::CancelaDescontoAcrescimoItem(NumItem, TipoAcrescimoDesconto);
}

void TVOZaECFEscECF::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    TVOZaECFClass::AbreNaoFiscal(CPF_CNPJ, Nome, Endereco);
}

void TVOZaECFEscECF::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    TVOZaECFClass::RegistraItemNaoFiscal(CodCNF, Valor, Obs);
}

void TVOZaECFEscECF::SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    TVOZaECFClass::SubtotalizaNaoFiscal(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFEscECF::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao, bool ImprimeVinculado)
{
    TVOZaECFClass::EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, Observacao, ImprimeVinculado);
}

void TVOZaECFEscECF::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    TVOZaECFClass::FechaNaoFiscal(Observacao, IndiceBMP);
}

void TVOZaECFEscECF::CancelaNaoFiscal()
{
    TVOZaECFClass::CancelaNaoFiscal();
}

void TVOZaECFEscECF::CancelaItemNaoFiscal(int AItem)
{
    TVOZaECFClass::CancelaItemNaoFiscal(AItem);
}

void TVOZaECFEscECF::Sangria(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF, const QString& DescricaoFPG, int IndiceBMP)
{
    TVOZaECFClass::Sangria(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

void TVOZaECFEscECF::Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF, const QString& DescricaoFPG, int IndiceBMP)
{
    TVOZaECFClass::Suprimento(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

int TVOZaECFEscECF::EstornaCCD(bool Todos)
{
    return TVOZaECFClass::EstornaCCD(Todos);
}

void TVOZaECFEscECF::AbreGaveta()
{
    TVOZaECFClass::AbreGaveta();
}

void TVOZaECFEscECF::LeituraX()
{
    TVOZaECFClass::LeituraX();
}

void TVOZaECFEscECF::LeituraXSerial(QStringList& Linhas)
{
    TVOZaECFClass::LeituraXSerial(Linhas);
}

void TVOZaECFEscECF::ReducaoZ(const QDateTime& DataHora)
{
    TVOZaECFClass::ReducaoZ(DataHora);
}

void TVOZaECFEscECF::AbreRelatorioGerencial(int Indice)
{
    TVOZaECFClass::AbreRelatorioGerencial(Indice);
}

void TVOZaECFEscECF::LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP)
{
    TVOZaECFClass::LinhaRelatorioGerencial(Linha, IndiceBMP);
}

void TVOZaECFEscECF::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor)
{
    TVOZaECFClass::AbreCupomVinculado(COO, CodFormaPagto, CodComprovanteNaoFiscal, Valor);
}

void TVOZaECFEscECF::LinhaCupomVinculado(const QByteArray& Linha)
{
    TVOZaECFClass::LinhaCupomVinculado(Linha);
}

void TVOZaECFEscECF::SegundaViaVinculado()
{
    TVOZaECFClass::SegundaViaVinculado();
}

void TVOZaECFEscECF::ReimpressaoVinculado()
{
    TVOZaECFClass::ReimpressaoVinculado();
}

void TVOZaECFEscECF::FechaRelatorio()
{
    TVOZaECFClass::FechaRelatorio();
}

void TVOZaECFEscECF::PulaLinhas(int NumLinhas)
{
    TVOZaECFClass::PulaLinhas(NumLinhas);
}

void TVOZaECFEscECF::CortaPapel(bool CorteParcial)
{
    TVOZaECFClass::CortaPapel(CorteParcial);
}

void TVOZaECFEscECF::MudaHorarioVerao()
{
    TVOZaECFClass::MudaHorarioVerao();
}

void TVOZaECFEscECF::MudaHorarioVerao(bool EHorarioVerao)
{
    TVOZaECFClass::MudaHorarioVerao(EHorarioVerao);
}

void TVOZaECFEscECF::MudaArredondamento(bool Arredondar)
{
    TVOZaECFClass::MudaArredondamento(Arredondar);
}

void TVOZaECFEscECF::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscal(DataInicial, DataFinal, Simplificada);
}

void TVOZaECFEscECF::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscal(ReducaoInicial, ReducaoFinal, Simplificada);
}

void TVOZaECFEscECF::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscalSerial(DataInicial, DataFinal, Linhas, Simplificada);
}

void TVOZaECFEscECF::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscalSerial(ReducaoInicial, ReducaoFinal, Linhas, Simplificada);
}

void TVOZaECFEscECF::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::LeituraMFDSerial(DataInicial, DataFinal, Linhas, Documentos);
}

void TVOZaECFEscECF::LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::LeituraMFDSerial(COOInicial, COOFinal, Linhas, Documentos);
}

void TVOZaECFEscECF::IdentificaOperador(const QString& Nome)
{
    TVOZaECFClass::IdentificaOperador(Nome);
}

void TVOZaECFEscECF::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    TVOZaECFClass::IdentificaPAF(NomeVersao, MD5);
}

bool TVOZaECFEscECF::TestaPodeAbrirCupom()
{
    return TVOZaECFClass::TestaPodeAbrirCupom();
}

